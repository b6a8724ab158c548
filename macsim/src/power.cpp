#include "macsim/power.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "internal.h"

namespace macsim::power {
namespace {
struct State {
  std::mutex mutex;
  std::set<std::string> failing_types;
  std::vector<control::Assertion> held;
  std::uint32_t next_id = 1;
  std::uint64_t created = 0;
  std::optional<std::vector<std::optional<Dictionary>>> sources;
  bool list_missing = false;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

std::int32_t create_assertion_with_name(const std::string& type, std::uint32_t level,
                                        const std::string& name, std::uint32_t* id) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (id == nullptr || s.failing_types.count(type) > 0) return kReturnError;
  const std::uint32_t new_id = s.next_id++;
  s.held.push_back({new_id, type, level, name});
  ++s.created;
  *id = new_id;
  return kReturnSuccess;
}

std::int32_t release_assertion(std::uint32_t id) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = std::find_if(s.held.begin(), s.held.end(), [&](const auto& a) { return a.id == id; });
  if (it == s.held.end()) return kReturnError;
  s.held.erase(it);
  return kReturnSuccess;
}

std::optional<SourcesInfo> copy_power_sources_info() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.sources) return std::nullopt;
  return SourcesInfo{*s.sources};
}

std::optional<std::vector<std::size_t>> copy_power_sources_list(const SourcesInfo& info) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.list_missing) return std::nullopt;
  std::vector<std::size_t> list(info.descriptions.size());
  for (std::size_t i = 0; i < list.size(); ++i) list[i] = i;
  return list;
}

const Dictionary* get_power_source_description(const SourcesInfo& info, std::size_t source) {
  if (source >= info.descriptions.size() || !info.descriptions[source]) return nullptr;
  return &*info.descriptions[source];
}

namespace control {
void fail_assertion_type(const std::string& type) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.failing_types.insert(type);
}
std::vector<Assertion> held_assertions() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.held;
}
std::uint64_t assertions_created() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.created;
}
void set_power_sources(std::optional<std::vector<std::optional<Dictionary>>> descriptions,
                       bool list_missing) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.sources = std::move(descriptions);
  s.list_missing = list_missing;
}
}  // namespace control
}  // namespace macsim::power

namespace macsim::detail {
void reset_power() {
  auto& s = power::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.failing_types.clear();
  s.held.clear();
  s.next_id = 1;
  s.created = 0;
  s.sources.reset();
  s.list_missing = false;
}
}  // namespace macsim::detail

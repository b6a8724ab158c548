#include "macsim/accessibility.h"

#include <atomic>
#include <mutex>

#include "internal.h"

namespace macsim::accessibility {
namespace {
std::atomic<bool> g_trusted{false};
std::atomic<std::uint64_t> g_prompts{0};
}  // namespace

bool is_process_trusted() {
  return g_trusted.load();
}

bool is_process_trusted_with_options(bool prompt) {
  const bool trusted = g_trusted.load();
  if (prompt && !trusted) g_prompts.fetch_add(1);
  return trusted;
}

namespace control {
void set_trusted(bool trusted) {
  g_trusted.store(trusted);
}
std::uint64_t prompts_shown() {
  return g_prompts.load();
}
}  // namespace control
}  // namespace macsim::accessibility

namespace macsim::workspace {
namespace {
struct Opener {
  std::mutex mutex;
  bool works = true;
  std::vector<std::string> opened;
};
Opener& opener() {
  static Opener o;
  return o;
}
}  // namespace

bool open_url(const std::string& url) {
  Opener& o = opener();
  std::lock_guard<std::mutex> lock(o.mutex);
  if (!o.works || url.empty()) return false;
  o.opened.push_back(url);
  return true;
}

namespace control {
void set_open_url_works(bool works) {
  Opener& o = opener();
  std::lock_guard<std::mutex> lock(o.mutex);
  o.works = works;
}
std::vector<std::string> opened_urls() {
  Opener& o = opener();
  std::lock_guard<std::mutex> lock(o.mutex);
  return o.opened;
}
}  // namespace control
}  // namespace macsim::workspace

namespace macsim::detail {
void reset_accessibility() {
  accessibility::g_trusted.store(false);
  accessibility::g_prompts.store(0);
  auto& o = workspace::opener();
  std::lock_guard<std::mutex> lock(o.mutex);
  o.works = true;
  o.opened.clear();
}
}  // namespace macsim::detail

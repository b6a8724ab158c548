#include "macsim/processes.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "internal.h"

namespace macsim::processes {
namespace {

std::atomic<std::int32_t> g_own_pid{static_cast<std::int32_t>(::getpid())};

struct Table {
  std::mutex mutex;
  std::optional<std::int32_t> responsible_pid;
  std::map<std::int32_t, std::string> paths;
  std::uint64_t lookups = 0;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

std::int32_t own_pid() {
  return g_own_pid.load(std::memory_order_relaxed);
}

int path_of_pid(std::int32_t pid, char* buf, std::uint32_t size) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  ++t.lookups;
  auto it = t.paths.find(pid);
  if (it == t.paths.end() || buf == nullptr || it->second.size() + 1 > size) return 0;
  std::memcpy(buf, it->second.c_str(), it->second.size() + 1);
  return static_cast<int>(it->second.size());
}

std::optional<std::int32_t> responsible_pid_for(std::int32_t) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.responsible_pid;
}

namespace control {

void set_responsible_pid(std::optional<std::int32_t> pid) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.responsible_pid = pid;
}

void set_own_pid(std::int32_t pid) {
  g_own_pid.store(pid);
}

void set_path(std::int32_t pid, std::string path) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.paths[pid] = std::move(path);
}

void forget(std::int32_t pid) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.paths.erase(pid);
}

std::uint64_t path_lookups() {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.lookups;
}

}  // namespace control
}  // namespace macsim::processes

namespace macsim::detail {
void reset_processes() {
  processes::g_own_pid.store(static_cast<std::int32_t>(::getpid()));
  auto& t = processes::table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.paths.clear();
  t.lookups = 0;
  t.responsible_pid.reset();
}
}  // namespace macsim::detail

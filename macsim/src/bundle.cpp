#include "macsim/bundle.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "internal.h"

namespace macsim {

std::string last_path_component(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  if (trimmed == "/") return trimmed;
  const auto slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string path_extension(const std::string& path) {
  const std::string name = last_path_component(path);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

std::string file_url_for_path(const std::string& path, bool is_directory) {
  static const std::string kKept = "-._~/!$&'()*+,;=:@";
  std::string url = "file://";
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       kKept.find(static_cast<char>(c)) != std::string::npos;
    if (plain) {
      url += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof(buf), "%%%02X", c);
      url += buf;
    }
  }
  if (is_directory && (url.empty() || url.back() != '/')) url += '/';
  return url;
}

}  // namespace macsim

namespace macsim::bundle {
void reset_state();  // for the world's reset

namespace {

struct State {
  std::mutex mutex;
  std::string path;
  Dictionary info;
  std::string process_name;
};

State& state() {
  static State s;
  return s;
}

std::string executable_path() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string("/");
}

// A run outside a bundle: the folder of the executable and its file name.
void set_start_values(State& s) {
  const std::string exe = executable_path();
  const auto slash = exe.rfind('/');
  s.path = (slash == std::string::npos || slash == 0) ? "/" : exe.substr(0, slash);
  s.info.clear();
  s.process_name = last_path_component(exe);
}

State& started() {
  State& s = state();
  static std::once_flag once;
  std::call_once(once, [&] {
    std::lock_guard<std::mutex> lock(s.mutex);
    set_start_values(s);
  });
  return s;
}

}  // namespace

void reset_state() {
  State& s = started();
  std::lock_guard<std::mutex> lock(s.mutex);
  set_start_values(s);
}

std::string main_bundle_path() {
  State& s = started();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.path;
}

std::string main_bundle_url() {
  return file_url_for_path(main_bundle_path(), true);
}

std::optional<PropertyValue> info_value(const std::string& key) {
  State& s = started();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (const PropertyValue* v = find_value(s.info, key)) return *v;
  return std::nullopt;
}

std::string process_name() {
  State& s = started();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.process_name;
}

namespace control {
void set_main_bundle_path(std::string path) {
  State& s = started();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.path = std::move(path);
}
void set_info(Dictionary info) {
  State& s = started();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.info = std::move(info);
}
void set_info_value(const std::string& key, PropertyValue value) {
  State& s = started();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.info.insert_or_assign(key, std::move(value));
}
void set_process_name(std::string name) {
  State& s = started();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.process_name = std::move(name);
}
}  // namespace control

}  // namespace macsim::bundle

namespace macsim::detail {
void reset_bundle() {
  bundle::reset_state();
}
}  // namespace macsim::detail

// The step from the window server's list to the native JSON answers and
// back, on arbitrary names and titles: every answer is UTF-8 JSON that reads
// back whole, each text with U+FFFD where it was not UTF-8.
//
// Input: one line per program ("\n"), four fields each ("\t"): the window's
// owner name, its title, the program's bundle identifier and its name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/native/utf8.h"
#include "core/util/unicode.h"
#include "macsim/processes.h"
#include "macsim/running_apps.h"
#include "macsim/window_list.h"
#include "macsim/world.h"
#include "src/appwin/apex_macos.h"
#include "src/appwin/app_listing.h"
#include "src/appwin/own_bundle.h"

namespace {

namespace platform = hushcurtain_apex_lib::apex_platform;
namespace apps = macsim::running_apps;
namespace wl = macsim::window_list;

constexpr std::int32_t kOwnPid = 1;
constexpr std::size_t kMaxPrograms = 64;

std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> out;
  for (;;) {
    const auto end = text.find(at);
    out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return out;
    text.remove_prefix(end + 1);
  }
}

struct Program {
  std::string owner, title, bundle, name;
};

void require(bool ok) {
  if (!ok) std::abort();
}

// The native's text is UTF-8 (its caller reads it as it stands) and is freed.
std::string take(char* text) {
  require(text != nullptr);
  std::string out(text);
  apex_macos_free_cstr(text);
  require(curtain_core::util::is_valid_utf8(out));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<Program> programs;
  for (auto line : split(input, '\n')) {
    if (programs.size() == kMaxPrograms) break;
    auto fields = split(line, '\t');
    fields.resize(4);
    programs.push_back({std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                        std::string(fields[3])});
  }
  macsim::reset();
  macsim::processes::control::set_own_pid(kOwnPid);
  std::vector<apps::RunningApplication> running;
  std::vector<wl::WindowInfo> windows;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const auto pid = static_cast<std::int32_t>(i + 10);
    apps::RunningApplication app;
    app.pid = pid;
    app.bundle_identifier = programs[i].bundle;
    app.localized_name = programs[i].name;
    running.push_back(app);
    wl::WindowInfo w;
    w.number = static_cast<std::uint32_t>(i + 1);
    w.owner_pid = pid;
    w.owner_name = programs[i].owner;
    w.name = programs[i].title;
    w.bounds = macsim::Rect{0, 0, 400, 300};
    windows.push_back(w);
  }
  apps::control::set_running(running);
  if (!running.empty()) apps::control::set_frontmost(running.front().pid);
  wl::control::set_windows(windows);

  using curtain_native::valid_utf8;
  const auto own = [](const std::string& bundle) {
    return bundle.starts_with(platform::kOwnBundlePrefix);
  };
  const auto snapshot =
      platform::read_window_snapshot(take(apex_macos_list_onscreen_windows_json()));
  std::size_t at = 0;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const Program& p = programs[i];
    if (own(p.bundle)) continue;
    require(at < snapshot.windows.size());
    const auto& w = snapshot.windows[at++];
    require(w.window_id == i + 1 && w.owner_name == valid_utf8(p.owner) &&
            w.title == valid_utf8(p.title) && w.bundle_id == valid_utf8(p.bundle));
  }
  require(at == snapshot.windows.size());
  if (!programs.empty()) require(snapshot.frontmost_bundle_id == valid_utf8(programs[0].bundle));

  const auto listed = platform::read_running_apps(take(apex_macos_list_running_apps_json()));
  at = 0;
  for (const Program& p : programs) {
    if ((p.bundle.empty() && p.name.empty()) || own(p.bundle)) continue;
    require(at < listed.size());
    const auto& app = listed[at++];
    require(app.bundle_id == valid_utf8(p.bundle) &&
            app.name == valid_utf8(p.name.empty() ? p.bundle : p.name));
  }
  require(at == listed.size());
  return 0;
}

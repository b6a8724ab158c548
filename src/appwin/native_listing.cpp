#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/native/utf8.h"
#include "macsim/processes.h"
#include "macsim/running_apps.h"
#include "macsim/window_list.h"
#include "src/appwin/apex_macos.h"
#include "src/appwin/own_bundle.h"

namespace {

using hushcurtain_apex_lib::apex_platform::kOwnBundlePrefix;
namespace apps = macsim::running_apps;
namespace wl = macsim::window_list;

// Windows smaller than this are panels, badges and the like.
constexpr double kMinWidth = 120;
constexpr double kMinHeight = 80;
constexpr double kMinAlpha = 0.05;

bool is_own_bundle(const std::string& bundle_id) {
  return bundle_id.starts_with(kOwnBundlePrefix);
}

}  // namespace

extern "C" char* apex_macos_list_running_apps_json(void) {
  const std::int32_t own = macsim::processes::own_pid();
  const auto front = apps::frontmost_application();
  const std::int32_t front_pid = front ? front->pid : -1;
  nlohmann::json list = nlohmann::json::array();
  for (const auto& app : apps::running_applications()) {
    if (app.activation_policy != apps::ActivationPolicy::kRegular) continue;
    if (app.pid == own || app.terminated) continue;
    if (app.bundle_identifier.empty() && app.localized_name.empty()) continue;
    if (is_own_bundle(app.bundle_identifier)) continue;
    list.push_back(
        {{"pid", app.pid},
         {"bundle_id", app.bundle_identifier},
         {"name", app.localized_name.empty() ? app.bundle_identifier : app.localized_name},
         {"is_frontmost", app.pid == front_pid},
         {"is_hidden", app.hidden}});
  }
  return curtain_native::heap_json_text(list);
}

extern "C" char* apex_macos_list_onscreen_windows_json(void) {
  const std::int32_t own = macsim::processes::own_pid();
  const auto front = apps::frontmost_application();
  nlohmann::json result = {{"frontmost_bundle_id", front ? front->bundle_identifier : ""},
                           {"frontmost_pid", front ? front->pid : -1}};
  std::map<std::int32_t, std::string> bundles;  // any activation policy
  for (const auto& app : apps::running_applications()) {
    if (!app.bundle_identifier.empty()) bundles.emplace(app.pid, app.bundle_identifier);
  }
  nlohmann::json windows = nlohmann::json::array();
  // Without the window server's list the frontmost values still go out.
  const auto list = wl::copy_window_list(wl::kOptionOnScreenOnly | wl::kExcludeDesktopElements);
  for (const auto& w : list ? *list : std::vector<wl::WindowInfo>{}) {
    if (w.owner_pid <= 0 || w.owner_pid == own) continue;
    if (w.layer != 0) continue;
    if (w.alpha && *w.alpha < kMinAlpha) continue;
    if (!w.bounds || w.bounds->width < kMinWidth || w.bounds->height < kMinHeight) continue;
    const auto bundle = bundles.find(w.owner_pid);
    const std::string bundle_id = bundle != bundles.end() ? bundle->second : "";
    if (is_own_bundle(bundle_id)) continue;
    windows.push_back({{"window_id", w.number},
                       {"pid", w.owner_pid},
                       {"bundle_id", bundle_id},
                       {"owner_name", w.owner_name},
                       {"title", w.name},
                       {"x", w.bounds->x},
                       {"y", w.bounds->y},
                       {"width", w.bounds->width},
                       {"height", w.bounds->height}});
  }
  result["windows"] = std::move(windows);
  return curtain_native::heap_json_text(result);
}

extern "C" void apex_macos_free_cstr(char* text) {
  std::free(text);
}

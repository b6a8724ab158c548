// The quick lock: records a lock of one window, or of every window of one
// application; the tracker covers what it names.
#include <cmath>
#include <string>

#include "src/services/services_manager.h"

namespace hushcurtain_apex_lib::apex_services {

namespace {

const OnScreenWindowInfo* choose_window(const DesktopWindowSnapshot& desktop,
                                        std::optional<std::uint32_t> window_id) {
  for (const auto& w : desktop.windows) {
    if (window_id ? w.window_id == *window_id : w.pid == desktop.frontmost_pid) return &w;
  }
  return nullptr;
}

std::int64_t rounded(double v) {
  return static_cast<std::int64_t>(std::llround(v));
}

}  // namespace

void ApexServicesManager::lock_frontmost_window_or_app(
    const deskapp::App& app, std::optional<std::uint32_t> window_id) const {
  const DesktopWindowSnapshot desktop = platform().list_onscreen_windows();
  const OnScreenWindowInfo* chosen = choose_window(desktop, window_id);
  if (chosen == nullptr) return;
  const OnScreenWindowInfo window = *chosen;
  if (window.bundle_id.starts_with(apex_platform::kOwnBundlePrefix)) return;

  auto inner = lock();
  const auto& settings = inner->persisted.window_settings;
  const bool whole_app =
      !window_id && settings.quick_lock_scope == kScopeWholeApp && !window.bundle_id.empty();
  QuickLockEntry entry;
  entry.bundle_id = window.bundle_id;
  entry.app_name = window.owner_name;
  entry.allow_agent_click_through = settings.default_allow_agent_click_through;
  if (whole_app) {
    entry.key = "quick-app-" + window.bundle_id;
    entry.scope = std::string(kScopeWholeApp);
    entry.window_title = Text("apexBackend:window.all");
  } else {
    entry.key = "quick-win-" + std::to_string(window.window_id);
    entry.scope = std::string(kScopeSingleWindow);
    entry.window_id = window.window_id;
    entry.window_title = window.title.empty()
                             ? TextOrWords(Text("apexBackend:window.untitled")
                                               .with("id", window.window_id)
                                               .with("width", rounded(window.width))
                                               .with("height", rounded(window.height)))
                             : TextOrWords::words(window.title);
    auto theme = inner->persisted.per_window_themes.find(window.window_id);
    if (theme != inner->persisted.per_window_themes.end()) entry.theme_override = theme->second;
  }
  if (inner->find_quick_lock(entry.key) == nullptr) inner->quick_locks.push_back(std::move(entry));
  inner.unlock();
  emit_update(app);
}

}  // namespace hushcurtain_apex_lib::apex_services

// The window-curtain tracker: matches quick locks and auto-lock rules against
// the on-screen windows, keeps the rule tracks, and has the main thread
// create, move and close one cover web view per covered window.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "deskapp/app.h"
#include "src/services/desktop_platform.h"
#include "src/services/services_manager.h"

namespace hushcurtain_apex_lib::apex_services {

inline constexpr std::string_view kCoverLabelPrefix = "curtain-appwin-";
inline constexpr const char* kCoverTitle = "Window Curtain";

// One window to cover on this pass.
struct OverlaySpec {
  std::string target_key;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::uint32_t window_id = 0;
  bool allow_agent_click_through = false;
  bool focus = false;

  friend bool operator==(const OverlaySpec&, const OverlaySpec&) = default;
};

struct TrackerPassResult {
  // Nothing to cover: no quick lock and no enabled rule (nothing was listed;
  // only switched-off rules' tracks were let go).
  bool idle = false;
  std::vector<OverlaySpec> specs;  // by window id
  bool tracks_changed = false;
};

// One pass over the state at util::now_ms(): lists the windows (unless idle)
// and updates the rule tracks. Does no window work.
TrackerPassResult run_tracker_pass(const ApexServicesManager& services);

// Posts the pass's window work to the main thread and emits the update
// when a track changed.
void publish_tracker_pass(const deskapp::App& app, const ApexServicesManager& services,
                          const TrackerPassResult& pass);

// Main thread: closes the covers no spec wants, places the existing ones and
// creates the missing ones.
void place_covers(const deskapp::App& app, DesktopPlatform& platform,
                  const std::vector<OverlaySpec>& specs);
// Main thread: closes every cover.
void close_all_covers(const deskapp::App& app);

std::string cover_label(std::uint32_t window_id);
// The cover's page, its query values percent-encoded.
std::string cover_page(const std::string& target_key, std::uint32_t window_id);

// A whole application's lock matches a window by bundle id, or by owner name
// ignoring ASCII case.
bool matches_app(const std::string& bundle_id, const std::string& app_name,
                 const OnScreenWindowInfo& window);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace hushcurtain_apex_lib::apex_services

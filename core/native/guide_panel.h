// The accessibility guide panel's classes, its geometry and its placement
// over the system settings window. Everything here belongs to the main
// thread; the C entry points (accessibility_guide.h) queue their work there.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "macsim/displays.h"
#include "macsim/geometry.h"
#include "macsim/timers.h"
#include "macsim/views.h"
#include "macsim/windows.h"

namespace curtain_native::guide {

// The system settings application, found by this bundle identifier.
inline constexpr const char* kSettingsBundleIdentifier = "com.apple.systempreferences";
inline constexpr double kFollowIntervalSeconds = 0.5;
// Titled, non-activating panel, full-size content view.
inline constexpr std::uint64_t kPanelStyleMask = 0x8081;
// Move to the active space, full-screen auxiliary.
inline constexpr std::uint64_t kPanelCollectionBehavior = 258;
// Mouse entered and exited, active always, in the visible rectangle.
inline constexpr std::uint64_t kRowTrackingOptions = 0x281;
inline constexpr const char* kCloseTitle = "\u00d7";

struct Texts {
  std::string instructions;
  std::string manual;
  std::string detail;
  std::string repair;
  std::string close;
};

// Sizes and frames of the panel's parts (points; lower left origins; frames
// in the row's coordinates, which are the panel's). Bundle mode shows the
// draggable row, manual mode only the manual text and the close button.
struct Layout {
  double base_height = 0;   // 58 in bundle mode, 54 in manual mode
  double extra_height = 0;  // room for the detail line (bundle mode)
  double width = 0;
  double center_line = 0;  // the row's vertical middle
  macsim::Rect detail_label;
  macsim::Rect primary_label;
  macsim::Rect bundle_name_label;
  macsim::Rect icon;
  macsim::Rect grip;
  macsim::Rect arrow;
  macsim::Rect close_button;

  double height() const { return base_height + extra_height; }
};

// The layout from the fitted sizes of the detail, primary and bundle-name
// labels (only the primary one counts in manual mode).
Layout compute_layout(bool bundle_mode, macsim::Size detail, macsim::Size primary,
                      macsim::Size bundle_name);

// The largest ordinary window of the running system settings application,
// in screen coordinates (origin at the lower left of the primary screen, y
// upward); none when the application does not run or shows no such window.
std::optional<macsim::Rect> settings_window_frame();

// Where the panel's lower left corner goes for the settings window S: its
// centre 16 % of S's height above S's bottom edge, centred across S, kept
// inside the visible frame of the screen that shows most of S (else of the
// panel's own screen, else of nothing at (0, 0)).
macsim::Point panel_origin_for(const macsim::Rect& settings,
                               const std::optional<macsim::displays::Screen>& panel_screen,
                               const std::vector<macsim::displays::Screen>& screens,
                               macsim::Size panel);

// The guide panel: keeps the follow timer and the settings window's last
// rectangle, and places itself over that window.
class CurtainAccessPanel : public macsim::appkit::Panel {
 public:
  explicit CurtainAccessPanel(const macsim::Rect& content_rect);

  // Moves the panel over the settings window when that window's rectangle
  // differs from the one used last; nothing when there is no such window.
  void follow_settings();
  // The close button's action.
  void dismiss_guide(macsim::appkit::View* sender);
  // Stops the follow timer, then closes as every window does.
  void close() override;
  bool perform_action(const std::string& action, macsim::appkit::View* sender) override;

  macsim::timers::TimerRef follow_timer() const;
  void set_follow_timer(macsim::timers::TimerRef timer);
  macsim::Rect last_settings_frame() const;
  void set_last_settings_frame(const macsim::Rect& frame);

 private:
  mutable std::mutex mutex_;  // the two properties have atomic accessors
  macsim::timers::TimerRef follow_timer_;
  macsim::Rect last_settings_frame_;
};

// The panel's content view: paints the gradient ring along the edge.
class CurtainGuideSurface : public macsim::appkit::View {
 public:
  using View::View;
  void draw_rect(const macsim::Rect& dirty, macsim::appkit::GraphicsContext& context) override;
};

enum GripState : std::int64_t { kGripIdle = 0, kGripHover = 1, kGripPressed = 2 };

// The draggable row of bundle mode: one drag handle over its whole area that
// drags the application's bundle into the settings list.
class CurtainBundleRow : public macsim::appkit::View, public macsim::appkit::DraggingSource {
 public:
  using View::View;

  std::int64_t grip_state() const { return grip_state_; }
  // Stores the state and marks the row for redrawing.
  void set_grip_state(std::int64_t state);
  macsim::Rect grip() const;
  void set_grip(const macsim::Rect& grip);

  macsim::appkit::View* hit_test(macsim::Point point_in_superview) override;
  bool accepts_first_mouse(const macsim::appkit::MouseEvent* event) override;
  bool mouse_down_can_move_window() const override { return false; }
  void draw_rect(const macsim::Rect& dirty, macsim::appkit::GraphicsContext& context) override;
  void mouse_entered(const macsim::appkit::MouseEvent& event) override;
  void mouse_exited(const macsim::appkit::MouseEvent& event) override;
  void mouse_down(const macsim::appkit::MouseEvent& event) override;
  void mouse_up(const macsim::appkit::MouseEvent& event) override;
  void mouse_dragged(const macsim::appkit::MouseEvent& event) override;
  void reset_cursor_rects() override;
  std::uint64_t source_operation_mask(macsim::appkit::DraggingContext context) override;
  void dragging_session_ended(macsim::Point screen_point, std::uint64_t operation) override;

 private:
  std::int64_t grip_state_ = kGripIdle;
  mutable std::mutex grip_mutex_;  // grip has atomic accessors
  macsim::Rect grip_;
};

// Builds and shows the guide on the main thread (the queued part of the open
// operation): nothing when the process is trusted already.
void open_on_main(bool bundle_mode, const Texts& texts);
// Closes and drops the current guide (the queued part of the close operation).
void close_on_main();
// The current guide; null when there is none. Main thread only.
std::shared_ptr<CurtainAccessPanel> current_panel();

}  // namespace curtain_native::guide

namespace curtain_native::testing {

// Closes and drops the current guide. Call it on the main thread, or while
// no main dispatcher is installed.
void reset_guide_panel();

}  // namespace curtain_native::testing

// The guide panel's classes: the panel, its ring-painting content view and
// the draggable bundle row.
#include "core/native/guide_panel.h"

#include "macsim/application.h"
#include "macsim/bundle.h"

namespace curtain_native::guide {

namespace appkit = macsim::appkit;

CurtainAccessPanel::CurtainAccessPanel(const macsim::Rect& content_rect)
    : Panel(content_rect, kPanelStyleMask, appkit::Backing::kBuffered, false) {}

void CurtainAccessPanel::follow_settings() {
  const std::optional<macsim::Rect> settings = settings_window_frame();
  if (!settings) return;  // the panel stays where it is
  // A settings window that did not move costs no placement.
  if (*settings == last_settings_frame()) return;
  set_last_settings_frame(*settings);
  const macsim::Rect own = frame();
  set_frame_origin(panel_origin_for(*settings, screen(), macsim::displays::screens(),
                                    macsim::Size{own.width, own.height}));
}

void CurtainAccessPanel::dismiss_guide(appkit::View* sender) {
  (void)sender;
  close();
}

void CurtainAccessPanel::close() {
  macsim::timers::TimerRef timer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    timer = std::move(follow_timer_);
    follow_timer_ = nullptr;
  }
  if (timer) timer->invalidate();
  Panel::close();
}

bool CurtainAccessPanel::perform_action(const std::string& action, appkit::View* sender) {
  if (action != "dismissGuide:") return false;
  dismiss_guide(sender);
  return true;
}

macsim::timers::TimerRef CurtainAccessPanel::follow_timer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return follow_timer_;
}

void CurtainAccessPanel::set_follow_timer(macsim::timers::TimerRef timer) {
  std::lock_guard<std::mutex> lock(mutex_);
  follow_timer_ = std::move(timer);
}

macsim::Rect CurtainAccessPanel::last_settings_frame() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_settings_frame_;
}

void CurtainAccessPanel::set_last_settings_frame(const macsim::Rect& frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  last_settings_frame_ = frame;
}

void CurtainGuideSurface::draw_rect(const macsim::Rect& dirty, appkit::GraphicsContext& context) {
  (void)dirty;
  // Two outlines filled even-odd leave only the 1-point ring between them.
  appkit::Path ring = appkit::Path::rounded_rect(macsim::rect_inset(bounds(), 1, 1), 15);
  ring.append(appkit::Path::rounded_rect(macsim::rect_inset(bounds(), 2, 2), 14));
  ring.winding = appkit::WindingRule::kEvenOdd;
  const appkit::Color blue = appkit::Color::srgb(0.44, 0.62, 1.0);
  context.fill_with_gradient(ring, appkit::Gradient{blue.with_alpha(0.26), blue.with_alpha(0.88)},
                             90);
}

void CurtainBundleRow::set_grip_state(std::int64_t state) {
  grip_state_ = state;
  set_needs_display(true);
}

macsim::Rect CurtainBundleRow::grip() const {
  std::lock_guard<std::mutex> lock(grip_mutex_);
  return grip_;
}

void CurtainBundleRow::set_grip(const macsim::Rect& grip) {
  std::lock_guard<std::mutex> lock(grip_mutex_);
  grip_ = grip;
}

appkit::View* CurtainBundleRow::hit_test(macsim::Point point_in_superview) {
  // Labels and icon included, the whole row is one drag handle.
  appkit::View* hit = View::hit_test(point_in_superview);
  if (hit != nullptr && hit->is_descendant_of(this)) return this;
  return hit;
}

bool CurtainBundleRow::accepts_first_mouse(const appkit::MouseEvent* event) {
  (void)event;
  return true;  // the panel never activates the application
}

void CurtainBundleRow::draw_rect(const macsim::Rect& dirty, appkit::GraphicsContext& context) {
  (void)dirty;
  const macsim::Rect g = grip();
  const appkit::Color blue = appkit::Color::system("systemBlue");
  const double fill_alpha =
      grip_state_ == kGripPressed ? 0.32 : (grip_state_ == kGripHover ? 0.22 : 0.12);
  const appkit::Path outline = appkit::Path::rounded_rect(g, 10);
  context.fill(outline, blue.with_alpha(fill_alpha));
  context.stroke(outline, blue.with_alpha(grip_state_ == kGripIdle ? 0.5 : 1.0), 1);
  // Six handle dots, centres 5 points apart around the grip's middle.
  const double middle = g.y + g.height / 2;
  for (const double dx : {10.0, 15.0}) {
    for (const double dy : {-6.5, -1.5, 3.5}) {
      context.fill(appkit::Path::oval(macsim::Rect{g.x + dx, middle + dy, 3, 3}), blue);
    }
  }
}

void CurtainBundleRow::mouse_entered(const appkit::MouseEvent& event) {
  (void)event;
  if (grip_state_ != kGripPressed) set_grip_state(kGripHover);
}

void CurtainBundleRow::mouse_exited(const appkit::MouseEvent& event) {
  (void)event;
  if (grip_state_ != kGripPressed) set_grip_state(kGripIdle);
}

void CurtainBundleRow::mouse_down(const appkit::MouseEvent& event) {
  (void)event;
  set_grip_state(kGripPressed);
  appkit::set_cursor(appkit::Cursor::kClosedHand);
}

void CurtainBundleRow::mouse_up(const appkit::MouseEvent& event) {
  (void)event;
  set_grip_state(kGripHover);
  appkit::set_cursor(appkit::Cursor::kOpenHand);
}

void CurtainBundleRow::mouse_dragged(const appkit::MouseEvent& event) {
  // The application's own bundle, shown as its icon centred under the pointer.
  const macsim::Point p = convert_point_from_window(event.location_in_window);
  appkit::DraggingItem item;
  item.file_url = macsim::bundle::main_bundle_url();
  item.image = macsim::application::icon_image();
  item.frame = macsim::Rect{p.x - 16, p.y - 16, 32, 32};
  auto self = std::dynamic_pointer_cast<appkit::DraggingSource>(shared_from_this());
  begin_dragging_session({std::move(item)}, event, self);
}

void CurtainBundleRow::reset_cursor_rects() {
  add_cursor_rect(bounds(), appkit::Cursor::kOpenHand);
}

std::uint64_t CurtainBundleRow::source_operation_mask(appkit::DraggingContext context) {
  // Dropped on the application itself, the bundle goes nowhere.
  return context == appkit::DraggingContext::kOutsideApplication ? appkit::kDragOperationCopy
                                                                 : appkit::kDragOperationNone;
}

void CurtainBundleRow::dragging_session_ended(macsim::Point screen_point, std::uint64_t operation) {
  (void)screen_point;
  (void)operation;
  set_grip_state(kGripIdle);
}

}  // namespace curtain_native::guide

#include "macsim/windows.h"

#include <cmath>

#include "appkit_internal.h"
#include "macsim/application.h"

namespace macsim::appkit {
namespace {

using detail::note_call;

// Every view of the tree, parents before their subviews, so that views
// further back in the list lie above the ones before them.
void collect(const ViewRef& view, std::vector<ViewRef>& out) {
  if (!view) return;
  out.push_back(view);
  for (const auto& sub : view->subviews()) collect(sub, out);
}

ViewRef strong_view(View* view) {
  return std::static_pointer_cast<View>(view->shared_from_this());
}

}  // namespace

Window::Window(Rect content_rect, std::uint64_t style_mask, Backing backing, bool defer)
    : style_mask_(style_mask), backing_(backing), defer_(defer), frame_(content_rect) {
  note_call();
  if ((style_mask & kStyleTitled) && !(style_mask & kStyleFullSizeContentView)) {
    frame_.height += kTitleBarHeight;
  }
  detail::register_window(this);
}

Window::~Window() {
  if (content_view_) content_view_->attach_to_window(nullptr);
  detail::unregister_window(this);
}

void Window::set_frame(const Rect& frame, bool display) {
  note_call();
  frame_ = frame;
  ++frame_changes_;
  if (content_view_) {
    const bool full = !(style_mask_ & kStyleTitled) || (style_mask_ & kStyleFullSizeContentView);
    content_view_->set_frame(
        Rect{0, 0, frame.width, full ? frame.height : frame.height - kTitleBarHeight});
  }
  if (display) display_if_needed();
}

void Window::set_frame_origin(Point origin) {
  set_frame(Rect{origin.x, origin.y, frame_.width, frame_.height}, false);
}

void Window::set_content_view(ViewRef view) {
  note_call();
  if (content_view_) content_view_->attach_to_window(nullptr);
  content_view_ = std::move(view);
  if (!content_view_) return;
  content_view_->remove_from_superview();
  const bool full = !(style_mask_ & kStyleTitled) || (style_mask_ & kStyleFullSizeContentView);
  content_view_->set_frame(
      Rect{0, 0, frame_.width, full ? frame_.height : frame_.height - kTitleBarHeight});
  content_view_->attach_to_window(this);
}

void Window::set_title(std::string title) {
  note_call();
  title_ = std::move(title);
}

void Window::set_title_visibility(TitleVisibility visibility) {
  note_call();
  title_visibility_ = visibility;
}

void Window::set_titlebar_appears_transparent(bool transparent) {
  note_call();
  titlebar_transparent_ = transparent;
}

void Window::set_released_when_closed(bool released) {
  note_call();
  released_when_closed_ = released;
}

void Window::set_level(std::int64_t level) {
  note_call();
  level_ = level;
}

void Window::set_hides_on_deactivate(bool hides) {
  note_call();
  hides_on_deactivate_ = hides;
}

void Window::set_movable(bool movable) {
  note_call();
  movable_ = movable;
}

void Window::set_collection_behavior(std::uint64_t behavior) {
  note_call();
  collection_behavior_ = behavior;
}

void Window::center() {
  std::optional<displays::Screen> target = screen();
  if (!target) {
    const auto all = displays::screens();
    if (all.empty()) return;
    target = all.front();
  }
  const Rect& v = target->visible_frame;
  set_frame_origin(Point{std::round(v.x + (v.width - frame_.width) / 2),
                         std::round(v.y + (v.height - frame_.height) * 2 / 3)});
}

void Window::order_front_regardless() {
  note_call();
  visible_ = true;
  ++order_front_count_;
  invalidate_cursor_rects();
}

void Window::make_key_and_order_front() {
  note_call();
  visible_ = true;
  key_ = true;
  ++order_front_count_;
  invalidate_cursor_rects();
}

void Window::order_out() {
  note_call();
  visible_ = false;
  key_ = false;
}

void Window::close() {
  order_out();
  ++close_count_;
}

std::optional<displays::Screen> Window::screen() const {
  std::optional<displays::Screen> best;
  double best_area = 0;
  for (const auto& s : displays::screens()) {
    const Rect common = rect_intersection(frame_, s.frame);
    const double area = common.width * common.height;
    if (area > best_area) {
      best_area = area;
      best = s;
    }
  }
  return best;
}

void Window::display_if_needed() {
  std::vector<ViewRef> views;
  collect(content_view_, views);
  for (const auto& v : views) {
    if (v->needs_display() && !v->is_hidden()) v->display();
  }
}

void Window::invalidate_cursor_rects() {
  std::vector<ViewRef> views;
  collect(content_view_, views);
  for (const auto& v : views) {
    v->discard_cursor_rects();
    v->reset_cursor_rects();
  }
}

void Window::send_event(const MouseEvent& event) {
  note_call();
  if (detail::drag_running()) {
    // The session has the mouse until it ends.
    if (event.type == EventType::kLeftMouseDragged) {
      detail::move_drag(event.location_in_window);
      return;
    }
    if (event.type == EventType::kLeftMouseUp) {
      detail::move_drag(event.location_in_window);
      mouse_down_view_.reset();
      control::end_drag();
      return;
    }
  }
  switch (event.type) {
    case EventType::kLeftMouseDown: {
      View* hit = content_view_ ? content_view_->hit_test(event.location_in_window) : nullptr;
      if (hit == nullptr) return;
      if (!application::control::is_active() && !hit->accepts_first_mouse(&event)) return;
      ViewRef view = strong_view(hit);
      mouse_down_view_ = view;
      view->mouse_down(event);
      return;
    }
    case EventType::kLeftMouseDragged: {
      update_tracking(event);
      if (auto view = mouse_down_view_.lock()) view->mouse_dragged(event);
      // A session started by the drag takes the mouse: no mouse up follows.
      if (detail::drag_running()) mouse_down_view_.reset();
      return;
    }
    case EventType::kLeftMouseUp: {
      auto view = mouse_down_view_.lock();
      mouse_down_view_.reset();
      if (view) view->mouse_up(event);
      return;
    }
    case EventType::kMouseMoved:
      update_tracking(event);
      apply_cursor_rects(event.location_in_window);
      return;
    case EventType::kMouseEntered:
    case EventType::kMouseExited:
      return;
  }
}

void Window::update_tracking(const MouseEvent& event) {
  struct Call {
    std::shared_ptr<Responder> owner;
    bool entered;
  };
  std::vector<Call> calls;
  std::vector<ViewRef> views;
  collect(content_view_, views);
  const bool app_active = application::control::is_active();
  for (const auto& view : views) {
    for (auto& area : view->tracking_areas()) {
      const bool active = (area.options & kTrackingActiveAlways) ||
                          ((area.options & kTrackingActiveInActiveApp) && app_active) ||
                          ((area.options & kTrackingActiveInKeyWindow) && key_);
      const Rect rect = (area.options & kTrackingInVisibleRect) ? view->visible_rect() : area.rect;
      const bool inside =
          active && visible_ &&
          rect_contains_point(rect, view->convert_point_from_window(event.location_in_window));
      if (inside == area.inside) continue;
      area.inside = inside;
      if (!(area.options & kTrackingMouseEnteredAndExited)) continue;
      if (auto owner = area.owner.lock()) calls.push_back({std::move(owner), inside});
    }
  }
  // Owners are told after the areas are updated: they may change the views.
  for (const auto& call : calls) {
    MouseEvent e = event;
    e.type = call.entered ? EventType::kMouseEntered : EventType::kMouseExited;
    if (call.entered) {
      call.owner->mouse_entered(e);
    } else {
      call.owner->mouse_exited(e);
    }
  }
}

void Window::apply_cursor_rects(Point location_in_window) {
  std::vector<ViewRef> views;
  collect(content_view_, views);
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    const Point local = (*it)->convert_point_from_window(location_in_window);
    for (const auto& [rect, cursor] : (*it)->cursor_rects()) {
      if (visible_ && rect_contains_point(rect, local)) {
        if (current_cursor() != cursor) set_cursor(cursor);
        return;
      }
    }
  }
}

Panel::Panel(Rect content_rect, std::uint64_t style_mask, Backing backing, bool defer)
    : Window(content_rect, style_mask, backing, defer) {
  set_hides_on_deactivate(true);
}

}  // namespace macsim::appkit

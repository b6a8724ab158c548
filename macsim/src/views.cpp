#include "macsim/views.h"

#include <algorithm>

#include "appkit_internal.h"
#include "macsim/text_metrics.h"

namespace macsim::appkit {
namespace {
using detail::note_call;
}  // namespace

bool Responder::perform_action(const std::string& action, View* sender) {
  (void)action;
  (void)sender;
  return false;
}

View::View(Rect frame) : frame_(frame) {
  note_call();
}

View::~View() {
  // Subviews kept alive elsewhere outlive their place in this tree.
  for (auto& sub : subviews_) {
    sub->superview_ = nullptr;
    sub->attach_to_window(nullptr);
  }
}

void View::set_frame(const Rect& frame) {
  note_call();
  frame_ = frame;
  needs_display_ = true;
}

void View::set_frame_origin(Point origin) {
  set_frame(Rect{origin.x, origin.y, frame_.width, frame_.height});
}

void View::set_frame_size(Size size) {
  set_frame(Rect{frame_.x, frame_.y, size.width, size.height});
}

Point View::convert_point_to_window(Point point) const {
  for (const View* v = this; v != nullptr; v = v->superview_) {
    point.x += v->frame_.x;
    point.y += v->frame_.y;
  }
  return point;
}

Point View::convert_point_from_window(Point point) const {
  const Point origin = convert_point_to_window(Point{});
  return Point{point.x - origin.x, point.y - origin.y};
}

Rect View::visible_rect() const {
  const Point own = convert_point_to_window(Point{});
  Rect visible{own.x, own.y, frame_.width, frame_.height};
  for (const View* v = superview_; v != nullptr; v = v->superview_) {
    const Point origin = v->convert_point_to_window(Point{});
    visible =
        rect_intersection(visible, Rect{origin.x, origin.y, v->frame_.width, v->frame_.height});
  }
  if (rect_is_empty(visible)) return Rect{};
  return Rect{visible.x - own.x, visible.y - own.y, visible.width, visible.height};
}

void View::add_subview(ViewRef view) {
  note_call();
  if (!view || view.get() == this) return;
  view->remove_from_superview();
  view->superview_ = this;
  view->attach_to_window(window_);
  subviews_.push_back(std::move(view));
}

void View::remove_from_superview() {
  if (superview_ == nullptr) return;
  note_call();
  auto& siblings = superview_->subviews_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [this](const ViewRef& v) { return v.get() == this; });
  ViewRef keep;  // holds this view until the fields are cleared
  if (it != siblings.end()) {
    keep = *it;
    siblings.erase(it);
  }
  superview_ = nullptr;
  attach_to_window(nullptr);
}

void View::attach_to_window(Window* window) {
  window_ = window;
  for (auto& sub : subviews_) sub->attach_to_window(window);
}

bool View::is_descendant_of(const View* other) const {
  for (const View* v = this; v != nullptr; v = v->superview_) {
    if (v == other) return true;
  }
  return false;
}

void View::set_hidden(bool hidden) {
  note_call();
  hidden_ = hidden;
}

View* View::hit_test(Point point_in_superview) {
  if (hidden_ || !rect_contains_point(frame_, point_in_superview)) return nullptr;
  const Point local{point_in_superview.x - frame_.x, point_in_superview.y - frame_.y};
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    if (View* hit = (*it)->hit_test(local)) return hit;
  }
  return this;
}

bool View::accepts_first_mouse(const MouseEvent* event) {
  (void)event;
  return false;
}

void View::set_tool_tip(std::string tool_tip) {
  note_call();
  tool_tip_ = std::move(tool_tip);
}

void View::set_accessibility_label(std::string label) {
  note_call();
  accessibility_label_ = std::move(label);
}

void View::add_tracking_area(TrackingArea area) {
  note_call();
  area.inside = false;
  tracking_areas_.push_back(std::move(area));
}

void View::add_cursor_rect(const Rect& rect, Cursor cursor) {
  cursor_rects_.emplace_back(rect, cursor);
}

void View::set_needs_display(bool needs) {
  note_call();
  needs_display_ = needs;
}

void View::display() {
  note_call();
  GraphicsContext context;
  draw_rect(bounds(), context);
  last_drawing_ = context.take();
  ++draw_count_;
  needs_display_ = false;
}

bool View::begin_dragging_session(std::vector<DraggingItem> items, const MouseEvent& event,
                                  const std::shared_ptr<DraggingSource>& source) {
  note_call();
  return detail::start_drag(std::move(items), window_, event.location_in_window, source);
}

std::shared_ptr<TextField> TextField::label_with_string(std::string text) {
  auto label = std::make_shared<TextField>();
  label->text_ = std::move(text);
  label->editable_ = false;
  label->selectable_ = false;
  label->bordered_ = false;
  label->draws_background_ = false;
  label->size_to_fit();
  return label;
}

void TextField::set_text(std::string text) {
  note_call();
  text_ = std::move(text);
  set_needs_display(true);
}

void TextField::set_font(const Font& font) {
  note_call();
  font_ = font;
  set_needs_display(true);
}

void TextField::set_text_color(const Color& color) {
  note_call();
  text_color_ = color;
  set_needs_display(true);
}

void TextField::set_maximum_number_of_lines(std::int64_t lines) {
  note_call();
  max_lines_ = lines;
}

void TextField::set_line_break_mode(LineBreakMode mode) {
  note_call();
  line_break_ = mode;
}

Size TextField::fitting_size() const {
  return text_metrics::measure(text_, font_);
}

void TextField::size_to_fit() {
  set_frame_size(fitting_size());
}

void ImageView::set_image(std::optional<Image> image) {
  note_call();
  image_ = std::move(image);
  set_needs_display(true);
}

void ImageView::set_image_scaling(ImageScaling scaling) {
  note_call();
  scaling_ = scaling;
}

void ImageView::set_content_tint_color(std::optional<Color> color) {
  note_call();
  tint_ = std::move(color);
}

std::shared_ptr<Button> Button::with_title(std::string title, std::weak_ptr<Responder> target,
                                           std::string action) {
  auto button = std::make_shared<Button>();
  button->title_ = std::move(title);
  button->target_ = std::move(target);
  button->action_ = std::move(action);
  return button;
}

void Button::set_title(std::string title) {
  note_call();
  title_ = std::move(title);
}

void Button::set_target(std::weak_ptr<Responder> target) {
  note_call();
  target_ = std::move(target);
}

void Button::set_action(std::string action) {
  note_call();
  action_ = std::move(action);
}

void Button::set_bordered(bool bordered) {
  note_call();
  bordered_ = bordered;
}

void Button::set_image(std::optional<Image> image) {
  note_call();
  image_ = std::move(image);
}

void Button::set_image_position(ImagePosition position) {
  note_call();
  image_position_ = position;
}

void Button::set_content_tint_color(std::optional<Color> color) {
  note_call();
  tint_ = std::move(color);
}

bool Button::perform_click() {
  auto target = target_.lock();
  return target && target->perform_action(action_, this);
}

bool Button::accepts_first_mouse(const MouseEvent* event) {
  (void)event;
  return true;
}

void Button::mouse_down(const MouseEvent& event) {
  (void)event;
  pressed_ = true;
}

void Button::mouse_up(const MouseEvent& event) {
  const bool inside =
      rect_contains_point(bounds(), convert_point_from_window(event.location_in_window));
  const bool was_pressed = pressed_;
  pressed_ = false;
  if (was_pressed && inside) perform_click();
}

}  // namespace macsim::appkit

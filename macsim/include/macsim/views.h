// Views: the stand-in for the window system's view toolkit (responders,
// views with subviews, labels, image views, buttons), with what goes with
// them: tooltips, tracking areas, cursor rectangles, hit testing, target and
// action, drawing into a recorded display list, and dragging sources.
//
// Like the real toolkit these objects belong to the main thread: create and
// use them there only (each mutation made elsewhere is counted, see
// appkit::control::calls_off_main_thread in windows.h). Coordinates are not
// flipped: the origin is the lower left corner and y grows upward.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "macsim/geometry.h"
#include "macsim/graphics.h"

namespace macsim::appkit {

class View;
class Window;
using ViewRef = std::shared_ptr<View>;

enum class EventType : std::uint32_t {
  kLeftMouseDown = 1,
  kLeftMouseUp = 2,
  kMouseMoved = 5,
  kLeftMouseDragged = 6,
  kMouseEntered = 8,
  kMouseExited = 9,
};

struct MouseEvent {
  EventType type = EventType::kMouseMoved;
  Point location_in_window;  // the window's coordinates
  std::int64_t click_count = 0;
  Window* window = nullptr;
};

// Something that takes mouse events and actions. Targets of actions are not
// kept alive by the controls that name them.
class Responder : public std::enable_shared_from_this<Responder> {
 public:
  virtual ~Responder() = default;

  virtual void mouse_down(const MouseEvent&) {}
  virtual void mouse_up(const MouseEvent&) {}
  virtual void mouse_dragged(const MouseEvent&) {}
  virtual void mouse_moved(const MouseEvent&) {}
  virtual void mouse_entered(const MouseEvent&) {}
  virtual void mouse_exited(const MouseEvent&) {}

  // Performs a named action such as "dismissGuide:"; false when the responder
  // does not know it.
  virtual bool perform_action(const std::string& action, View* sender);
};

enum class Cursor { kArrow, kOpenHand, kClosedHand, kPointingHand, kIBeam };
const char* cursor_name(Cursor cursor);
// Makes the cursor the current one (recorded, see cursor_history).
void set_cursor(Cursor cursor);
Cursor current_cursor();

enum TrackingOptions : std::uint64_t {
  kTrackingMouseEnteredAndExited = 0x1,
  kTrackingMouseMoved = 0x2,
  kTrackingCursorUpdate = 0x4,
  kTrackingActiveInKeyWindow = 0x20,
  kTrackingActiveInActiveApp = 0x40,
  kTrackingActiveAlways = 0x80,
  kTrackingInVisibleRect = 0x200,
};

// A region of a view whose entering and leaving is told to its owner.
struct TrackingArea {
  Rect rect;  // the view's coordinates; unused with kTrackingInVisibleRect
  std::uint64_t options = 0;
  std::weak_ptr<Responder> owner;
  bool inside = false;  // the pointer was last seen inside
};

enum DragOperation : std::uint64_t {
  kDragOperationNone = 0,
  kDragOperationCopy = 1,
  kDragOperationLink = 2,
  kDragOperationGeneric = 4,
  kDragOperationMove = 16,
};

enum class DraggingContext { kOutsideApplication = 0, kWithinApplication = 1 };

// One dragged item: a file location shown as an image in a frame of the
// source view's coordinates.
struct DraggingItem {
  std::string file_url;
  std::optional<Image> image;
  Rect frame;
};

class DraggingSource {
 public:
  virtual ~DraggingSource() = default;
  // The operations the source allows where the items are dropped.
  virtual std::uint64_t source_operation_mask(DraggingContext context) = 0;
  // The session ended with the operation performed (none: cancelled).
  virtual void dragging_session_ended(Point screen_point, std::uint64_t operation) {
    (void)screen_point;
    (void)operation;
  }
};

class View : public Responder {
 public:
  explicit View(Rect frame = {});
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Rect frame() const { return frame_; }
  void set_frame(const Rect& frame);
  void set_frame_origin(Point origin);
  void set_frame_size(Size size);
  Rect bounds() const { return Rect{0, 0, frame_.width, frame_.height}; }
  // The bounds less what the superviews clip away.
  Rect visible_rect() const;

  // Adds a subview above the others (it is removed from its old superview).
  void add_subview(ViewRef view);
  void remove_from_superview();
  const std::vector<ViewRef>& subviews() const { return subviews_; }
  View* superview() const { return superview_; }
  Window* window() const { return window_; }
  bool is_descendant_of(const View* other) const;

  bool is_hidden() const { return hidden_; }
  void set_hidden(bool hidden);

  Point convert_point_from_window(Point point) const;
  Point convert_point_to_window(Point point) const;

  // The deepest visible view under the point (the superview's coordinates):
  // the last added subview first, then the view itself; null when the point
  // lies outside (left and bottom edges count as inside).
  virtual View* hit_test(Point point_in_superview);
  // Whether a click in an inactive application reaches this view.
  virtual bool accepts_first_mouse(const MouseEvent* event);
  // Whether a mouse down here may move a movable window.
  virtual bool mouse_down_can_move_window() const { return true; }

  const std::string& tool_tip() const { return tool_tip_; }
  void set_tool_tip(std::string tool_tip);
  const std::string& accessibility_label() const { return accessibility_label_; }
  void set_accessibility_label(std::string label);

  void add_tracking_area(TrackingArea area);
  std::vector<TrackingArea>& tracking_areas() { return tracking_areas_; }
  const std::vector<TrackingArea>& tracking_areas() const { return tracking_areas_; }

  // Called by the window when it rebuilds its cursor rectangles.
  virtual void reset_cursor_rects() {}
  void add_cursor_rect(const Rect& rect, Cursor cursor);
  void discard_cursor_rects() { cursor_rects_.clear(); }
  const std::vector<std::pair<Rect, Cursor>>& cursor_rects() const { return cursor_rects_; }

  // Paints the view (its own coordinates) into the context.
  virtual void draw_rect(const Rect& dirty, GraphicsContext& context) {
    (void)dirty;
    (void)context;
  }
  void set_needs_display(bool needs);
  bool needs_display() const { return needs_display_; }
  // Draws now: the display list of this drawing replaces the last one.
  void display();
  const DisplayList& last_drawing() const { return last_drawing_; }
  std::uint64_t draw_count() const { return draw_count_; }

  // Starts a dragging session from this view (one session at a time in the
  // whole system); false when one is running already or no item is given.
  bool begin_dragging_session(std::vector<DraggingItem> items, const MouseEvent& event,
                              const std::shared_ptr<DraggingSource>& source);

 private:
  friend class Window;
  void attach_to_window(Window* window);

  Rect frame_;
  std::vector<ViewRef> subviews_;
  View* superview_ = nullptr;
  Window* window_ = nullptr;
  bool hidden_ = false;
  std::string tool_tip_;
  std::string accessibility_label_;
  std::vector<TrackingArea> tracking_areas_;
  std::vector<std::pair<Rect, Cursor>> cursor_rects_;
  bool needs_display_ = true;
  DisplayList last_drawing_;
  std::uint64_t draw_count_ = 0;
};

enum class LineBreakMode {
  kByWordWrapping = 0,
  kByCharWrapping = 1,
  kByClipping = 2,
  kByTruncatingTail = 4
};

// A text field; the label form shows a text that cannot be edited.
class TextField : public View {
 public:
  // A label: not editable, not selectable, no border, no background, system
  // font 13, label colour, one line, clipped; sized to fit its text.
  static std::shared_ptr<TextField> label_with_string(std::string text);

  const std::string& text() const { return text_; }
  void set_text(std::string text);
  const Font& font() const { return font_; }
  void set_font(const Font& font);
  const Color& text_color() const { return text_color_; }
  void set_text_color(const Color& color);
  std::int64_t maximum_number_of_lines() const { return max_lines_; }
  void set_maximum_number_of_lines(std::int64_t lines);
  LineBreakMode line_break_mode() const { return line_break_; }
  void set_line_break_mode(LineBreakMode mode);
  bool is_editable() const { return editable_; }
  bool is_selectable() const { return selectable_; }
  bool is_bordered() const { return bordered_; }
  bool draws_background() const { return draws_background_; }

  // The size of the text in the font (text metrics).
  Size fitting_size() const;
  // Sets the frame's size to the fitting size; the origin stays.
  void size_to_fit();

 private:
  std::string text_;
  Font font_ = Font::system(13);
  Color text_color_ = Color::system("labelColor");
  std::int64_t max_lines_ = 1;
  LineBreakMode line_break_ = LineBreakMode::kByClipping;
  bool editable_ = true;
  bool selectable_ = true;
  bool bordered_ = true;
  bool draws_background_ = true;
};

enum class ImageScaling {
  kProportionallyDown = 0,
  kAxesIndependently = 1,
  kNone = 2,
  kProportionallyUpOrDown = 3,
};

class ImageView : public View {
 public:
  using View::View;

  const std::optional<Image>& image() const { return image_; }
  void set_image(std::optional<Image> image);
  ImageScaling image_scaling() const { return scaling_; }
  void set_image_scaling(ImageScaling scaling);
  const std::optional<Color>& content_tint_color() const { return tint_; }
  void set_content_tint_color(std::optional<Color> color);

 private:
  std::optional<Image> image_;
  ImageScaling scaling_ = ImageScaling::kProportionallyDown;
  std::optional<Color> tint_;
};

enum class ImagePosition { kNoImage = 0, kImageOnly = 1, kImageLeft = 2, kImageRight = 3 };

// A push button that sends its action to its target when clicked: a mouse
// down followed by a mouse up inside it. Buttons take the first click of an
// inactive application.
class Button : public View {
 public:
  // Bordered, no image.
  static std::shared_ptr<Button> with_title(std::string title, std::weak_ptr<Responder> target,
                                            std::string action);

  const std::string& title() const { return title_; }
  void set_title(std::string title);
  const std::weak_ptr<Responder>& target() const { return target_; }
  void set_target(std::weak_ptr<Responder> target);
  const std::string& action() const { return action_; }
  void set_action(std::string action);
  bool is_bordered() const { return bordered_; }
  void set_bordered(bool bordered);
  const std::optional<Image>& image() const { return image_; }
  void set_image(std::optional<Image> image);
  ImagePosition image_position() const { return image_position_; }
  void set_image_position(ImagePosition position);
  const std::optional<Color>& content_tint_color() const { return tint_; }
  void set_content_tint_color(std::optional<Color> color);

  // Sends the action to the target; false when the target is gone or does
  // not know the action.
  bool perform_click();

  bool accepts_first_mouse(const MouseEvent* event) override;
  void mouse_down(const MouseEvent& event) override;
  void mouse_up(const MouseEvent& event) override;

 private:
  std::string title_;
  std::weak_ptr<Responder> target_;
  std::string action_;
  bool bordered_ = true;
  std::optional<Image> image_;
  ImagePosition image_position_ = ImagePosition::kNoImage;
  std::optional<Color> tint_;
  bool pressed_ = false;
};

}  // namespace macsim::appkit

// Windows and panels of the view toolkit (see views.h), the screens they are
// on, and the control face of the toolkit: live windows, injected mouse
// events, cursor history, the dragging session and its drop, and the count
// of toolkit calls made off the main thread.
//
// Windows belong to the main thread like views. Frames are in screen
// coordinates: origin at the lower left of the primary screen, y upward.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "macsim/displays.h"
#include "macsim/geometry.h"
#include "macsim/views.h"

namespace macsim::appkit {

enum StyleMask : std::uint64_t {
  kStyleBorderless = 0,
  kStyleTitled = 0x1,
  kStyleClosable = 0x2,
  kStyleMiniaturizable = 0x4,
  kStyleResizable = 0x8,
  kStyleNonactivatingPanel = 0x80,
  kStyleFullSizeContentView = 0x8000,
};

enum class Backing { kRetained = 0, kNonretained = 1, kBuffered = 2 };
enum class TitleVisibility { kVisible = 0, kHidden = 1 };

enum WindowLevel : std::int64_t { kNormalWindowLevel = 0, kFloatingWindowLevel = 3 };

enum CollectionBehavior : std::uint64_t {
  kCollectionCanJoinAllSpaces = 1,
  kCollectionMoveToActiveSpace = 2,
  kCollectionStationary = 16,
  kCollectionIgnoresCycle = 64,
  kCollectionFullScreenAuxiliary = 256,
};

// Height of the title bar that a titled window adds above its content,
// unless its content view covers the full window.
inline constexpr double kTitleBarHeight = 28;

class Window : public Responder {
 public:
  // A hidden window. Its frame is the content rectangle, with the title bar
  // added on top for a titled window without a full-size content view.
  Window(Rect content_rect, std::uint64_t style_mask, Backing backing, bool defer);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  std::uint64_t style_mask() const { return style_mask_; }
  Backing backing() const { return backing_; }
  bool is_deferred() const { return defer_; }

  Rect frame() const { return frame_; }
  void set_frame(const Rect& frame, bool display);
  // Moves the lower left corner; the size stays.
  void set_frame_origin(Point origin);
  // Number of frame changes (set_frame and set_frame_origin calls, centring
  // included).
  std::uint64_t frame_changes() const { return frame_changes_; }

  const ViewRef& content_view() const { return content_view_; }
  // The view fills the content area (the whole window with a full-size
  // content view).
  void set_content_view(ViewRef view);

  const std::string& title() const { return title_; }
  void set_title(std::string title);
  TitleVisibility title_visibility() const { return title_visibility_; }
  void set_title_visibility(TitleVisibility visibility);
  bool titlebar_appears_transparent() const { return titlebar_transparent_; }
  void set_titlebar_appears_transparent(bool transparent);
  bool is_released_when_closed() const { return released_when_closed_; }
  void set_released_when_closed(bool released);
  std::int64_t level() const { return level_; }
  void set_level(std::int64_t level);
  bool hides_on_deactivate() const { return hides_on_deactivate_; }
  void set_hides_on_deactivate(bool hides);
  bool is_movable() const { return movable_; }
  void set_movable(bool movable);
  std::uint64_t collection_behavior() const { return collection_behavior_; }
  void set_collection_behavior(std::uint64_t behavior);

  // Centres the window on its screen (else the first screen): horizontally
  // in the middle of the visible frame, vertically with the space below
  // twice the space above; rounded to whole points. No screen: no move.
  void center();

  // Shows the window without activating the application.
  void order_front_regardless();
  void make_key_and_order_front();
  void order_out();
  bool is_visible() const { return visible_; }
  bool is_key() const { return key_; }
  // Number of times the window was ordered to the front.
  std::uint64_t order_front_count() const { return order_front_count_; }

  // The ordinary close: hides the window. Subclasses that override it call
  // Window::close for the ordinary part.
  virtual void close();
  std::uint64_t close_count() const { return close_count_; }

  // The screen that holds the largest part of the frame; none when the
  // frame lies on no screen.
  std::optional<displays::Screen> screen() const;

  // Draws every view of the window marked as needing display.
  void display_if_needed();
  // Rebuilds the cursor rectangles of every view (the window does this when
  // it is ordered to the front).
  void invalidate_cursor_rects();

  // Delivers a mouse event as the window server does: a mouse down goes to
  // the view under the pointer (in an inactive application only when that
  // view accepts the first mouse), dragged and up events to the view that
  // took the mouse down. Moves and drags update the tracking areas; moves
  // make the cursor of the cursor rectangle under the pointer current. A
  // dragging session takes the mouse: drags move it and a mouse up ends it
  // over the scripted drop target (the view sees no release).
  void send_event(const MouseEvent& event);

 private:
  void update_tracking(const MouseEvent& event);
  void apply_cursor_rects(Point location_in_window);

  std::uint64_t style_mask_;
  Backing backing_;
  bool defer_;
  Rect frame_;
  std::uint64_t frame_changes_ = 0;
  ViewRef content_view_;
  std::string title_;
  TitleVisibility title_visibility_ = TitleVisibility::kVisible;
  bool titlebar_transparent_ = false;
  bool released_when_closed_ = true;
  std::int64_t level_ = kNormalWindowLevel;
  bool hides_on_deactivate_ = false;
  bool movable_ = true;
  std::uint64_t collection_behavior_ = 0;
  bool visible_ = false;
  bool key_ = false;
  std::uint64_t order_front_count_ = 0;
  std::uint64_t close_count_ = 0;
  std::weak_ptr<View> mouse_down_view_;
};

// A panel: a window that floats with the tools of an application. A panel
// hides when its application deactivates unless told otherwise.
class Panel : public Window {
 public:
  Panel(Rect content_rect, std::uint64_t style_mask, Backing backing, bool defer);
};

namespace control {

// The windows that exist now, in creation order (not part of reset).
std::vector<std::shared_ptr<Window>> windows();

// Mouse input at a point of the window's coordinates; call on the main
// thread. Each builds the event and hands it to Window::send_event.
void mouse_down(Window& window, Point location_in_window);
void mouse_up(Window& window, Point location_in_window);
void mouse_dragged(Window& window, Point location_in_window);
void mouse_moved(Window& window, Point location_in_window);

// Every cursor made current, in order.
std::vector<Cursor> cursor_history();

struct DragSession {
  std::vector<DraggingItem> items;  // frames in the source view's coordinates
  Point location_in_window;         // where the pointer is now
};
// The running dragging session; none when no drag runs.
std::optional<DragSession> drag_session();
std::uint64_t drags_started();

// Where the next drop lands: in the application or outside it, and which
// operations the target there takes. None (the start value): over nothing,
// so the drag is cancelled.
struct DropTarget {
  DraggingContext context = DraggingContext::kOutsideApplication;
  std::uint64_t accepted_operations = kDragOperationNone;
};
void set_drop_target(std::optional<DropTarget> target);
// Ends the running session over the drop target as a mouse up does: the
// operation is the copy operation when both the source and the target allow
// it, else the lowest operation both allow, else none. The source is told.
// None when no session runs. Call on the main thread.
std::optional<std::uint64_t> end_drag();

// Toolkit calls (view and window mutations) made off the main thread.
std::uint64_t calls_off_main_thread();

}  // namespace control
}  // namespace macsim::appkit

#include <atomic>
#include <mutex>

#include "appkit_internal.h"
#include "internal.h"
#include "macsim/dispatch.h"

namespace macsim::appkit {
namespace {

struct DragState {
  bool running = false;
  std::vector<DraggingItem> items;
  Window* window = nullptr;
  Point location;
  std::shared_ptr<DraggingSource> source;  // kept while the session runs
};

struct State {
  std::mutex mutex;
  std::vector<Window*> windows;
  Cursor cursor = Cursor::kArrow;
  std::vector<Cursor> cursor_history;
  DragState drag;
  std::uint64_t drags_started = 0;
  std::optional<control::DropTarget> drop_target;
};

State& state() {
  static State s;
  return s;
}

std::atomic<std::uint64_t> g_off_main{0};

// The copy operation when allowed, else the lowest allowed one.
std::uint64_t pick_operation(std::uint64_t allowed) {
  if (allowed & kDragOperationCopy) return kDragOperationCopy;
  return allowed & (~allowed + 1);
}

}  // namespace

const char* cursor_name(Cursor cursor) {
  switch (cursor) {
    case Cursor::kArrow:
      return "arrow";
    case Cursor::kOpenHand:
      return "openHand";
    case Cursor::kClosedHand:
      return "closedHand";
    case Cursor::kPointingHand:
      return "pointingHand";
    case Cursor::kIBeam:
      return "IBeam";
  }
  return "unknown";
}

void set_cursor(Cursor cursor) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.cursor = cursor;
  s.cursor_history.push_back(cursor);
}

Cursor current_cursor() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.cursor;
}

namespace detail {

void note_call() {
  if (!macsim::is_main_thread()) g_off_main.fetch_add(1);
}

void register_window(Window* window) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.windows.push_back(window);
}

void unregister_window(Window* window) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::erase(s.windows, window);
  if (s.drag.window == window) s.drag.window = nullptr;
}

bool start_drag(std::vector<DraggingItem> items, Window* window, Point location,
                std::shared_ptr<DraggingSource> source) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.drag.running || items.empty() || !source) return false;
  s.drag = DragState{true, std::move(items), window, location, std::move(source)};
  ++s.drags_started;
  return true;
}

bool drag_running() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.drag.running;
}

void move_drag(Point location_in_window) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.drag.running) s.drag.location = location_in_window;
}

}  // namespace detail

namespace control {

std::vector<std::shared_ptr<Window>> windows() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<std::shared_ptr<Window>> out;
  for (Window* w : s.windows) {
    // A window whose last owner is letting go reads as gone.
    if (auto strong = std::static_pointer_cast<Window>(w->weak_from_this().lock())) {
      out.push_back(std::move(strong));
    }
  }
  return out;
}

namespace {
void send(Window& window, EventType type, Point location) {
  MouseEvent event;
  event.type = type;
  event.location_in_window = location;
  event.click_count =
      (type == EventType::kLeftMouseDown || type == EventType::kLeftMouseUp) ? 1 : 0;
  event.window = &window;
  window.send_event(event);
}
}  // namespace

void mouse_down(Window& window, Point location_in_window) {
  send(window, EventType::kLeftMouseDown, location_in_window);
}
void mouse_up(Window& window, Point location_in_window) {
  send(window, EventType::kLeftMouseUp, location_in_window);
}
void mouse_dragged(Window& window, Point location_in_window) {
  send(window, EventType::kLeftMouseDragged, location_in_window);
}
void mouse_moved(Window& window, Point location_in_window) {
  send(window, EventType::kMouseMoved, location_in_window);
}

std::vector<Cursor> cursor_history() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.cursor_history;
}

std::optional<DragSession> drag_session() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.drag.running) return std::nullopt;
  return DragSession{s.drag.items, s.drag.location};
}

std::uint64_t drags_started() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.drags_started;
}

void set_drop_target(std::optional<DropTarget> target) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.drop_target = target;
}

std::optional<std::uint64_t> end_drag() {
  DragState drag;
  std::optional<DropTarget> target;
  {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.drag.running) return std::nullopt;
    drag = std::move(s.drag);
    s.drag = DragState{};
    target = s.drop_target;
  }
  // The source is asked and told without the lock: it may start a new drag.
  std::uint64_t operation = kDragOperationNone;
  if (target) {
    const std::uint64_t allowed = drag.source->source_operation_mask(target->context);
    operation = pick_operation(allowed & target->accepted_operations);
  }
  Point screen_point = drag.location;
  if (drag.window) {
    screen_point.x += drag.window->frame().x;
    screen_point.y += drag.window->frame().y;
  }
  drag.source->dragging_session_ended(screen_point, operation);
  return operation;
}

std::uint64_t calls_off_main_thread() {
  return g_off_main.load();
}

}  // namespace control
}  // namespace macsim::appkit

namespace macsim::detail {
void reset_appkit() {
  std::shared_ptr<appkit::DraggingSource> dropped;
  {
    auto& s = appkit::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cursor = appkit::Cursor::kArrow;
    s.cursor_history.clear();
    dropped = std::move(s.drag.source);  // released outside the lock
    s.drag = appkit::DragState{};
    s.drags_started = 0;
    s.drop_target.reset();
  }
  appkit::g_off_main.store(0);
}
}  // namespace macsim::detail

#include "macsim/native_window.h"

#include <atomic>
#include <charconv>

#include "macsim/dispatch.h"
#include "macsim/window_list.h"

namespace macsim {
namespace {
const char* bool_text(bool value) {
  return value ? "true" : "false";
}
// Own windows get numbers far above those tests give other windows.
std::uint32_t next_number() {
  static std::atomic<std::uint32_t> next{0x40000000};
  return ++next;
}

// Places an owned window in the window server's z-order.
void place(NativeWindow& window, window_list::OrderingMode mode, std::uint32_t relative_to) {
  window_list::detail::ordered(window.weak_from_this().lock(), mode, relative_to);
}
}  // namespace

NativeWindow::NativeWindow(std::string label) : label_(std::move(label)), number_(next_number()) {}

std::optional<Rect> NativeWindow::frame() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frame_;
}

std::string format_number(double value) {
  char buf[64];
  auto result = std::to_chars(buf, buf + sizeof(buf), value);
  return std::string(buf, result.ptr);
}

void NativeWindow::record(std::string name, std::string value) {
  const bool on_main = macsim::is_main_thread();
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back({std::move(name), std::move(value)});
  if (!on_main) ++off_main_;
}

std::vector<WindowSetterCall> NativeWindow::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::string NativeWindow::last(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
    if (it->name == name) return it->value;
  }
  return {};
}

std::size_t NativeWindow::calls_off_main_thread() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return off_main_;
}

void NativeWindow::set_level(std::int64_t level) {
  record("level", std::to_string(level));
}

void NativeWindow::set_collection_behavior(std::uint64_t behavior) {
  record("collectionBehavior", std::to_string(behavior));
}

void NativeWindow::set_sharing_type(std::uint64_t sharing_type) {
  record("sharingType", std::to_string(sharing_type));
}

void NativeWindow::set_ignores_mouse_events(bool ignores) {
  record("ignoresMouseEvents", bool_text(ignores));
}

void NativeWindow::set_opaque(bool opaque) {
  record("opaque", bool_text(opaque));
}

void NativeWindow::set_background_color(const std::string& color) {
  record("backgroundColor", color);
}

void NativeWindow::set_has_shadow(bool has_shadow) {
  record("hasShadow", bool_text(has_shadow));
}

void NativeWindow::set_movable(bool movable) {
  record("movable", bool_text(movable));
}

void NativeWindow::set_movable_by_window_background(bool movable) {
  record("movableByWindowBackground", bool_text(movable));
}

void NativeWindow::set_frame(const Rect& frame, bool display) {
  std::string text = format_number(frame.x) + "," + format_number(frame.y) + "," +
                     format_number(frame.width) + "," + format_number(frame.height);
  if (display) text += ",display";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    frame_ = frame;
  }
  record("frame", std::move(text));
}

void NativeWindow::order_front_regardless() {
  record("orderFrontRegardless", "");
  place(*this, window_list::OrderingMode::kAbove, 0);
}

void NativeWindow::make_key_and_order_front() {
  record("makeKeyAndOrderFront", "");
  place(*this, window_list::OrderingMode::kAbove, 0);
}

void NativeWindow::order_window(std::int32_t mode, std::uint32_t relative_to) {
  record("orderWindow", std::to_string(mode) + "," + std::to_string(relative_to));
  const auto m = mode > 0   ? window_list::OrderingMode::kAbove
                 : mode < 0 ? window_list::OrderingMode::kBelow
                            : window_list::OrderingMode::kOut;
  place(*this, m, relative_to);
}

void NativeWindow::make_key_window() {
  record("makeKeyWindow", "");
}

}  // namespace macsim

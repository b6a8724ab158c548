// The stand-in for a native window (NSWindow) behind a web-view window of the
// desktop framework. Native code changes it through setters; each setter is
// recorded in order so tests can read what was set, with which value.
//
// Own a window through NativeWindowHandle: native code that queues work for a
// window to the main thread keeps it alive through that handle.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "macsim/geometry.h"

namespace macsim {

struct WindowSetterCall {
  std::string name;   // for example "level", "collectionBehavior", "frame"
  std::string value;  // the value as text, for example "1000" or "0,0,1440,900"
};

class NativeWindow : public std::enable_shared_from_this<NativeWindow> {
 public:
  explicit NativeWindow(std::string label);

  const std::string& label() const { return label_; }
  // The window server's number of this window, unique in the process; never 0.
  std::uint32_t number() const { return number_; }
  // The last frame set (origin at the bottom left of the first screen).
  std::optional<Rect> frame() const;

  // Records one setter call (thread-safe).
  void record(std::string name, std::string value);
  std::vector<WindowSetterCall> calls() const;
  // Latest value of a setter, or empty when it was never called.
  std::string last(const std::string& name) const;
  // Number of recorded calls made off the main thread (window work belongs
  // on the main thread).
  std::size_t calls_off_main_thread() const;

  // The window setters. Each records one call under the name given, with the
  // value written as decimal text, "true"/"false", or "x,y,width,height".
  void set_level(std::int64_t level);                    // "level"
  void set_collection_behavior(std::uint64_t behavior);  // "collectionBehavior"
  void set_sharing_type(std::uint64_t sharing_type);     // "sharingType"
  void set_ignores_mouse_events(bool ignores);           // "ignoresMouseEvents"
  void set_opaque(bool opaque);                          // "opaque"
  void set_background_color(const std::string& color);   // "backgroundColor", e.g. "clear"
  void set_has_shadow(bool has_shadow);                  // "hasShadow"
  void set_movable(bool movable);                        // "movable"
  void set_movable_by_window_background(bool movable);   // "movableByWindowBackground"
  void set_frame(const Rect& frame, bool display);       // "frame" (+ ",display" when redrawn)
  void order_front_regardless();                         // "orderFrontRegardless", ""
  void make_key_and_order_front();                       // "makeKeyAndOrderFront", ""
  // "orderWindow", "<mode>,<relative_to>": mode 1 above, -1 below, 0 out;
  // relative_to 0 with mode 1 is in front of every window.
  void order_window(std::int32_t mode, std::uint32_t relative_to);
  void make_key_window();  // "makeKeyWindow", ""

 private:
  std::string label_;
  std::uint32_t number_;
  mutable std::mutex mutex_;
  std::optional<Rect> frame_;
  std::vector<WindowSetterCall> calls_;
  std::size_t off_main_ = 0;
};

using NativeWindowHandle = std::shared_ptr<NativeWindow>;

// Writes a number as the shortest decimal text that reads back the same.
std::string format_number(double value);

}  // namespace macsim

// The GTK backend's event loop: GLib's default main context, with a queue of
// posted work that it drains in batches between system events.
#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace deskapp::gtk {

class GtkLoop {
 public:
  GtkLoop() = default;
  ~GtkLoop();
  GtkLoop(const GtkLoop&) = delete;
  GtkLoop& operator=(const GtkLoop&) = delete;

  // Never blocks, never runs `work` inline; false once the loop is ending.
  // Work posted before run() waits for it.
  bool post(std::function<void()> work);
  bool is_main_thread() const;
  // Runs `on_ready`, then posted work and GTK events until quit(). Work
  // still queued then is dropped.
  void run(const std::function<void()>& on_ready);
  void quit();  // any thread

 private:
  enum class State { kIdle, kRunning, kEnding, kEnded };
  static gboolean drain_source(gpointer self);
  static gboolean quit_source(gpointer loop);
  void drain();
  void schedule_locked();

  mutable std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  State state_ = State::kIdle;
  bool quit_ = false;
  bool has_main_ = false;
  std::thread::id main_;
  guint drain_id_ = 0;
  GMainLoop* loop_ = nullptr;
};

}  // namespace deskapp::gtk

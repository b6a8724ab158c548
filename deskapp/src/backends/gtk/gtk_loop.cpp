#include "gtk_loop.h"

namespace deskapp::gtk {

GtkLoop::~GtkLoop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (drain_id_ != 0) g_source_remove(drain_id_);
}

bool GtkLoop::post(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ == State::kEnding || state_ == State::kEnded) return false;
  queue_.push_back(std::move(work));
  if (state_ == State::kRunning) schedule_locked();
  return true;
}

bool GtkLoop::is_main_thread() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return has_main_ && main_ == std::this_thread::get_id();
}

void GtkLoop::schedule_locked() {
  // g_idle_add is safe from any thread and wakes the context up.
  if (drain_id_ == 0 && !queue_.empty())
    drain_id_ = g_idle_add_full(G_PRIORITY_DEFAULT, &GtkLoop::drain_source, this, nullptr);
}

gboolean GtkLoop::drain_source(gpointer self) {
  static_cast<GtkLoop*>(self)->drain();
  return G_SOURCE_REMOVE;
}

void GtkLoop::drain() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    drain_id_ = 0;
    if (quit_) return;
    batch.swap(queue_);
  }
  // One batch per turn: work queued meanwhile waits for the next turn, so
  // system events are served in between.
  while (!batch.empty()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (quit_) break;
    }
    auto job = std::move(batch.front());
    batch.pop_front();
    job();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::kRunning && !quit_) schedule_locked();
  }
  // What a quit left in `batch` is dropped on return, outside the lock:
  // dropping a closure may answer a waiter that posts again.
}

gboolean GtkLoop::quit_source(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

namespace {
void unref_loop(gpointer loop) {
  g_main_loop_unref(static_cast<GMainLoop*>(loop));
}
}  // namespace

void GtkLoop::run(const std::function<void()>& on_ready) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    main_ = std::this_thread::get_id();
    has_main_ = true;
    loop_ = loop;
    state_ = quit_ ? State::kEnding : State::kRunning;
  }
  if (on_ready) on_ready();
  bool run = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    run = !quit_;
    if (run) schedule_locked();
  }
  if (run) g_main_loop_run(loop);
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = State::kEnded;
    dropped.swap(queue_);
    if (drain_id_ != 0) {
      g_source_remove(drain_id_);
      drain_id_ = 0;
    }
    loop_ = nullptr;
  }
  dropped.clear();
  g_main_loop_unref(loop);
}

void GtkLoop::quit() {
  GMainLoop* loop = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    if (state_ != State::kEnded) state_ = State::kEnding;
    if (loop_ != nullptr) loop = g_main_loop_ref(loop_);
  }
  // Quitting through a source of the loop itself cannot be lost in the gap
  // between the ready hook and g_main_loop_run.
  if (loop != nullptr) {
    g_idle_add_full(G_PRIORITY_HIGH, &GtkLoop::quit_source, loop, &unref_loop);
  }
}

}  // namespace deskapp::gtk

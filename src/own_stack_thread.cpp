#include "src/own_stack_thread.h"

#include <pthread.h>

#include <memory>
#include <utility>

namespace hushcurtain_apex_lib {

namespace {

void* thread_main(void* arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return nullptr;
}

// The attributes, released on every path.
class ThreadAttributes {
 public:
  ThreadAttributes() { ok_ = pthread_attr_init(&attr_) == 0; }
  ~ThreadAttributes() {
    if (ok_) pthread_attr_destroy(&attr_);
  }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;

  bool set_stack_size(std::size_t bytes) {
    return ok_ && pthread_attr_setstacksize(&attr_, bytes) == 0;
  }
  const pthread_attr_t* get() const { return &attr_; }

 private:
  pthread_attr_t attr_{};
  bool ok_ = false;
};

}  // namespace

bool run_joined_with_stack(std::size_t stack_bytes, std::function<void()> body) {
  ThreadAttributes attributes;
  if (!attributes.set_stack_size(stack_bytes)) return false;
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  pthread_t thread;
  if (pthread_create(&thread, attributes.get(), &thread_main, owned.get()) != 0) return false;
  owned.release();  // the thread owns it now
  return pthread_join(thread, nullptr) == 0;
}

}  // namespace hushcurtain_apex_lib

// The stand-in for the main dispatch queue: the desktop framework installs
// its event loop here, so native code can queue work to the main thread and
// tell whether it runs on it.
#pragma once

#include <functional>
#include <memory>

namespace macsim {

class MainDispatcher {
 public:
  virtual ~MainDispatcher() = default;
  // Queues work to the main thread; never blocks, never runs it inline.
  virtual void post(std::function<void()> work) = 0;
  virtual bool is_main_thread() const = 0;
};

// Installs (or with nullptr removes) the process's main dispatcher.
void install_main_dispatcher(std::shared_ptr<MainDispatcher> dispatcher);
std::shared_ptr<MainDispatcher> main_dispatcher();

// Queues work to the main thread; false when no dispatcher is installed.
bool dispatch_async_main(std::function<void()> work);
// True on the main thread of the installed dispatcher.
bool is_main_thread();

}  // namespace macsim

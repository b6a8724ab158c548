#include "macsim/dispatch.h"

#include <mutex>

namespace macsim {
namespace {
std::mutex g_mutex;
std::shared_ptr<MainDispatcher> g_dispatcher;
}  // namespace

void install_main_dispatcher(std::shared_ptr<MainDispatcher> dispatcher) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_dispatcher = std::move(dispatcher);
}

std::shared_ptr<MainDispatcher> main_dispatcher() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_dispatcher;
}

bool dispatch_async_main(std::function<void()> work) {
  auto dispatcher = main_dispatcher();
  if (!dispatcher) return false;
  dispatcher->post(std::move(work));
  return true;
}

bool is_main_thread() {
  auto dispatcher = main_dispatcher();
  return dispatcher && dispatcher->is_main_thread();
}

}  // namespace macsim

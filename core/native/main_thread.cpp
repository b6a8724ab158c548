#include "core/native/main_thread.h"

#include "macsim/dispatch.h"

namespace curtain_native {

void run_on_main(std::function<void()> work) {
  if (macsim::is_main_thread()) {
    work();
    return;
  }
  macsim::dispatch_async_main(std::move(work));
}

}  // namespace curtain_native

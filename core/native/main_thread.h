// Window and application work of the native layer runs on the main thread:
// directly when called there, else queued to the main queue without waiting.
#pragma once

#include <functional>

namespace curtain_native {

// Without an installed main dispatcher there is no main queue, and the work
// is dropped.
void run_on_main(std::function<void()> work);

}  // namespace curtain_native

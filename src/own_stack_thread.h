// A thread with a stack of a chosen size, started and joined at once: for
// work whose stack need exceeds what the calling thread may have left (the
// generated application context builds its large tables in one routine).
#pragma once

#include <cstddef>
#include <functional>

namespace hushcurtain_apex_lib {

// Runs `body` on a new thread whose stack is `stack_bytes` and waits for it.
// False (and `body` never runs) when no such thread can be started.
bool run_joined_with_stack(std::size_t stack_bytes, std::function<void()> body);

}  // namespace hushcurtain_apex_lib

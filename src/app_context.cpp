#include "src/app_context.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

#include "src/own_stack_thread.h"

namespace hushcurtain_apex_lib {

namespace {
constexpr int kFailedStartExitCode = 101;
}  // namespace

deskapp::Context create_context_on_own_thread(ContextFactory factory) {
  std::optional<deskapp::Context> context;
  bool failed = false;
  const bool ran = run_joined_with_stack(kContextStackBytes, [&] {
    try {
      context = factory();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "the generated application context panicked during its creation: %s\n",
                   e.what());
      failed = true;
    } catch (...) {
      std::fprintf(stderr, "the generated application context panicked during its creation\n");
      failed = true;
    }
  });
  if (!ran) {
    std::fprintf(stderr, "fatal: unable to create thread with 8MiB stack\n");
    std::exit(kFailedStartExitCode);
  }
  if (failed || !context) std::exit(kFailedStartExitCode);
  return std::move(*context);
}

}  // namespace hushcurtain_apex_lib

// The application context generated at build time from config/ and the web
// build (see config/README.md), and its creation at start-up.
#pragma once

#include <cstddef>

#include "deskapp/context.h"

namespace hushcurtain_apex_lib {

inline constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// The generated routine: package identity, the window "main", icons, the
// embedded assets, no content-security policy, the grants.
deskapp::Context generated_context();

using ContextFactory = deskapp::Context (*)();

// Runs `factory` on a joined thread with an 8 MiB stack. Ends the process
// when that thread cannot be started ("unable to create thread with 8MiB
// stack") or when the factory fails inside it (a line on standard error,
// exit status 101).
deskapp::Context create_context_on_own_thread(ContextFactory factory = &generated_context);

}  // namespace hushcurtain_apex_lib

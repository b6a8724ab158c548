// Puts a window cover (a web-view window of ours) over another application's
// window: out of screen capture, mouse pass-through as asked, then the
// native placement over the target's frame, directly above it.
#pragma once

#include <cstdint>

#include "deskapp/window.h"

namespace hushcurtain_apex_lib::apex_platform {

// Idempotent; never fails. On the main thread it takes effect at once;
// elsewhere the framework queues its part and the native queues the rest.
// `target` 0 orders the cover in front of everything.
void sync_app_curtain_window(const deskapp::WebviewWindow& cover, std::uint32_t target,
                             bool ignore_mouse, bool make_key, double x, double y, double width,
                             double height);

}  // namespace hushcurtain_apex_lib::apex_platform

// The edition's composition root: HushCurtain Apex on the core runtime.
#pragma once

#include <cstdint>

#include "core/runtime/curtain_runtime_builder.h"

namespace hushcurtain_apex_lib {

inline constexpr const char* kAppId = "hushcurtain-apex";
inline constexpr const char* kProductName = "HushCurtain Apex";
inline constexpr const char* kConfigFileName = "config-apex.json";
inline constexpr const char* kBridgeFileName = "bridge-apex.json";
inline constexpr std::uint16_t kPreferredBridgePort = 47832;

// The core builder with the edition's identity, file names, port and
// extensions, in their order of registration.
curtain_core::runtime::CurtainRuntimeBuilder make_runtime_builder();

// The whole start-up: the builder, the generated context (on its own
// thread) and the application's event loop. Answers the exit code.
int run();

}  // namespace hushcurtain_apex_lib

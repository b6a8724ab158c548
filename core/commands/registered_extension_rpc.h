// The managed application state that carries the edition's RPC handler (if
// any) to "invoke_extension". The runtime builder registers it once, next to
// the engine; the setup hook holds a second reference to the same handler.
#pragma once

#include <memory>

#include "core/engine/traits.h"

namespace curtain_core::commands {

struct RegisteredExtensionRpc {
  std::shared_ptr<traits::ExtensionRpcHandler> handler;  // null: no handler registered
};

}  // namespace curtain_core::commands

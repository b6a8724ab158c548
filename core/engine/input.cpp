// Input that reaches the engine while locked. The lock's input thread
// hands every captured event here.
#include "core/engine/shared_curtain_engine.h"

namespace curtain_core::engine {

bool SharedCurtainEngine::handle_raw_physical_hid(
    const deskapp::App& /*app*/, const platform::RawPhysicalHidEvent& /*event*/) const {
  // Counting, the virtual pointer and the unlock strategies come with the
  // input handling; until then captured events are only drained.
  return false;
}

}  // namespace curtain_core::engine

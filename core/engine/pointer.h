// The virtual pointer on the locked displays: where it is, and whether the
// shields show it at all. The input feed that moves it lives beside these.
#pragma once

#include <vector>

#include "core/models/pointer_position.h"
#include "core/models/snapshot.h"

namespace curtain_core::engine {
struct EngineInner;
}

namespace curtain_core::pointer {

// The point clamped onto the nearest display (squared distance to the
// display's rectangle, the earlier display winning a tie), with its place
// across that display as fractions 0 to 1. Without displays: the point as it
// is, no hardware id, 0.5 and 0.5.
PointerPosition locate(const std::vector<models::PhysicalDisplay>& displays, double x, double y);

// Read under the engine mutex: locked with the tap running, every known
// display covered, and some enabled strategy that wants the pointer.
bool is_needed(const engine::EngineInner& inner);

}  // namespace curtain_core::pointer

#include "core/engine/pointer.h"

#include <algorithm>
#include <limits>

#include "core/engine/engine_inner.h"
#include "core/engine/extension_walk.h"
#include "core/engine/lock_state.h"

namespace curtain_core::pointer {

PointerPosition locate(const std::vector<models::PhysicalDisplay>& displays, double x, double y) {
  PointerPosition out;
  out.x = x;
  out.y = y;
  double best = std::numeric_limits<double>::infinity();
  const models::PhysicalDisplay* chosen = nullptr;
  double chosen_x = x;
  double chosen_y = y;
  for (const auto& d : displays) {
    const double cx = std::clamp(x, d.x, d.x + std::max(d.width - 1, 0.0));
    const double cy = std::clamp(y, d.y, d.y + std::max(d.height - 1, 0.0));
    const double dist = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    if (chosen == nullptr || dist < best) {
      best = dist;
      chosen = &d;
      chosen_x = cx;
      chosen_y = cy;
    }
  }
  if (chosen == nullptr) return out;
  out.x = chosen_x;
  out.y = chosen_y;
  out.screen_hardware_id = chosen->hardware_id;
  out.local_x_norm = std::clamp((chosen_x - chosen->x) / std::max(chosen->width, 1.0), 0.0, 1.0);
  out.local_y_norm = std::clamp((chosen_y - chosen->y) / std::max(chosen->height, 1.0), 0.0, 1.0);
  return out;
}

bool is_needed(const engine::EngineInner& inner) {
  if (!inner.locked || !inner.tap_running) return false;
  for (const auto& d : inner.known_displays) {
    if (!lock_state::covered(inner, d)) return false;
  }
  return engine::walk::pointer_wanted(inner.strategies, inner.settings());
}

}  // namespace curtain_core::pointer

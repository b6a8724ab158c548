#include "core/models/pointer_position.h"

namespace curtain_core::pointer {

util::json::Out to_json_value(const PointerPosition& p) {
  return util::json::ObjectWriter()
      .field("x", p.x)
      .field("y", p.y)
      .field("screenHardwareId", p.screen_hardware_id)
      .field("localXNorm", p.local_x_norm)
      .field("localYNorm", p.local_y_norm)
      .take();
}

}  // namespace curtain_core::pointer

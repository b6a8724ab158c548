#include "core/models/pointer_position.h"

namespace curtain_core::pointer {

void write_json(util::json::Stream& out, const PointerPosition& p) {
  util::json::ObjectStream(out)
      .field("x", p.x)
      .field("y", p.y)
      .field("screenHardwareId", p.screen_hardware_id)
      .field("localXNorm", p.local_x_norm)
      .field("localYNorm", p.local_y_norm);
}

}  // namespace curtain_core::pointer

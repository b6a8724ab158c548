// Where the virtual pointer is on the locked displays. The record lives
// here because the lock state carries it; the pointer feed fills it.
#pragma once

#include <string>

#include "core/util/json.h"

namespace curtain_core::pointer {

struct PointerPosition {
  double x = 0;
  double y = 0;
  std::string screen_hardware_id;  // empty when no display is known
  double local_x_norm = 0.5;
  double local_y_norm = 0.5;

  friend bool operator==(const PointerPosition&, const PointerPosition&) = default;
};

void write_json(util::json::Stream& out, const PointerPosition& p);

}  // namespace curtain_core::pointer

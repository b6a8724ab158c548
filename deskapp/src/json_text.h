// Compact JSON text for the pages: invalid UTF-8 in strings is replaced
// rather than thrown on.
#pragma once

#include <string>

#include "deskapp/json.h"

namespace deskapp::detail {

inline std::string to_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace deskapp::detail

#include "core/native/utf8.h"

#include <nlohmann/json.hpp>

namespace curtain_native {

std::string valid_utf8(const std::string& text) {
  // The JSON writer already knows how to replace invalid sequences.
  const std::string quoted =
      nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return nlohmann::json::parse(quoted).get<std::string>();
}

}  // namespace curtain_native

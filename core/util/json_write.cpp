#include "core/util/json_write.h"

namespace curtain_core::util::json {

// The serializer writes non-finite floats as null by itself.
Out Writer<nlohmann::json>::write(const nlohmann::json& j) {
  return Out(j);
}

std::string dump(const Out& value, Style style) {
  return value.dump(style == Style::kIndented ? 2 : -1, ' ', false, Out::error_handler_t::replace);
}

}  // namespace curtain_core::util::json

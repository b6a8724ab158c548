#include "macsim/values.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace macsim {

const PropertyValue* find_value(const Dictionary& dict, const std::string& key) {
  auto it = dict.find(key);
  return it == dict.end() ? nullptr : &it->second;
}

bool number_as_int32(const PropertyValue& value, std::int32_t* out) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  if (const auto* i = std::get_if<std::int64_t>(&value)) {
    *out = static_cast<std::int32_t>(std::clamp<std::int64_t>(*i, kMin, kMax));
    return true;
  }
  if (const auto* d = std::get_if<double>(&value)) {
    if (std::isnan(*d)) {
      *out = 0;
    } else {
      *out = static_cast<std::int32_t>(std::clamp(std::trunc(*d), double{kMin}, double{kMax}));
    }
    return true;
  }
  return false;
}

}  // namespace macsim

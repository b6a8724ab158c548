#include "core/util/json_read.h"

#include <numeric>

namespace curtain_core::util::json {

std::string invalid_type(const Value& v, std::string_view expected) {
  return "invalid type: " + v.describe() + ", expected " + std::string(expected);
}

std::string invalid_value(const Value& v, std::string_view expected) {
  return "invalid value: " + v.describe() + ", expected " + std::string(expected);
}

ReadResult RecordReader::read(const Value& v) const {
  if (v.is_object()) return read_object(v.as_object());
  if (v.is_array() && accept_arrays_) return read_array(v.as_array());
  return Err{invalid_type(v, "struct " + name_)};
}

ReadResult RecordReader::read_object(const Object& members) const {
  std::vector<bool> seen(fields_.size(), false);
  for (const auto& [key, value] : members) {
    std::size_t i = 0;
    while (i < fields_.size() && fields_[i].key != key &&
           (fields_[i].alias.empty() || fields_[i].alias != key)) {
      ++i;
    }
    if (i == fields_.size()) continue;  // unknown member: skipped
    if (seen[i]) return Err{"duplicate field `" + fields_[i].key + "`"};
    seen[i] = true;
    if (auto r = fields_[i].read(value); !r) return r;
  }
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (!seen[i] && fields_[i].presence == kRequired) {
      return Err{"missing field `" + fields_[i].key + "`"};
    }
  }
  return {};
}

ReadResult RecordReader::read_array(const Array& values) const {
  const std::size_t n = fields_.size();
  if (values.size() > n) {
    return Err{"invalid length " + std::to_string(values.size()) + ", expected struct " + name_ +
               " with at most " + std::to_string(n) + " elements"};
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (i < values.size()) {
      if (auto r = fields_[i].read(values[i]); !r) return r;
    } else if (fields_[i].presence != kDefault) {
      return Err{"invalid length " + std::to_string(values.size()) + ", expected struct " + name_ +
                 " with " + std::to_string(n) + " elements"};
    }
  }
  return {};
}

}  // namespace curtain_core::util::json

#include "core/native/utf8.h"

#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

namespace curtain_native {

namespace {
std::string compact_replacing(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

std::string valid_utf8(const std::string& text) {
  // The JSON writer already knows how to replace invalid sequences.
  return nlohmann::json::parse(compact_replacing(nlohmann::json(text))).get<std::string>();
}

char* heap_text(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

char* heap_json_text(const nlohmann::json& value) {
  return heap_text(compact_replacing(value));
}

}  // namespace curtain_native

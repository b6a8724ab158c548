#include "core/util/unicode.h"

#include <cstdint>
#include <optional>

namespace curtain_core::util {

std::optional<Utf8Sequence> decode_utf8_front(std::string_view s) {
  if (s.empty()) return std::nullopt;
  auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return Utf8Sequence{b0, 1};
  std::size_t len;
  char32_t cp;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (s.size() < len) return std::nullopt;
  for (std::size_t i = 1; i < len; ++i) {
    auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return Utf8Sequence{cp, len};
}

namespace {

// Decodes the sequence that ends `s`, if the last bytes form one.
std::optional<Utf8Sequence> decode_back(std::string_view s) {
  for (std::size_t len = 1; len <= 4 && len <= s.size(); ++len) {
    auto d = decode_utf8_front(s.substr(s.size() - len));
    if (d && d->length == len) return d;
    auto b = static_cast<unsigned char>(s[s.size() - len]);
    if ((b & 0xC0) != 0x80) break;  // a lead byte that did not decode
  }
  return std::nullopt;
}

}  // namespace

bool is_white_space(char32_t c) {
  switch (c) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trim_white_space(std::string_view text) {
  while (auto d = decode_utf8_front(text)) {
    if (!is_white_space(d->code_point)) break;
    text.remove_prefix(d->length);
  }
  while (auto d = decode_back(text)) {
    if (!is_white_space(d->code_point)) break;
    text.remove_suffix(d->length);
  }
  return text;
}

bool is_blank(std::string_view text) {
  return trim_white_space(text).empty();
}

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    auto d = decode_utf8_front(text);
    if (!d) return false;
    text.remove_prefix(d->length);
  }
  return true;
}

std::string_view truncate_characters(std::string_view text, std::size_t max_characters) {
  std::size_t end = 0;
  for (std::size_t n = 0; n < max_characters && end < text.size(); ++n) {
    const auto sequence = decode_utf8_front(text.substr(end));
    end += sequence ? sequence->length : 1;
  }
  return text.substr(0, end);
}

}  // namespace curtain_core::util

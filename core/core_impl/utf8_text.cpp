#include "core/core_impl/utf8_text.h"

#include "core/util/unicode.h"

namespace curtain_core::core_impl::utf8 {

Step decode_front(std::string_view bytes) {
  const auto sequence = util::decode_utf8_front(bytes);
  if (!sequence) return {};
  return {sequence->code_point, sequence->length, true};
}

std::string lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Step step = decode_front(bytes);
    if (step.valid) {
      out.append(bytes.substr(0, step.length));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    bytes.remove_prefix(step.length);
  }
  return out;
}

std::size_t last_code_point_start(std::string_view text) {
  std::size_t i = text.size();
  while (i > 0) {
    --i;
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return i;
  }
  return 0;
}

}  // namespace curtain_core::core_impl::utf8

#include "macsim/text_metrics.h"

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "internal.h"

namespace macsim::text_metrics {
namespace {

using FontKey = std::tuple<double, int>;

struct State {
  std::mutex mutex;
  std::map<std::string, Size> any_font;
  std::map<std::pair<std::string, FontKey>, Size> per_font;
  std::uint64_t measurements = 0;
};

State& state() {
  static State s;
  return s;
}

FontKey key_of(const appkit::Font& font) {
  return {font.size, static_cast<int>(font.weight)};
}

// UTF-8 lead bytes, so each code point counts once.
std::size_t code_points(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

Size measure(const std::string& text, const appkit::Font& font) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  ++s.measurements;
  if (auto it = s.per_font.find({text, key_of(font)}); it != s.per_font.end()) return it->second;
  if (auto it = s.any_font.find(text); it != s.any_font.end()) return it->second;
  return Size{0.5 * font.size * static_cast<double>(code_points(text)), std::ceil(1.2 * font.size)};
}

namespace control {

void set_size(const std::string& text, Size size) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.any_font[text] = size;
}

void set_size(const std::string& text, const appkit::Font& font, Size size) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.per_font[{text, key_of(font)}] = size;
}

std::uint64_t measurements() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.measurements;
}

}  // namespace control
}  // namespace macsim::text_metrics

namespace macsim::detail {
void reset_text_metrics() {
  auto& s = text_metrics::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.any_font.clear();
  s.per_font.clear();
  s.measurements = 0;
}
}  // namespace macsim::detail

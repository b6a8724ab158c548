// Text metrics: the size a text takes in a font. Deterministic, so layout that
// depends on text sizes can be checked exactly; tests set the sizes they need.
#pragma once

#include <cstdint>
#include <string>

#include "macsim/geometry.h"
#include "macsim/graphics.h"

namespace macsim::text_metrics {

// System face: the size of the text on one line in the font. A size set for
// the text and this font comes first, then one set for the text in any font;
// otherwise each code point is 0.5 x the font size wide and the line is
// ceil(1.2 x the font size) high (an empty text is 0 wide).
Size measure(const std::string& text, const appkit::Font& font);

namespace control {

// The size of the text in any font.
void set_size(const std::string& text, Size size);
// The size of the text in this font only.
void set_size(const std::string& text, const appkit::Font& font, Size size);
// Number of measurements since the last reset.
std::uint64_t measurements();

}  // namespace control
}  // namespace macsim::text_metrics

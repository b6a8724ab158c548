// What views paint with: colours, fonts, images and paths, and the recorded
// display list that a view's drawing leaves behind (the stand-in for drawing
// into a graphics context). Plain values, safe to copy between threads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "macsim/geometry.h"

namespace macsim::appkit {

// A system colour by its name ("systemBlue", "labelColor",
// "secondaryLabelColor", "controlAccentColor", ...) or an sRGB colour (name
// "sRGB" with its components), each with an alpha.
struct Color {
  std::string name;
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  static Color system(std::string name) { return Color{std::move(name), 0, 0, 0, 1}; }
  static Color srgb(double red, double green, double blue, double alpha = 1) {
    return Color{"sRGB", red, green, blue, alpha};
  }
  Color with_alpha(double a) const {
    Color c = *this;
    c.alpha = a;
    return c;
  }
  bool operator==(const Color&) const = default;
};

// "systemBlue@0.12" or "sRGB(0.44,0.62,1)@0.26".
std::string to_text(const Color& color);

enum class FontWeight { kRegular, kMedium, kSemibold, kBold };

// A system font of a size and weight.
struct Font {
  double size = 13;
  FontWeight weight = FontWeight::kRegular;

  static Font system(double size, FontWeight weight = FontWeight::kRegular) {
    return Font{size, weight};
  }
  bool operator==(const Font&) const = default;
};

struct Image {
  enum class Kind { kApplicationIcon, kSystemSymbol, kNamed };
  Kind kind = Kind::kNamed;
  std::string name;
  std::string accessibility_description;
  Size size;

  bool operator==(const Image&) const = default;
};

// The system symbol image of that name with its accessibility description;
// none before macOS 11, which brought the symbols (see os_version.h).
std::optional<Image> system_symbol(const std::string& name, const std::string& description);

// One closed outline of a path.
struct PathElement {
  enum class Kind { kRect, kRoundedRect, kOval };
  Kind kind = Kind::kRect;
  Rect rect;
  double radius = 0;  // rounded rectangles

  bool operator==(const PathElement&) const = default;
};

enum class WindingRule { kNonZero, kEvenOdd };

struct Path {
  std::vector<PathElement> elements;
  WindingRule winding = WindingRule::kNonZero;

  static Path rect(const Rect& r) { return Path{{{PathElement::Kind::kRect, r, 0}}}; }
  static Path rounded_rect(const Rect& r, double radius) {
    return Path{{{PathElement::Kind::kRoundedRect, r, radius}}};
  }
  static Path oval(const Rect& r) { return Path{{{PathElement::Kind::kOval, r, 0}}}; }
  // Adds the other path's outlines to this one.
  void append(const Path& other) {
    elements.insert(elements.end(), other.elements.begin(), other.elements.end());
  }
  bool operator==(const Path&) const = default;
};

// A two-colour linear gradient.
struct Gradient {
  Color start;
  Color end;

  bool operator==(const Gradient&) const = default;
};

// One painting operation, in the drawing view's coordinates.
struct DrawCommand {
  enum class Kind { kFill, kStroke, kGradientFill };
  Kind kind = Kind::kFill;
  Path path;
  Color color;            // fill and stroke
  double line_width = 0;  // stroke
  Gradient gradient;      // gradient fill
  double angle = 0;       // gradient fill, degrees; 90 runs bottom to top

  bool operator==(const DrawCommand&) const = default;
};

using DisplayList = std::vector<DrawCommand>;

// Handed to a view's draw_rect; records what it paints, in order.
class GraphicsContext {
 public:
  void fill(const Path& path, const Color& color);
  void stroke(const Path& path, const Color& color, double line_width);
  void fill_with_gradient(const Path& path, const Gradient& gradient, double angle_degrees);

  const DisplayList& commands() const { return commands_; }
  DisplayList take() { return std::move(commands_); }

 private:
  DisplayList commands_;
};

}  // namespace macsim::appkit

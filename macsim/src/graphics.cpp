#include "macsim/graphics.h"

#include "macsim/native_window.h"
#include "macsim/os_version.h"

namespace macsim::appkit {

std::string to_text(const Color& color) {
  std::string text = color.name;
  if (color.name == "sRGB") {
    text += "(" + format_number(color.red) + "," + format_number(color.green) + "," +
            format_number(color.blue) + ")";
  }
  return text + "@" + format_number(color.alpha);
}

std::optional<Image> system_symbol(const std::string& name, const std::string& description) {
  if (!os_version::at_least(11) || name.empty()) return std::nullopt;
  return Image{Image::Kind::kSystemSymbol, name, description, Size{16, 16}};
}

void GraphicsContext::fill(const Path& path, const Color& color) {
  DrawCommand command;
  command.kind = DrawCommand::Kind::kFill;
  command.path = path;
  command.color = color;
  commands_.push_back(std::move(command));
}

void GraphicsContext::stroke(const Path& path, const Color& color, double line_width) {
  DrawCommand command;
  command.kind = DrawCommand::Kind::kStroke;
  command.path = path;
  command.color = color;
  command.line_width = line_width;
  commands_.push_back(std::move(command));
}

void GraphicsContext::fill_with_gradient(const Path& path, const Gradient& gradient,
                                         double angle_degrees) {
  DrawCommand command;
  command.kind = DrawCommand::Kind::kGradientFill;
  command.path = path;
  command.gradient = gradient;
  command.angle = angle_degrees;
  commands_.push_back(std::move(command));
}

}  // namespace macsim::appkit

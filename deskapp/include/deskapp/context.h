// The application context: everything generated from the configuration at
// build time that the app needs before it starts.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deskapp/assets.h"
#include "deskapp/window.h"

namespace deskapp {

struct PackageInfo {
  std::string product_name;
  std::string version;
  std::string package_name;
  std::string identifier;  // reverse-DNS bundle identifier
};

// An encoded picture (PNG unless the mime type says otherwise).
struct Image {
  std::vector<std::uint8_t> bytes;
  std::string mime = "image/png";
  bool operator==(const Image&) const = default;
};

struct NamedIcon {
  std::string path;  // "icons/32x32.png"
  Image image;
};

// Matches a window label against a grant pattern: "*" stands for any run of
// characters (so "*" matches every label and "curtain-shield-*" every shield).
bool label_matches(std::string_view pattern, std::string_view label);

// Which windows may call which built-in command. Keys are "plugin:" + plugin
// name + "|" + command ("plugin:event|listen"); values the label patterns
// allowed. A command that is not in the table is refused everywhere. The
// app's own commands (those of the invoke handler) are not subject to grants.
class Grants {
 public:
  Grants& allow(std::string command_key, std::string pattern);
  bool allows(std::string_view command_key, std::string_view label) const;
  const std::map<std::string, std::vector<std::string>, std::less<>>& table() const {
    return table_;
  }

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> table_;
};

struct Context {
  PackageInfo package;
  std::vector<WindowConfig> windows;  // declared windows, opened when the app starts
  std::vector<NamedIcon> icons;
  std::optional<Image> default_window_icon;
  AssetTable assets;
  std::optional<std::string> csp;  // none: served pages carry no policy
  Grants grants;
  std::optional<std::string> dev_url;  // load pages from a development server instead
};

}  // namespace deskapp

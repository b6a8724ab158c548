// hushcurtain_context_gen: turns the configuration folder (config/) into the
// C++ routine that builds the application context: package identity, the
// declared windows, the icons, the security settings and the grants. The
// embedded web assets are a separate table (deskapp's asset tool) that the
// routine takes by function name.
//
//   hushcurtain_context_gen <config-dir> <out.cpp> <namespace::function>
//                           <assets-header> <namespace::assets-function> [--dev-server]
//
// Any unknown key, window property or permission fails the build, so that a
// typo never ships as a silently missing setting.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "permissions.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Failure {
  std::string message;
};

[[noreturn]] void fail(const std::string& message) {
  throw Failure{message};
}

json read_json(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  json value = json::parse(in, nullptr, false);
  if (value.is_discarded()) fail(path.string() + " is not valid JSON");
  if (!value.is_object()) fail(path.string() + " must hold a JSON object");
  return value;
}

void only_keys(const json& object, std::initializer_list<const char*> allowed,
               const std::string& where) {
  for (const auto& item : object.items()) {
    const std::string& key = item.key();
    if (std::find_if(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }) ==
        allowed.end()) {
      fail(where + ": unknown key \"" + key + "\"");
    }
  }
}

std::string string_at(const json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) fail(where + ": \"" + key + "\" must be a string");
  return it->get<std::string>();
}

// A C++ string literal of any bytes.
std::string literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    }
  }
  return out + "\"";
}

std::string number(const json& value, const std::string& where) {
  if (!value.is_number()) fail(where + " must be a number");
  std::ostringstream out;
  out << value.get<double>();
  return out.str();
}

std::string boolean(const json& value, const std::string& where) {
  if (!value.is_boolean()) fail(where + " must be true or false");
  return value.get<bool>() ? "true" : "false";
}

// ---- windows -----------------------------------------------------------------

// Config key -> WindowConfig member, for the plain boolean properties.
const std::map<std::string, std::string>& boolean_properties() {
  static const std::map<std::string, std::string> kProperties = {
      {"center", "center"},
      {"resizable", "resizable"},
      {"maximizable", "maximizable"},
      {"minimizable", "minimizable"},
      {"closable", "closable"},
      {"transparent", "transparent"},
      {"decorations", "decorations"},
      {"shadow", "shadow"},
      {"alwaysOnTop", "always_on_top"},
      {"alwaysOnBottom", "always_on_bottom"},
      {"focus", "focused"},
      {"visible", "visible"},
      {"contentProtected", "content_protected"},
      {"skipTaskbar", "skip_taskbar"},
      {"visibleOnAllWorkspaces", "visible_on_all_workspaces"},
      {"fullscreen", "fullscreen"},
      {"maximized", "maximized"},
      {"dragDropEnabled", "drag_drop"},
      {"hiddenTitle", "hidden_title"},
      {"create", "create_at_start"},
  };
  return kProperties;
}

std::string size_pair(const json& window, const char* w, const char* h, const std::string& where) {
  const bool has_w = window.contains(w);
  const bool has_h = window.contains(h);
  if (has_w != has_h) fail(where + ": \"" + w + "\" and \"" + h + "\" go together");
  if (!has_w) return "";
  return "deskapp::logical_size(" + number(window.at(w), where + "." + w) + ", " +
         number(window.at(h), where + "." + h) + ")";
}

void emit_window(std::ostream& out, const json& window, const std::string& where) {
  if (!window.is_object()) fail(where + " must be an object");
  std::set<std::string> known = {"label",
                                 "url",
                                 "title",
                                 "width",
                                 "height",
                                 "minWidth",
                                 "minHeight",
                                 "maxWidth",
                                 "maxHeight",
                                 "x",
                                 "y",
                                 "titleBarStyle",
                                 "trafficLightPosition"};
  for (const auto& [key, member] : boolean_properties()) known.insert(key);
  for (const auto& [key, value] : window.items()) {
    (void)value;
    if (!known.count(key)) fail(where + ": unknown window property \"" + key + "\"");
  }

  out << "  {\n    deskapp::WindowConfig window;\n";
  out << "    window.label = " << literal(string_at(window, "label", where)) << ";\n";
  if (window.contains("url")) {
    out << "    window.url = deskapp::WebviewUrl::app(" << literal(string_at(window, "url", where))
        << ");\n";
  }
  if (window.contains("title")) {
    out << "    window.title = " << literal(string_at(window, "title", where)) << ";\n";
  }
  if (auto size = size_pair(window, "width", "height", where); !size.empty()) {
    out << "    window.inner_size = " << size << ";\n";
  }
  if (auto size = size_pair(window, "minWidth", "minHeight", where); !size.empty()) {
    out << "    window.min_inner_size = " << size << ";\n";
  }
  if (auto size = size_pair(window, "maxWidth", "maxHeight", where); !size.empty()) {
    out << "    window.max_inner_size = " << size << ";\n";
  }
  if (window.contains("x") != window.contains("y")) fail(where + ": \"x\" and \"y\" go together");
  if (window.contains("x")) {
    out << "    window.position = deskapp::logical_position(" << number(window["x"], where + ".x")
        << ", " << number(window["y"], where + ".y") << ");\n";
  }
  for (const auto& [key, member] : boolean_properties()) {
    if (window.contains(key)) {
      out << "    window." << member << " = " << boolean(window[key], where + "." + key) << ";\n";
    }
  }
  if (window.contains("titleBarStyle")) {
    const std::string style = string_at(window, "titleBarStyle", where);
    static const std::map<std::string, std::string> kStyles = {
        {"Visible", "kVisible"}, {"Transparent", "kTransparent"}, {"Overlay", "kOverlay"}};
    auto it = kStyles.find(style);
    if (it == kStyles.end()) fail(where + ": unknown titleBarStyle \"" + style + "\"");
    out << "    window.title_bar_style = deskapp::TitleBarStyle::" << it->second << ";\n";
  }
  if (window.contains("trafficLightPosition")) {
    const json& p = window["trafficLightPosition"];
    if (!p.is_object()) fail(where + ".trafficLightPosition must be an object");
    only_keys(p, {"x", "y"}, where + ".trafficLightPosition");
    out << "    window.traffic_light_position = deskapp::logical_position("
        << number(p.value("x", json()), where + ".trafficLightPosition.x") << ", "
        << number(p.value("y", json()), where + ".trafficLightPosition.y") << ");\n";
  }
  out << "    context.windows.push_back(std::move(window));\n  }\n";
}

// ---- icons -------------------------------------------------------------------

std::string mime_of(const std::string& path) {
  const std::string ext = fs::path(path).extension().string();
  if (ext == ".png") return "image/png";
  if (ext == ".icns") return "image/icns";
  if (ext == ".ico") return "image/x-icon";
  fail("icon " + path + ": unknown picture type (use .png, .icns or .ico)");
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read icon " + path.string());
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

void emit_byte_array(std::ostream& out, const std::string& name, const std::string& bytes) {
  out << "const std::uint8_t " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 20 == 0) out << "\n   ";
    out << ' ' << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
  }
  out << "\n};\n\n";
}

// ---- grants ------------------------------------------------------------------

// Command key -> label patterns, from every capability file.
std::map<std::string, std::set<std::string>> read_grants(const fs::path& folder) {
  std::map<std::string, std::set<std::string>> grants;
  if (!fs::is_directory(folder)) return grants;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::set<std::string> identifiers;
  for (const auto& file : files) {
    const std::string where = "capability " + file.filename().string();
    json capability = read_json(file);
    only_keys(capability,
              {"$schema", "identifier", "description", "windows", "webviews", "permissions"},
              where);
    const std::string id = string_at(capability, "identifier", where);
    if (!identifiers.insert(id).second) fail(where + ": identifier \"" + id + "\" used twice");

    std::set<std::string> patterns;
    for (const char* key : {"windows", "webviews"}) {
      if (!capability.contains(key)) continue;
      if (!capability[key].is_array()) fail(where + ": \"" + key + "\" must be a list");
      for (const auto& p : capability[key]) {
        if (!p.is_string() || p.get<std::string>().empty()) {
          fail(where + ": \"" + key + "\" holds a pattern that is not a text");
        }
        patterns.insert(p.get<std::string>());
      }
    }
    if (patterns.empty()) fail(where + ": names no window or web view");
    if (!capability.contains("permissions") || !capability["permissions"].is_array()) {
      fail(where + ": \"permissions\" must be a list");
    }
    for (const auto& permission : capability["permissions"]) {
      if (!permission.is_string()) fail(where + ": a permission must be a text");
      std::set<std::string> commands;
      if (!hushcurtain_context_gen::resolve_permission(permission.get<std::string>(), commands)) {
        fail(where + ": unknown permission \"" + permission.get<std::string>() + "\"");
      }
      for (const auto& command : commands) grants[command].insert(patterns.begin(), patterns.end());
    }
  }
  return grants;
}

// ---- the routine -------------------------------------------------------------

std::pair<std::string, std::string> split_function(const std::string& qualified) {
  const auto at = qualified.rfind("::");
  if (at == std::string::npos) return {"", qualified};
  return {qualified.substr(0, at), qualified.substr(at + 2)};
}

std::string generate(const fs::path& config_dir, const std::string& function,
                     const std::string& assets_header, const std::string& assets_function,
                     bool dev_server) {
  const json app = read_json(config_dir / "app.json");
  only_keys(
      app,
      {"$schema", "productName", "version", "packageName", "identifier", "build", "app", "bundle"},
      "app.json");
  const json build = app.value("build", json::object());
  only_keys(build, {"frontendDist", "devUrl"}, "app.json build");
  const json app_section = app.value("app", json::object());
  only_keys(app_section, {"windows", "security"}, "app.json app");
  const json security = app_section.value("security", json::object());
  only_keys(security, {"csp"}, "app.json app.security");
  const json bundle = app.value("bundle", json::object());
  only_keys(bundle, {"icon"}, "app.json bundle");

  std::ostringstream out;
  out << "// Generated by hushcurtain_context_gen from " << config_dir.filename().string()
      << "/; do not edit.\n"
      << "#include <cstdint>\n#include <optional>\n#include <string>\n#include <utility>\n\n"
      << "#include \"deskapp/context.h\"\n#include " << literal(assets_header) << "\n\n"
      << "namespace {\n\n";

  std::vector<std::string> icon_paths;
  if (bundle.contains("icon")) {
    if (!bundle["icon"].is_array()) fail("app.json bundle.icon must be a list");
    for (const auto& icon : bundle["icon"]) {
      if (!icon.is_string()) fail("app.json bundle.icon holds a path that is not a text");
      icon_paths.push_back(icon.get<std::string>());
    }
  }
  for (std::size_t i = 0; i < icon_paths.size(); ++i) {
    emit_byte_array(out, "kIcon" + std::to_string(i), read_bytes(config_dir / icon_paths[i]));
  }
  out << "}  // namespace\n\n";

  const auto [ns, name] = split_function(function);
  if (!ns.empty()) out << "namespace " << ns << " {\n\n";
  const auto [assets_ns, assets_name] = split_function(assets_function);
  out << "deskapp::Context " << name << "() {\n  deskapp::Context context;\n";
  out << "  context.package.product_name = " << literal(string_at(app, "productName", "app.json"))
      << ";\n";
  out << "  context.package.version = " << literal(string_at(app, "version", "app.json")) << ";\n";
  out << "  context.package.package_name = " << literal(string_at(app, "packageName", "app.json"))
      << ";\n";
  out << "  context.package.identifier = " << literal(string_at(app, "identifier", "app.json"))
      << ";\n";

  const json windows = app_section.value("windows", json::array());
  if (!windows.is_array()) fail("app.json app.windows must be a list");
  for (std::size_t i = 0; i < windows.size(); ++i) {
    emit_window(out, windows[i], "app.json window " + std::to_string(i));
  }

  std::optional<std::size_t> first_png;
  for (std::size_t i = 0; i < icon_paths.size(); ++i) {
    const std::string mime = mime_of(icon_paths[i]);
    if (!first_png && mime == "image/png") first_png = i;
    out << "  context.icons.push_back({" << literal(icon_paths[i]) << ", deskapp::Image{{kIcon" << i
        << ", kIcon" << i << " + sizeof(kIcon" << i << ")}, " << literal(mime) << "}});\n";
  }
  if (first_png) {
    out << "  context.default_window_icon = context.icons[" << *first_png << "].image;\n";
  }

  out << "  context.assets = " << (assets_ns.empty() ? "" : assets_ns + "::") << assets_name
      << "();\n";
  const json csp = security.value("csp", json());
  if (csp.is_string()) {
    out << "  context.csp = " << literal(csp.get<std::string>()) << ";\n";
  } else if (!csp.is_null()) {
    fail("app.json app.security.csp must be a text or null");
  }
  if (dev_server) {
    out << "  context.dev_url = " << literal(string_at(build, "devUrl", "app.json build")) << ";\n";
  }

  for (const auto& [command, patterns] : read_grants(config_dir / "capabilities")) {
    for (const auto& pattern : patterns) {
      out << "  context.grants.allow(" << literal(command) << ", " << literal(pattern) << ");\n";
    }
  }
  out << "  return context;\n}\n";
  if (!ns.empty()) out << "\n}  // namespace " << ns << "\n";
  return out.str();
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) fail("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && !(argc == 7 && std::string(argv[6]) == "--dev-server")) {
    std::cerr << "usage: hushcurtain_context_gen <config-dir> <out.cpp> <namespace::function> "
                 "<assets-header> <namespace::assets-function> [--dev-server]\n";
    return 2;
  }
  try {
    const std::string text = generate(argv[1], argv[3], argv[4], argv[5], argc == 7);
    write_file(argv[2], text);
  } catch (const Failure& failure) {
    std::cerr << "hushcurtain_context_gen: " << failure.message << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "hushcurtain_context_gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

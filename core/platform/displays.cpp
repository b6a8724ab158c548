#include "core/platform/displays.h"

#include <mutex>
#include <set>

#include "core/native/displays.h"
#include "core/native/utf8.h"
#include "core/util/unicode.h"

namespace curtain_core::platform {

namespace json = util::json;

util::json::ReadResult read_json(const json::Value& v, RawMacosDisplay& raw) {
  models::PhysicalDisplay& out = raw.display;
  return json::RecordReader("RawMacosDisplay")
      .objects_only()
      .field("display_id", out.display_id, json::kRequired)
      .field("hardware_id", out.hardware_id, json::kRequired)
      .field("name", out.name, json::kRequired)
      .field("x", out.x, json::kRequired)
      .field("y", out.y, json::kRequired)
      .field("width", out.width, json::kRequired)
      .field("height", out.height, json::kRequired)
      .field("scale_factor", out.scale_factor, json::kRequired)
      .field("is_builtin", out.is_builtin, json::kRequired)
      .field("is_primary", out.is_primary, json::kRequired)
      .read(v);
}

util::Result<std::vector<RawMacosDisplay>, std::string> parse_native_displays(
    std::string_view json_text) {
  return json::read_text<std::vector<RawMacosDisplay>>(json_text);
}

models::PhysicalDisplay to_physical_display(const RawMacosDisplay& raw) {
  return raw.display;
}

std::vector<models::PhysicalDisplay> displays_from_monitors(
    const std::vector<deskapp::Monitor>& monitors) {
  std::vector<models::PhysicalDisplay> out;
  out.reserve(monitors.size());
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const deskapp::Monitor& m = monitors[i];
    // Also catches a scale that is not a number.
    const double scale = m.scale_factor >= 1 ? m.scale_factor : 1.0;
    const std::string name = m.name && !m.name->empty()
                                 ? *m.name
                                 : std::string("Display ").append(std::to_string(i + 1));
    models::PhysicalDisplay d;
    d.display_id = static_cast<std::uint32_t>(i);
    d.name = name;
    d.hardware_id = std::string("MON-")
                        .append(name)
                        .append("-")
                        .append(std::to_string(m.size.width))
                        .append("x")
                        .append(std::to_string(m.size.height));
    d.x = m.position.x / scale;
    d.y = m.position.y / scale;
    d.width = m.size.width / scale;
    d.height = m.size.height / scale;
    d.scale_factor = scale;
    d.is_builtin = i == 0;
    d.is_primary = i == 0;
    out.push_back(std::move(d));
  }
  return out;
}

void make_hardware_ids_unique(std::vector<models::PhysicalDisplay>& displays) {
  std::set<std::string> original;
  for (const auto& d : displays) original.insert(d.hardware_id);
  std::set<std::string> taken;
  for (auto& d : displays) {
    if (taken.insert(d.hardware_id).second) continue;
    // Never take an id that another display has or already got.
    const std::string suffix = std::string("-").append(std::to_string(d.display_id));
    std::string id = d.hardware_id + suffix;
    while (taken.count(id) != 0 || original.count(id) != 0) id += suffix;
    taken.insert(id);
    d.hardware_id = std::move(id);
  }
}

namespace {

std::optional<std::vector<models::PhysicalDisplay>> parsed_displays(std::string text) {
  if (!util::is_valid_utf8(text)) text = curtain_native::valid_utf8(text);
  auto parsed = parse_native_displays(text);
  if (!parsed.ok() || parsed.value().empty()) return std::nullopt;
  std::vector<models::PhysicalDisplay> out;
  out.reserve(parsed.value().size());
  for (const auto& r : parsed.value()) out.push_back(to_physical_display(r));
  return out;
}

std::vector<models::PhysicalDisplay> monitor_displays(const deskapp::App& app) {
  auto monitors = app.available_monitors();
  if (!monitors.ok()) return {};
  return displays_from_monitors(monitors.value());
}

// The native list is read for every snapshot but changes only when the
// displays do: the records of the last text are kept and reused while the
// text stays the same.
class NativeDisplayCache {
 public:
  std::optional<std::vector<models::PhysicalDisplay>> read(std::string text) {
    std::lock_guard lock(mutex_);
    if (!valid_ || text != text_) {
      displays_ = parsed_displays(text);
      if (displays_) make_hardware_ids_unique(*displays_);
      text_ = std::move(text);
      valid_ = true;
    }
    return displays_;
  }

 private:
  std::mutex mutex_;
  bool valid_ = false;
  std::string text_;
  std::optional<std::vector<models::PhysicalDisplay>> displays_;
};

NativeDisplayCache& native_display_cache() {
  static NativeDisplayCache cache;
  return cache;
}

}  // namespace

std::vector<models::PhysicalDisplay> displays_from_native_answer(
    const deskapp::App& app, std::optional<std::string> native_json) {
  if (native_json) {
    if (auto native = native_display_cache().read(std::move(*native_json))) return *native;
  }
  std::vector<models::PhysicalDisplay> out = monitor_displays(app);
  make_hardware_ids_unique(out);
  return out;
}

std::vector<models::PhysicalDisplay> get_connected_displays(const deskapp::App& app) {
  std::optional<std::string> text;
  if (char* raw = hush_macos_get_displays_json()) {
    text.emplace(raw);
    hush_macos_free_cstr(raw);
  }
  return displays_from_native_answer(app, std::move(text));
}

}  // namespace curtain_core::platform

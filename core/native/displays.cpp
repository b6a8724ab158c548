#include "core/native/displays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "core/native/utf8.h"
#include "core/util/json_stream.h"
#include "macsim/displays.h"

namespace curtain_native {
namespace {

namespace md = macsim::displays;
namespace json = curtain_core::util::json;

constexpr std::uint32_t kMaxDisplays = 32;

std::map<std::uint32_t, std::string> screen_names() {
  std::map<std::uint32_t, std::string> names;
  for (const md::Screen& screen : md::screens()) {
    if (screen.screen_number && screen.localized_name && !screen.localized_name->empty()) {
      names[*screen.screen_number] = *screen.localized_name;
    }
  }
  return names;
}

std::string hardware_id(std::uint32_t id) {
  auto uuid = md::create_uuid_string(id);
  if (uuid && !uuid->empty()) return *uuid;
  char buf[64];
  std::snprintf(buf, sizeof(buf), "CG-%u-%u-%u-%d", md::vendor_number(id), md::model_number(id),
                md::serial_number(id), md::is_builtin(id) ? 1 : 0);
  return buf;
}

std::string display_name(std::uint32_t id, const std::map<std::uint32_t, std::string>& names) {
  auto it = names.find(id);
  if (it != names.end()) return it->second;
  if (md::is_builtin(id)) return "Built-in Retina Display";
  char buf[64];
  std::snprintf(buf, sizeof(buf), "External Display (%X:%X)", md::vendor_number(id),
                md::model_number(id));
  return buf;
}

double scale_factor(std::size_t pixels_wide, double width) {
  if (!(width > 0)) return 1;
  return std::max(static_cast<double>(pixels_wide) / width, 1.0);
}

std::string displays_json() {
  std::uint32_t ids[kMaxDisplays];
  std::uint32_t count = 0;
  if (md::get_online_display_list(kMaxDisplays, ids, &count) != 0) return "[]";
  count = std::min(count, kMaxDisplays);
  const auto names = screen_names();
  // Written straight into text (the bytes a dumped value would give): this
  // answer is asked for with every snapshot.
  std::string text;
  json::TextStream out(text);
  out.begin_array();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t id = ids[i];
    if (md::mirrors_display(id) != 0) continue;
    const macsim::Rect b = md::bounds(id);
    // The serialiser refuses numbers that are not finite; so does this one.
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.width) ||
        !std::isfinite(b.height)) {
      return "[]";
    }
    json::ObjectStream(out)
        .field("display_id", id)
        .field("hardware_id", hardware_id(id))
        .field("name", display_name(id, names))
        .field("x", b.x)
        .field("y", b.y)
        .field("width", b.width)
        .field("height", b.height)
        .field("scale_factor", scale_factor(md::pixels_wide(id), b.width))
        .field("is_builtin", md::is_builtin(id))
        .field("is_primary", md::is_main(id));
  }
  out.end_array();
  return text;
}

}  // namespace
}  // namespace curtain_native

extern "C" char* hush_macos_get_displays_json(void) {
  return curtain_native::heap_text(curtain_native::displays_json());
}

extern "C" void hush_macos_free_cstr(char* text) {
  std::free(text);
}

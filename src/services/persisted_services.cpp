#include "src/services/persisted_services.h"

#include <charconv>
#include <cstdio>

#include "core/models/disk.h"
#include "core/models/private_file.h"
#include "core/util/file_io.h"

namespace hushcurtain_apex_lib::apex_services {

namespace fs = std::filesystem;
namespace util = curtain_core::util;

namespace {

// Member names must be the decimal text of an unsigned 32-bit number.
std::optional<std::uint32_t> parse_window_id(const std::string& name) {
  if (name.empty() || name.size() > 10) return std::nullopt;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (ec != std::errc() || end != name.data() + name.size() || value > 0xFFFFFFFFull) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

json::ReadResult read_themes(const json::Value& v, PerWindowThemes& out) {
  if (!v.is_object()) return util::Err{json::invalid_type(v, "a map")};
  PerWindowThemes themes;
  for (const auto& [name, value] : v.as_object()) {
    auto id = parse_window_id(name);
    if (!id) {
      return util::Err{"invalid window id `" + name + "`, expected a decimal u32"};
    }
    if (themes.contains(*id)) return util::Err{"duplicate window id `" + name + "`"};
    std::string theme;
    if (auto r = json::Reader<std::string>::read(value, theme); !r) return r;
    themes.emplace(*id, std::move(theme));
  }
  out = std::move(themes);
  return {};
}

}  // namespace

json::Out per_window_themes_json(const PerWindowThemes& themes) {
  json::Out out = json::Out::object();
  for (const auto& [id, theme] : themes) out[std::to_string(id)] = theme;
  return out;
}

fs::path PersistedApexServices::file_path() {
  return curtain_core::models::curtain_data_dir() / kServicesFileName;
}

json::ReadResult read_json(const json::Value& v, PersistedApexServices& out) {
  return json::RecordReader("PersistedApexServices")
      .field("windowSettings", out.window_settings)
      .field("autoAppRules", out.auto_app_rules)
      .field_with(
          "perWindowThemes",
          [&out](const json::Value& value) { return read_themes(value, out.per_window_themes); })
      .field("bluetooth", out.bluetooth)
      .read(v);
}

void write_json(json::Stream& out, const PersistedApexServices& p) {
  json::ObjectStream(out)
      .field("windowSettings", p.window_settings)
      .field("autoAppRules", p.auto_app_rules)
      .field("perWindowThemes", per_window_themes_json(p.per_window_themes))
      .field("bluetooth", p.bluetooth);
}

LoadedServices load_services_file(const fs::path& path) {
  LoadedServices loaded;
  auto text = util::read_file(path, kMaxServicesFileBytes);
  if (!text && !text.error().too_large()) {
    if (!text.error().not_found()) {
      loaded.save_blocked = "the services file could not be read and was left as it is (" +
                            text.error().message + ")";
    }
    return loaded;
  }
  // An oversized file is not even parsed.
  auto parsed =
      text ? json::read_text<PersistedApexServices>(text.value())
           : util::Result<PersistedApexServices, std::string>(util::Err{text.error().message});
  if (parsed) {
    loaded.record = std::move(parsed).value();
    return loaded;
  }
  if (auto moved = curtain_core::models::disk::keep_aside(path); !moved) {
    loaded.save_blocked =
        "the services file could not be parsed nor moved aside (" + moved.error().message + ")";
  } else {
    std::fprintf(stderr, "apex services: %s did not read (%s); kept as %s\n", path.c_str(),
                 parsed.error().c_str(), moved.value().c_str());
  }
  return loaded;
}

void ServicesFileWriter::write(std::uint64_t generation, const PersistedApexServices& record) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (generation <= written_generation_) return;
  written_generation_ = generation;
  if (save_blocked_) {
    std::fprintf(stderr, "apex services: not saved: %s\n", save_blocked_->c_str());
    return;
  }
  const std::string text = json::to_text(record, json::Style::kIndented);
  // A file the next start would not read must not replace a good one.
  if (text.size() > kMaxServicesFileBytes) {
    std::fprintf(stderr, "apex services: not saved: larger than %zu bytes\n",
                 kMaxServicesFileBytes);
    return;
  }
  auto written = curtain_core::private_file::write(path_, text);
  if (!written) {
    std::fprintf(stderr, "apex services: not saved: %s\n", written.error().message.c_str());
  }
}

}  // namespace hushcurtain_apex_lib::apex_services

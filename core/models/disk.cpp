#include "core/models/disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "core/models/private_file.h"
#include "core/models/secrets.h"
#include "core/util/env.h"
#include "core/util/file_io.h"
#include "core/util/unicode.h"

namespace curtain_core::models::disk {

namespace fs = std::filesystem;
namespace json = util::json;

namespace {

std::optional<std::string> usable_var(const char* name) {
  auto v = util::env().get_var(name);
  // An empty value would put the folder into the working directory.
  if (!v || v->empty() || !util::is_valid_utf8(*v)) return std::nullopt;
  return v;
}

Text save_failed(const std::string& reason) {
  return Text("backend:settings.saveFailed").with("reason", reason);
}

}  // namespace

fs::path curtain_data_dir() {
  fs::path base;
  if (auto home = usable_var("HOME")) {
    base = *home;
  } else if (auto profile = usable_var("USERPROFILE")) {
    base = *profile;
  } else {
    base = util::env().temp_dir();
  }
  fs::path dir = base / kDataFolderName;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!ec) {
    // Tighten only a folder of our own; someone else's is refused by the
    // writer and the loaders instead.
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == util::env().effective_uid()) {
      ::chmod(dir.c_str(), 0700);
    }
  }
  return dir;
}

fs::path unreadable_path(const fs::path& path, unsigned copy) {
  fs::path aside = path;
  aside.replace_extension(copy <= 1 ? std::string("unreadable.json")
                                    : "unreadable-" + std::to_string(copy) + ".json");
  return aside;
}

namespace {
// A kept copy may hold password hashes: owner-only, like every file we
// write. Done before the move, so the copy never shows under its kept name
// with wider bits. A symbolic link is left as it is (its target is not ours
// to change); failing here does not stop the move, which matters more.
void make_private(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) (void)::fchmod(fd, 0600);
  ::close(fd);
}
}  // namespace

util::Result<fs::path, util::IoError> keep_aside(const fs::path& path) {
  // Enough for years of broken files; past that the file stays in place.
  constexpr unsigned kMaxCopies = 1000;
  make_private(path);
  for (unsigned copy = 1; copy <= kMaxCopies; ++copy) {
    const fs::path aside = unreadable_path(path, copy);
    auto moved = util::rename_file_no_replace(path, aside);
    if (moved) return aside;
    if (moved.error().code != std::errc::file_exists) return util::Err{std::move(moved).error()};
  }
  return util::Err{util::IoError{std::make_error_code(std::errc::file_exists),
                                 "cannot keep " + path.string() + " aside: " +
                                     std::to_string(kMaxCopies) + " copies are kept already"}};
}

PersistedDiskData PersistedDiskData::default_for_file(
    std::string file_name, const settings::ExtensionMap& default_extensions) {
  PersistedDiskData d;
  d.settings.unlock.has_pin_set = false;
  d.settings.extensions = default_extensions;
  d.pin_hash.clear();
  d.emergency_recovery_code = secrets::generate_recovery_code();
  d.password_optional = true;
  d.file_name = std::move(file_name);
  return d;
}

namespace {
fs::path config_path(const std::string& file_name) {
  return curtain_data_dir() / (file_name.empty() ? std::string(kDefaultConfigFileName) : file_name);
}
}  // namespace

fs::path PersistedDiskData::path() const {
  return config_path(file_name);
}

PersistedDiskData PersistedDiskData::load(std::string file_name,
                                          const settings::ExtensionMap& default_extensions) {
  auto first_run = [&]() { return default_for_file(file_name, default_extensions); };
  auto in_memory_only = [&](std::string why) {
    auto d = first_run();
    d.save_blocked = std::move(why);
    return d;
  };

  const fs::path path = config_path(file_name);
  if (auto ok = private_file::check_private_folder(path.parent_path()); !ok) {
    return in_memory_only(ok.error().message);
  }

  auto text = util::read_file(path, kMaxConfigBytes);
  if (!text && !text.error().too_large()) {
    if (text.error().not_found()) {
      auto d = first_run();
      (void)d.save();  // a failure shows again at the next save
      return d;
    }
    return in_memory_only("the config file could not be read and was left as it is (" +
                          text.error().message + ")");
  }

  // An oversized file is not even parsed.
  auto parsed = text
                    ? json::read_text<PersistedDiskData>(text.value())
                    : util::Result<PersistedDiskData, std::string>(util::Err{text.error().message});
  if (!parsed) {
    // Keep the unreadable file (it may hold the only copy of a password
    // hash) before the first-run record takes its name.
    if (auto moved = keep_aside(path); !moved) {
      return in_memory_only("the config file could not be parsed nor moved aside (" +
                            moved.error().message + ")");
    }
    auto d = first_run();
    (void)d.save();
    return d;
  }

  PersistedDiskData d = std::move(parsed).value();
  d.file_name = std::move(file_name);
  if (!d.password_optional && d.pin_hash == secrets::hash_secret(secrets::kLegacyDefaultPassword)) {
    d.pin_hash.clear();
    d.settings.unlock.has_pin_set = false;
  }
  d.password_optional = true;
  for (const auto& [key, value] : default_extensions) d.settings.extensions.try_emplace(key, value);
  return d;
}

Result<void> PersistedDiskData::save() const {
  if (save_blocked) return util::Err{save_failed(*save_blocked)};
  const std::string text = json::to_text(*this, json::Style::kIndented);
  // A file the next start would refuse must not replace a good one.
  if (text.size() > kMaxConfigBytes) {
    return util::Err{
        save_failed("the settings are larger than " + std::to_string(kMaxConfigBytes) + " bytes")};
  }
  auto written = private_file::write(path(), text);
  if (!written) return util::Err{save_failed(written.error().message)};
  return {};
}

json::ReadResult read_json(const json::Value& v, PersistedDiskData& out) {
  return json::RecordReader("PersistedDiskData")
      .field("settings", out.settings, json::kRequired)
      .field("pinHash", out.pin_hash, json::kRequired)
      .field("emergencyRecoveryCode", out.emergency_recovery_code, json::kRequired)
      .field("passwordOptional", out.password_optional)
      .read(v);
}

void write_json(json::Stream& out, const PersistedDiskData& d) {
  json::ObjectStream(out)
      .field("settings", d.settings)
      .field("pinHash", d.pin_hash)
      .field("emergencyRecoveryCode", d.emergency_recovery_code)
      .field("passwordOptional", d.password_optional);
}

}  // namespace curtain_core::models::disk

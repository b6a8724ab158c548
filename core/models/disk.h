// The data folder and the config file: settings, password hash, recovery
// code and the migration marker.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "core/models/settings.h"
#include "core/models/text.h"
#include "core/util/io_error.h"
#include "core/util/json.h"
#include "core/util/result.h"

namespace curtain_core::models::disk {

inline constexpr const char* kDataFolderName = ".hushcurtain";
inline constexpr const char* kDefaultConfigFileName = "config.json";

// The per-user data folder ".hushcurtain" in HOME (else USERPROFILE, else
// the temporary folder), created when missing and made owner-only (0700)
// when it belongs to this user. Always returns the path; a folder that
// cannot be made private is refused later by the writer and the loaders.
std::filesystem::path curtain_data_dir();

// Far above any real config (photos included): a larger file is refused
// as unparseable, and a larger record is never written.
inline constexpr std::size_t kMaxConfigBytes = 32 * 1024 * 1024;

// The name under which an unreadable file is kept aside: its extension
// replaced by "unreadable.json" ("config.json" -> "config.unreadable.json"),
// and from the second copy on a counter before it
// ("config.unreadable-2.json").
std::filesystem::path unreadable_path(const std::filesystem::path& path, unsigned copy = 1);

// Moves an unreadable file aside under the first unreadable_path that is
// free, never replacing an earlier copy (it may hold the only password
// hash), and makes it owner-only (0600). Shared by every file of the data
// folder that is kept when it does not read. Returns where it went.
util::Result<std::filesystem::path, util::IoError> keep_aside(const std::filesystem::path& path);

struct PersistedDiskData {
  settings::CurtainSettings settings;
  std::string pin_hash;  // empty: no password
  std::string emergency_recovery_code;
  bool password_optional = false;  // migration marker; true after every load

  // Not part of the JSON: the file name in the data folder (empty means
  // "config.json"), and why saving must not replace the file (set when
  // the existing file could not be read and was left where it is).
  std::string file_name;
  std::optional<std::string> save_blocked;

  // The first-run record: default settings without a password, the given
  // extension defaults, a new recovery code.
  static PersistedDiskData default_for_file(std::string file_name,
                                            const settings::ExtensionMap& default_extensions);

  // Loads the config file, migrating old files and adding missing extension
  // defaults. Never fails: a missing file gives a saved first-run record; an
  // unparseable one is moved aside first; a file that exists but cannot be
  // read is left untouched and the first-run record stays in memory only.
  static PersistedDiskData load(std::string file_name,
                                const settings::ExtensionMap& default_extensions);

  // Writes the record indented by two spaces through the private writer.
  // Fails with "backend:settings.saveFailed" and its `reason`.
  Result<void> save() const;

  std::filesystem::path path() const;

  friend bool operator==(const PersistedDiskData&, const PersistedDiskData&) = default;
};

util::json::ReadResult read_json(const util::json::Value& v, PersistedDiskData& out);
void write_json(util::json::Stream& out, const PersistedDiskData& d);

}  // namespace curtain_core::models::disk

namespace curtain_core::models {
using disk::curtain_data_dir;
using disk::PersistedDiskData;
}  // namespace curtain_core::models

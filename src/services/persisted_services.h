// The saved part of the edition services: "apex-services-v2.json" in the
// data folder, and its writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/util/json.h"
#include "src/bluetooth/records.h"
#include "src/services/window_lock_records.h"

namespace hushcurtain_apex_lib::apex_services {

inline constexpr const char* kServicesFileName = "apex-services-v2.json";

// Far above any real rule list: a larger file is kept aside unread, and a
// larger record is never written.
inline constexpr std::size_t kMaxServicesFileBytes = 16 * 1024 * 1024;

using PerWindowThemes = std::map<std::uint32_t, std::string>;

struct PersistedApexServices {
  WindowLockGlobalSettings window_settings;
  std::vector<AutoLockAppRule> auto_app_rules;
  PerWindowThemes per_window_themes;
  bluetooth::BluetoothGuardConfig bluetooth;

  static std::filesystem::path file_path();

  friend bool operator==(const PersistedApexServices&, const PersistedApexServices&) = default;
};

// Member names are the window ids in decimal.
json::Out per_window_themes_json(const PerWindowThemes& themes);

json::ReadResult read_json(const json::Value& v, PersistedApexServices& out);
void write_json(json::Stream& out, const PersistedApexServices& p);

// What start-up found in the data folder.
struct LoadedServices {
  PersistedApexServices record;
  // Set when the file exists but could not be read nor kept aside: saving
  // would destroy it, so it is left alone and changes stay in memory.
  std::optional<std::string> save_blocked;
};

// Reads the services file. A missing file gives the defaults. A file that
// does not parse or is larger than kMaxServicesFileBytes is first kept
// aside, never over an earlier copy ("apex-services-v2.unreadable.json",
// then "-2", "-3", ...): it may hold the only copy of rules and their
// password hashes.
LoadedServices load_services_file(const std::filesystem::path& path);

// Writes numbered copies of the record through the private writer, so that
// writes made outside the services mutex never put an older state over a
// newer one. Thread-safe.
class ServicesFileWriter {
 public:
  ServicesFileWriter(std::filesystem::path path, std::optional<std::string> save_blocked)
      : path_(std::move(path)), save_blocked_(std::move(save_blocked)) {}

  // Writes `record` unless a copy with a higher number was written already.
  // Failures are reported on stderr and otherwise dropped: the state in
  // memory stays as it is.
  void write(std::uint64_t generation, const PersistedApexServices& record);

  const std::filesystem::path& path() const { return path_; }

 private:
  std::mutex mutex_;
  std::filesystem::path path_;
  std::optional<std::string> save_blocked_;
  std::uint64_t written_generation_ = 0;
};

}  // namespace hushcurtain_apex_lib::apex_services

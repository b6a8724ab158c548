// The away history: finished away sessions of the last 30 days, at most
// 200, newest first, kept in memory and in one file of the data folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/models/session.h"
#include "core/util/io_error.h"
#include "core/util/result.h"

namespace curtain_core::history {

inline constexpr std::uint64_t kRetentionMs = 2'592'000'000;  // 30 days
inline constexpr std::size_t kMaxSessions = 200;
// Far above 200 sessions of 150 events each: a larger file is refused as
// unparseable (kept aside), and a larger list is never written.
inline constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

// "history-" followed by the config file name.
std::string file_name_for(const std::string& config_file_name);

struct AwayHistory {
  std::vector<models::AwaySessionSummary> sessions;  // newest first
  std::filesystem::path path;
  // Set when the file exists but could not be read, or could not be moved
  // aside: saving would then destroy it, so save() refuses.
  std::optional<std::string> save_blocked;

  // Never fails. A missing file gives an empty history; a file that does not
  // parse or is larger than kMaxFileBytes is moved aside (extension
  // "unreadable.json", never replacing an earlier copy) and the history
  // starts empty. The loaded list is not pruned.
  static AwayHistory load(const std::filesystem::path& path);

  // Drops sessions whose end (else start) lies 30 days or more before
  // `now_ms` (a time after `now_ms` counts as age 0), then all beyond 200.
  void prune(std::uint64_t now_ms);

  // Puts a finished session first and prunes.
  void add(models::AwaySessionSummary session, std::uint64_t now_ms);
};

// Writes the sessions as one compact JSON array through the private writer.
util::Result<void, util::IoError> save(const std::filesystem::path& path,
                                       const std::vector<models::AwaySessionSummary>& sessions);

// Saves a copy of the history (taken under the engine lock, written after
// releasing it); refuses while the history's file must be kept.
util::Result<void, util::IoError> save(const AwayHistory& history);

}  // namespace curtain_core::history

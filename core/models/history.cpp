#include "core/models/history.h"

#include <algorithm>

#include "core/models/disk.h"
#include "core/models/private_file.h"
#include "core/util/file_io.h"
#include "core/util/json.h"

namespace curtain_core::history {

namespace json = util::json;
using models::AwaySessionSummary;

std::string file_name_for(const std::string& config_file_name) {
  return "history-" + config_file_name;
}

AwayHistory AwayHistory::load(const std::filesystem::path& path) {
  AwayHistory h;
  h.path = path;
  if (auto ok = private_file::check_private_folder(path.parent_path()); !ok) {
    // The folder is missing (nothing to lose) or not ours (nothing to trust).
    if (!ok.error().not_found()) h.save_blocked = ok.error().message;
    return h;
  }
  auto bytes = util::read_file(path, kMaxFileBytes);
  if (!bytes && !bytes.error().too_large()) {
    if (!bytes.error().not_found()) {
      h.save_blocked = "the history file could not be read and was left as it is (" +
                       bytes.error().message + ")";
    }
    return h;
  }
  auto parsed = bytes ? json::read_text<std::vector<AwaySessionSummary>>(bytes.value())
                      : util::Result<std::vector<AwaySessionSummary>, std::string>(
                            util::Err{bytes.error().message});
  if (!parsed) {
    if (auto moved = models::disk::keep_aside(path); !moved) {
      h.save_blocked =
          "the history file could not be parsed nor moved aside (" + moved.error().message + ")";
    }
    return h;
  }
  h.sessions = std::move(parsed).value();
  return h;
}

void AwayHistory::prune(std::uint64_t now_ms) {
  std::erase_if(sessions, [now_ms](const AwaySessionSummary& s) {
    std::uint64_t reference = s.ended_at_ms.value_or(s.started_at_ms);
    std::uint64_t age = reference > now_ms ? 0 : now_ms - reference;
    return age >= kRetentionMs;
  });
  if (sessions.size() > kMaxSessions) sessions.resize(kMaxSessions);
}

void AwayHistory::add(AwaySessionSummary session, std::uint64_t now_ms) {
  sessions.insert(sessions.begin(), std::move(session));
  prune(now_ms);
}

util::Result<void, util::IoError> save(const std::filesystem::path& path,
                                       const std::vector<AwaySessionSummary>& sessions) {
  const std::string text = json::to_text(sessions);
  if (text.size() > kMaxFileBytes) {
    return util::Err{util::IoError{
        std::make_error_code(std::errc::file_too_large),
        "the history was not saved: larger than " + std::to_string(kMaxFileBytes) + " bytes"}};
  }
  return private_file::write(path, text);
}

util::Result<void, util::IoError> save(const AwayHistory& history) {
  if (history.save_blocked) {
    return util::Err{util::IoError{std::make_error_code(std::errc::operation_not_permitted),
                                   "the history was not saved: " + *history.save_blocked}};
  }
  return save(history.path, history.sessions);
}

}  // namespace curtain_core::history

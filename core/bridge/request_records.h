// The JSON bodies agents send to the bridge, read strictly: exactly one
// JSON value (blanks around it allowed), an object with the record's keys
// (others skipped, none twice, every value of its type and range) or an
// array of exactly one value per field in declaration order. Why a body
// could not be read is never told to the client; each endpoint answers an
// unreadable body in its own fixed way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.h"

namespace curtain_core::bridge {

// POST /lock.
struct LockReq {
  std::optional<std::uint64_t> preview_seconds;               // absent or null: no preview
  std::optional<std::vector<std::string>> target_screen_ids;  // absent, null or empty: all
};

// POST /agent.
struct AgentReq {
  std::optional<std::string> agent_name;
  std::optional<std::string> task;
  std::optional<std::uint8_t> progress_pct;  // 0 to 255; the engine keeps at most 100
  std::optional<std::string> status;
  std::optional<std::string> log;
};

// POST /unlock.
struct PasswordUnlockReq {
  std::string password;
};

// POST /set-password.
struct SetPasswordReq {
  std::string current_password;
  std::string new_password;
};

// POST /emergency-unlock.
struct RecoveryReq {
  std::string recovery_code;
};

util::json::ReadResult read_json(const util::json::Value& v, LockReq& out);
util::json::ReadResult read_json(const util::json::Value& v, AgentReq& out);
util::json::ReadResult read_json(const util::json::Value& v, PasswordUnlockReq& out);
util::json::ReadResult read_json(const util::json::Value& v, SetPasswordReq& out);
util::json::ReadResult read_json(const util::json::Value& v, RecoveryReq& out);

// False when the body holds bytes that no JSON text may hold but that the
// parser lets through: it skips a leading byte-order mark and takes a NUL
// byte for the end of the input, so whatever follows one would be ignored.
bool free_of_stray_bytes(std::string_view body);

// The record in `body`, or nothing when the body is unreadable as it.
template <class Record>
std::optional<Record> read_request(std::string_view body) {
  if (!free_of_stray_bytes(body)) return std::nullopt;
  auto record = util::json::read_text<Record>(body);
  if (!record) return std::nullopt;
  return std::move(record).value();
}

}  // namespace curtain_core::bridge

#include "core/bridge/request_records.h"

namespace curtain_core::bridge {

namespace json = util::json;

bool free_of_stray_bytes(std::string_view body) {
  // A raw NUL is invalid anywhere in JSON (inside strings it must be
  // escaped), and a byte-order mark is not one of the blanks allowed
  // around the value.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  return body.find('\0') == std::string_view::npos && !body.starts_with(kByteOrderMark);
}

json::ReadResult read_json(const json::Value& v, LockReq& out) {
  return json::RecordReader("LockReq")
      .field("previewSeconds", out.preview_seconds, json::kOptional)
      .field("targetScreenIds", out.target_screen_ids, json::kOptional)
      .read(v);
}

json::ReadResult read_json(const json::Value& v, AgentReq& out) {
  return json::RecordReader("AgentReq")
      .field("agentName", out.agent_name, json::kOptional)
      .field("task", out.task, json::kOptional)
      .field("progressPct", out.progress_pct, json::kOptional)
      .field("status", out.status, json::kOptional)
      .field("log", out.log, json::kOptional)
      .read(v);
}

json::ReadResult read_json(const json::Value& v, PasswordUnlockReq& out) {
  return json::RecordReader("PasswordUnlockReq")
      .field("password", out.password, json::kRequired)
      .read(v);
}

json::ReadResult read_json(const json::Value& v, SetPasswordReq& out) {
  return json::RecordReader("SetPasswordReq")
      .field("currentPassword", out.current_password, json::kRequired)
      .field("newPassword", out.new_password, json::kRequired)
      .read(v);
}

json::ReadResult read_json(const json::Value& v, RecoveryReq& out) {
  return json::RecordReader("RecoveryReq")
      .field("recoveryCode", out.recovery_code, json::kRequired)
      .read(v);
}

}  // namespace curtain_core::bridge

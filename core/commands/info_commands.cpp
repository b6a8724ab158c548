// "push_demo_agent_update", "request_accessibility_permission" and
// "invoke_extension".
#include <string>
#include <utility>

#include "core/commands/commands.h"
#include "core/native/accessibility_guide.h"

namespace curtain_core::commands {

FullAppSnapshot push_demo_agent_update(const deskapp::App& app, const SharedCurtainEngine& engine,
                                       const std::string& agent_name, const std::string& task,
                                       std::optional<std::uint8_t> progress_pct,
                                       std::optional<std::string> log_line) {
  // The engine publishes the merged status itself.
  engine.update_agent_telemetry(app, agent_name, task, progress_pct, std::string("running"),
                                std::move(log_line));
  return engine.snapshot(app);
}

void request_accessibility_permission(const std::string& instructions, const std::string& manual,
                                      const std::string& detail, const std::string& repair,
                                      const std::string& close) {
  // The native side reads NUL-terminated texts: one with an inner NUL would
  // arrive cut short, so the guide is not shown at all.
  for (const std::string* text : {&instructions, &manual, &detail, &repair, &close}) {
    if (text->find('\0') != std::string::npos) return;
  }
  hush_macos_open_accessibility_guide(instructions.c_str(), manual.c_str(), detail.c_str(),
                                      repair.c_str(), close.c_str());
}

util::Result<nlohmann::json, TextOrWords> invoke_extension(const deskapp::App& app,
                                                           const SharedCurtainEngine& engine,
                                                           const RegisteredExtensionRpc& ext,
                                                           const std::string& method,
                                                           const nlohmann::json& params) {
  if (!ext.handler) {
    return util::Err{
        TextOrWords::words("Extension method `" + method + "` has no handler registered")};
  }
  return ext.handler->handle_rpc(app, engine, method, params);
}

}  // namespace curtain_core::commands

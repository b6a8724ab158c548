#include "builtin_commands.h"

#include "deskapp/page.h"
#include "json_text.h"

namespace deskapp::detail {
void BuiltinCommands::run(Invocation invocation) {
  const std::string& command = invocation.command();
  const std::string& label = invocation.window_label();
  if (!context_.grants.allows(command, label)) {
    invocation.reject(Json(not_allowed_message(command, label)));
    return;
  }
  auto event_arg = [&]() -> Result<std::string> {
    auto event = invocation.arg<std::string>("event");
    if (event.ok() && !is_valid_event_name(event.value())) {
      return detail::arg_error(command, "event", "invalid event name");
    }
    return event;
  };
  auto payload_text = [&] {
    auto it = invocation.args().find("payload");
    return it == invocation.args().end() ? std::string("null") : to_text(*it);
  };
  auto answer = [&](const Status& status) {
    if (status.ok()) {
      invocation.resolve(Json(nullptr));
    } else {
      invocation.reject(status.error());
    }
  };

  if (command == "plugin:event|listen") {
    auto event = event_arg();
    if (!event.ok()) return (void)invocation.reject(event.error());
    invocation.resolve(Json(++next_listener_id_));
  } else if (command == "plugin:event|unlisten") {
    auto event = event_arg();
    if (!event.ok()) return (void)invocation.reject(event.error());
    invocation.resolve(Json(nullptr));
  } else if (command == "plugin:event|emit") {
    auto event = event_arg();
    if (!event.ok()) return (void)invocation.reject(event.error());
    answer(emit_(nullptr, event.value(), payload_text()));
  } else if (command == "plugin:event|emit_to") {
    auto target = invocation.arg<std::string>("target");
    if (!target.ok()) return (void)invocation.reject(target.error());
    auto event = event_arg();
    if (!event.ok()) return (void)invocation.reject(event.error());
    answer(emit_(&target.value(), event.value(), payload_text()));
  } else if (command == "plugin:window|start_dragging" ||
             command == "plugin:window|internal_toggle_maximize") {
    std::shared_ptr<WindowPeer> window_peer = windows_.peer_of(label);
    if (!window_peer) return answer(make_error(ErrorCode::kNotFound, "the window is gone"));
    answer(command == "plugin:window|start_dragging" ? window_peer->start_dragging()
                                                     : window_peer->toggle_maximize());
  } else if (command == "plugin:app|version") {
    invocation.resolve(Json(context_.package.version));
  } else if (command == "plugin:app|name") {
    invocation.resolve(Json(context_.package.product_name));
  } else {
    invocation.reject(Json(unknown_command_message(command)));
  }
}

}  // namespace deskapp::detail

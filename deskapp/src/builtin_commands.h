// The commands every page may call without an app handler ("plugin:…"):
// events, window dragging and maximising, the app's name and version. Each
// is checked against the grants first.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "deskapp/context.h"
#include "deskapp/ipc.h"
#include "window_registry.h"

namespace deskapp::detail {

class BuiltinCommands {
 public:
  // Emits an event to every web view (label null) or to one.
  using Emit = std::function<Status(const std::string* label, std::string_view event,
                                    const std::string& payload_text)>;

  BuiltinCommands(const Context& context, const WindowRegistry& windows, Emit emit)
      : context_(context), windows_(windows), emit_(std::move(emit)) {}

  static bool is_builtin(const std::string& command) { return command.rfind("plugin:", 0) == 0; }
  void run(Invocation invocation);

 private:
  const Context& context_;
  const WindowRegistry& windows_;
  const Emit emit_;
  std::atomic<std::uint64_t> next_listener_id_{0};
};

}  // namespace deskapp::detail

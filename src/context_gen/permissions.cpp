#include "permissions.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace hushcurtain_context_gen {

namespace {

struct Permission {
  std::string_view name;
  std::vector<std::string_view> includes;  // other permissions
  std::vector<std::string_view> commands;  // command keys
};

// The defaults of each plugin grant its read-only queries and, for events,
// listening and emitting. deskapp offers no window, web view, monitor, menu,
// tray, path, image or resource queries to pages yet, so those sets are empty
// until it does.
const std::vector<Permission>& catalogue() {
  static const std::vector<Permission> kPermissions = {
      {"core:default",
       {"core:app:default", "core:event:default", "core:image:default", "core:menu:default",
        "core:path:default", "core:resources:default", "core:tray:default", "core:webview:default",
        "core:window:default"},
       {}},
      {"core:app:default", {}, {"plugin:app|version", "plugin:app|name"}},
      {"core:event:default",
       {},
       {"plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit",
        "plugin:event|emit_to"}},
      {"core:image:default", {}, {}},
      {"core:menu:default", {}, {}},
      {"core:path:default", {}, {}},
      {"core:resources:default", {}, {}},
      {"core:tray:default", {}, {}},
      {"core:webview:default", {}, {}},
      // The drag regions' double click (maximise) comes with every window.
      {"core:window:default", {}, {"plugin:window|internal_toggle_maximize"}},
      {"core:window:allow-start-dragging", {}, {"plugin:window|start_dragging"}},
  };
  return kPermissions;
}

const Permission* find(std::string_view name) {
  for (const auto& p : catalogue()) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

}  // namespace

bool resolve_permission(std::string_view permission, std::set<std::string>& out) {
  const Permission* found = find(permission);
  if (found == nullptr) return false;
  for (auto command : found->commands) out.emplace(command);
  for (auto included : found->includes) {
    if (!resolve_permission(included, out)) return false;
  }
  return true;
}

}  // namespace hushcurtain_context_gen

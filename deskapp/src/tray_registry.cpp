#include "tray_registry.h"

#include <utility>

namespace deskapp::detail {

Result<std::string> TrayRegistry::build(TrayIconConfig config, MenuEventHandler menu_handler,
                                        TrayIconEventHandler icon_handler) {
  if (config.id.empty()) return make_error(ErrorCode::kInvalidArgument, "a tray icon needs an id");
  if (config.menu) {
    if (auto problem = menu_problem(*config.menu))
      return make_error(ErrorCode::kInvalidArgument, *problem);
  }
  if (contains(config.id)) {
    return make_error(ErrorCode::kAlreadyExists,
                      "a tray icon with id \"" + config.id + "\" already exists");
  }
  auto peer = backend_.create_tray(config);
  if (!peer.ok()) return peer.error();
  std::string id = config.id;
  std::lock_guard<std::mutex> lock(mutex_);
  trays_[id] = TrayRecord{std::move(config), std::move(peer).value(), std::move(menu_handler),
                          std::move(icon_handler)};
  return id;
}

bool TrayRegistry::contains(std::string_view id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return trays_.find(id) != trays_.end();
}

Status TrayRegistry::change(std::string_view id,
                            const std::function<Status(TrayPeer&, TrayIconConfig&)>& change) {
  std::shared_ptr<TrayPeer> peer;
  TrayIconConfig config;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = trays_.find(id);
    if (it == trays_.end()) {
      return make_error(ErrorCode::kNotFound, "no tray icon with id \"" + std::string(id) + "\"");
    }
    peer = it->second.peer;
    config = it->second.config;
  }
  Status status = change(*peer, config);
  if (!status.ok()) return status;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = trays_.find(id);
  if (it != trays_.end() && it->second.peer == peer) it->second.config = std::move(config);
  return {};
}

MenuEventHandler TrayRegistry::menu_handler(std::string_view id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = trays_.find(id);
  return it == trays_.end() ? nullptr : it->second.menu_handler;
}

TrayIconEventHandler TrayRegistry::icon_handler(std::string_view id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = trays_.find(id);
  return it == trays_.end() ? nullptr : it->second.icon_handler;
}

TrayRecords TrayRegistry::take_all() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(trays_, {});
}

}  // namespace deskapp::detail

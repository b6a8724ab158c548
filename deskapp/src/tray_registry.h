// The app's tray icons by id: each one's configuration as last applied, its
// backend peer and its handlers. Its lock is a leaf: never held across a
// peer call or a handler.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "deskapp/backend.h"
#include "deskapp/tray.h"

namespace deskapp::detail {

struct TrayRecord {
  TrayIconConfig config;
  std::shared_ptr<TrayPeer> peer;
  MenuEventHandler menu_handler;
  TrayIconEventHandler icon_handler;
};

using TrayRecords = std::map<std::string, TrayRecord, std::less<>>;

class TrayRegistry {
 public:
  explicit TrayRegistry(Backend& backend) : backend_(backend) {}

  // Checks the configuration, has the backend show the icon and lists it;
  // answers its id. The caller is on the main thread.
  Result<std::string> build(TrayIconConfig config, MenuEventHandler menu_handler,
                            TrayIconEventHandler icon_handler);
  bool contains(std::string_view id) const;
  // Runs `change` on the peer and a copy of the configuration, and keeps
  // the copy when it succeeds and the icon is still the same one.
  Status change(std::string_view id,
                const std::function<Status(TrayPeer&, TrayIconConfig&)>& change);

  // Null when the icon is gone or has no such handler.
  MenuEventHandler menu_handler(std::string_view id) const;
  TrayIconEventHandler icon_handler(std::string_view id) const;

  TrayRecords take_all();

 private:
  Backend& backend_;
  mutable std::mutex mutex_;
  TrayRecords trays_;
};

}  // namespace deskapp::detail

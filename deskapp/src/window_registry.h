// The app's windows: one record per open window (label, id, backend peer,
// native window, URL, event handlers), in creation order. Labels are unique;
// an id tells a window from a later one under the same label. Its lock is a
// leaf: never held across a peer call or a handler.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "deskapp/backend.h"
#include "deskapp/context.h"
#include "deskapp/window.h"

namespace deskapp::detail {

struct WindowRecord {
  std::uint64_t id = 0;
  std::string label;
  std::shared_ptr<WindowPeer> peer;
  macsim::NativeWindowHandle native;
  WebviewUrl url = WebviewUrl::app("index.html");
  std::vector<WindowEventHandler> handlers;
};

class WindowRegistry {
 public:
  WindowRegistry(Backend& backend, const Context& context) : backend_(backend), context_(context) {}

  // Checks the configuration, has the backend open the window and lists it;
  // answers its id. The caller is on the main thread.
  Result<std::uint64_t> build(WindowConfig config, std::vector<WindowEventHandler> handlers);

  std::optional<std::uint64_t> id_of(std::string_view label) const;
  // Every window as (label, id), in creation order.
  std::vector<std::pair<std::string, std::uint64_t>> listing() const;

  // kNotFound when window `id` under `label` is gone.
  Result<std::shared_ptr<WindowPeer>> peer(std::string_view label, std::uint64_t id) const;
  Result<macsim::NativeWindowHandle> native(std::string_view label, std::uint64_t id) const;
  Result<WebviewUrl> url(std::string_view label, std::uint64_t id) const;

  // The peer of the window labelled `label` (null: none).
  std::shared_ptr<WindowPeer> peer_of(std::string_view label) const;
  // The peers of every window (label null) or of the one labelled `*label`.
  std::vector<std::shared_ptr<WindowPeer>> peers(const std::string* label) const;

  void add_handler(std::string_view label, std::uint64_t id, WindowEventHandler handler);
  // A copy of the window's handlers; none when it is gone.
  std::optional<std::vector<WindowEventHandler>> handlers(std::string_view label,
                                                          std::uint64_t id) const;

  // Takes the window out of the list; none when it is gone.
  std::optional<WindowRecord> take(std::string_view label, std::uint64_t id);
  std::vector<WindowRecord> take_all();

 private:
  const WindowRecord* find_locked(std::string_view label) const;
  const WindowRecord* find_locked(std::string_view label, std::uint64_t id) const;

  Backend& backend_;
  const Context& context_;
  mutable std::mutex mutex_;
  std::vector<WindowRecord> windows_;  // creation order
  std::uint64_t next_id_ = 0;
};

}  // namespace deskapp::detail

#include "window_registry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace deskapp::detail {
namespace {

bool valid_extent(const Size& size) {
  return std::isfinite(size.width) && std::isfinite(size.height) && size.width >= 0 &&
         size.height >= 0;
}

bool valid_point(const Position& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

Error gone(std::string_view label) {
  return Error{ErrorCode::kNotFound, "the window \"" + std::string(label) + "\" is gone"};
}

}  // namespace

const WindowRecord* WindowRegistry::find_locked(std::string_view label) const {
  for (const auto& record : windows_) {
    if (record.label == label) return &record;
  }
  return nullptr;
}

const WindowRecord* WindowRegistry::find_locked(std::string_view label, std::uint64_t id) const {
  const auto* record = find_locked(label);
  return record != nullptr && record->id == id ? record : nullptr;
}

Result<std::uint64_t> WindowRegistry::build(WindowConfig config,
                                            std::vector<WindowEventHandler> handlers) {
  if (!is_valid_label(config.label)) {
    return make_error(ErrorCode::kInvalidArgument, "invalid window label \"" + config.label +
                                                       "\": use letters, digits and - / : _");
  }
  bool sizes_ok = valid_extent(config.inner_size) &&
                  (!config.min_inner_size || valid_extent(*config.min_inner_size)) &&
                  (!config.max_inner_size || valid_extent(*config.max_inner_size)) &&
                  (!config.position || valid_point(*config.position)) &&
                  (!config.traffic_light_position || valid_point(*config.traffic_light_position));
  if (!sizes_ok) {
    return make_error(
        ErrorCode::kInvalidArgument,
        "the window \"" + config.label + "\" has a negative or non-finite size or position");
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (find_locked(config.label) != nullptr) {
      return make_error(ErrorCode::kAlreadyExists,
                        "a window labelled \"" + config.label + "\" already exists");
    }
  }
  WindowCreate request;
  if (config.url.is_app() && context_.dev_url) {
    std::string base = *context_.dev_url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::string path = config.url.value();
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    request.url = base + "/" + path;
  } else {
    request.url = config.url.resolved();
  }
  request.config = config;
  request.native = std::make_shared<macsim::NativeWindow>(config.label);
  auto peer = backend_.create_window(request);
  if (!peer.ok()) return peer.error();

  WindowRecord record;
  record.label = config.label;
  record.peer = std::move(peer).value();
  record.native = std::move(request.native);
  record.url = config.url;
  record.handlers = std::move(handlers);
  std::lock_guard<std::mutex> lock(mutex_);
  const std::uint64_t id = record.id = ++next_id_;
  windows_.push_back(std::move(record));
  return id;
}

std::optional<std::uint64_t> WindowRegistry::id_of(std::string_view label) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto* record = find_locked(label);
  if (record == nullptr) return std::nullopt;
  return record->id;
}

std::vector<std::pair<std::string, std::uint64_t>> WindowRegistry::listing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::pair<std::string, std::uint64_t>> out;
  out.reserve(windows_.size());
  for (const auto& record : windows_) out.emplace_back(record.label, record.id);
  return out;
}

Result<std::shared_ptr<WindowPeer>> WindowRegistry::peer(std::string_view label,
                                                         std::uint64_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto* record = find_locked(label, id);
  if (record == nullptr) return gone(label);
  return record->peer;
}

Result<macsim::NativeWindowHandle> WindowRegistry::native(std::string_view label,
                                                          std::uint64_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto* record = find_locked(label, id);
  if (record == nullptr) return gone(label);
  return record->native;
}

Result<WebviewUrl> WindowRegistry::url(std::string_view label, std::uint64_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto* record = find_locked(label, id);
  if (record == nullptr) return gone(label);
  return record->url;
}

std::shared_ptr<WindowPeer> WindowRegistry::peer_of(std::string_view label) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto* record = find_locked(label);
  return record == nullptr ? nullptr : record->peer;
}

std::vector<std::shared_ptr<WindowPeer>> WindowRegistry::peers(const std::string* label) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::shared_ptr<WindowPeer>> out;
  for (const auto& record : windows_) {
    if (label == nullptr || record.label == *label) out.push_back(record.peer);
  }
  return out;
}

void WindowRegistry::add_handler(std::string_view label, std::uint64_t id,
                                 WindowEventHandler handler) {
  if (!handler) return;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& record : windows_) {
    if (record.label == label && record.id == id) record.handlers.push_back(std::move(handler));
  }
}

std::optional<std::vector<WindowEventHandler>> WindowRegistry::handlers(std::string_view label,
                                                                        std::uint64_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto* record = find_locked(label, id);
  if (record == nullptr) return std::nullopt;
  return record->handlers;
}

std::optional<WindowRecord> WindowRegistry::take(std::string_view label, std::uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [&](const WindowRecord& r) { return r.label == label && r.id == id; });
  if (it == windows_.end()) return std::nullopt;
  WindowRecord removed = std::move(*it);
  windows_.erase(it);
  return removed;
}

std::vector<WindowRecord> WindowRegistry::take_all() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(windows_, {});
}

}  // namespace deskapp::detail

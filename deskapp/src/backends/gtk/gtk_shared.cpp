#include "gtk_shared.h"

#include <algorithm>

#include "gtk_window.h"

namespace deskapp::gtk {

void GtkShared::set_host(BackendHost* host) {
  std::lock_guard<std::mutex> lock(mutex_);
  host_ = host;
}

BackendHost* GtkShared::host() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return host_;
}

void GtkShared::post_host(std::function<void(BackendHost&)> call) {
  loop.post([this, call = std::move(call)] {
    if (BackendHost* current = host()) call(*current);
  });
}

void GtkShared::set_layout(DesktopLayout layout) {
  std::lock_guard<std::mutex> lock(mutex_);
  layout_ = std::move(layout);
}

DesktopLayout GtkShared::layout() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return layout_;
}

void GtkShared::add_peer(const std::shared_ptr<GtkWindowPeer>& peer) {
  peers_.push_back(peer);
}

void GtkShared::remove_peer(const GtkWindowPeer* peer) {
  peers_.erase(std::remove_if(peers_.begin(), peers_.end(),
                              [&](const std::weak_ptr<GtkWindowPeer>& weak) {
                                auto locked = weak.lock();
                                return !locked || locked.get() == peer;
                              }),
               peers_.end());
}

std::shared_ptr<GtkWindowPeer> GtkShared::peer_for(WebKitWebView* view) const {
  for (const auto& weak : peers_) {
    auto peer = weak.lock();
    if (peer && peer->view() == view) return peer;
  }
  return nullptr;
}

std::shared_ptr<GtkWindowPeer> GtkShared::peer_labelled(std::string_view label) const {
  for (const auto& weak : peers_) {
    auto peer = weak.lock();
    if (peer && peer->label() == label) return peer;
  }
  return nullptr;
}

}  // namespace deskapp::gtk

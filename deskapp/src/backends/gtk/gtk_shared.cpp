#include "gtk_shared.h"

#include <algorithm>
#include <map>

#include "gtk_window.h"
#include "window_visibility.h"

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
  windows_moved();
}

void GtkShared::remove_peer(const GtkWindowPeer* peer) {
  // The rest need not wait for a window that is going.
  if (auto leader = leader_.lock(); leader && leader.get() == peer) {
    leader_.reset();
    loop.post([this] { revive_waiting(); });
  }
  peers_.erase(std::remove_if(peers_.begin(), peers_.end(),
                              [&](const std::weak_ptr<GtkWindowPeer>& weak) {
                                auto locked = weak.lock();
                                return !locked || locked.get() == peer;
                              }),
               peers_.end());
  windows_moved();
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

WebKitWebView* GtkShared::related_view(std::string_view group) const {
  for (const auto& weak : peers_) {
    auto peer = weak.lock();
    if (peer && peer->view() != nullptr && !peer->process_gone() &&
        peer->web_process_group() == group)
      return peer->view();
  }
  return nullptr;
}

void GtkShared::web_process_ended(const std::string& label) {
  // Every view of the process reports it in the same turn of the loop.
  ended_views_.push_back(label);
  if (ended_views_.size() > 1) return;
  bool posted = loop.post([this] {
    std::vector<std::string> labels;
    labels.swap(ended_views_);
    revive(labels);
    if (BackendHost* current = host()) current->web_process_terminated(labels);
  });
  if (!posted) ended_views_.clear();
}

void GtkShared::revive(const std::vector<std::string>& labels) {
  // Views still waiting from an earlier end come along.
  std::vector<std::shared_ptr<GtkWindowPeer>> peers;
  for (const auto& weak : waiting_) {
    if (auto peer = weak.lock()) peers.push_back(std::move(peer));
  }
  waiting_.clear();
  for (const auto& label : labels) {
    auto peer = peer_labelled(label);
    if (peer && std::find(peers.begin(), peers.end(), peer) == peers.end()) peers.push_back(peer);
  }
  // The windows kept above the others and shown (the shields) come back
  // first, in a new web process; the rest join it once one of them has
  // loaded, so that their pages do not queue up in front.
  auto first = std::stable_partition(peers.begin(), peers.end(), [](const auto& peer) {
    return peer->kept_above() && gtk_widget_get_visible(GTK_WIDGET(peer->window()));
  });
  if (first == peers.begin()) first = peers.end();
  // Each web-process group comes back in a new process of its own.
  std::map<std::string, WebKitWebView*> related;
  for (auto it = peers.begin(); it != first; ++it) {
    WebKitWebView*& shared_view = related[(*it)->web_process_group()];
    shared_view = (*it)->revive(shared_view);
    if (leader_.expired() && (*it)->view() == shared_view) leader_ = *it;
  }
  for (auto it = first; it != peers.end(); ++it) waiting_.push_back(*it);
  if (leader_.expired()) revive_waiting();
}

void GtkShared::windows_moved() {
  // One judgement for a burst of changes (a lock maps a shield per display).
  if (visibility_pending_) return;
  visibility_pending_ = loop.post([this] {
    visibility_pending_ = false;
    report_visibility();
  });
}

void GtkShared::report_visibility() {
  std::vector<std::shared_ptr<GtkWindowPeer>> peers;
  for (const auto& weak : peers_) {
    if (auto peer = weak.lock()) peers.push_back(std::move(peer));
  }
  std::vector<WindowPlace> places;
  places.reserve(peers.size());
  for (const auto& peer : peers) places.push_back(peer->place());
  for (std::size_t i = 0; i < peers.size(); ++i) {
    peers[i]->report_visibility(judge_visibility(places[i], places));
  }
}

void GtkShared::view_loaded(const GtkWindowPeer* peer) {
  auto leader = leader_.lock();
  if (leader && leader.get() == peer) revive_waiting();
}

void GtkShared::revive_waiting() {
  auto leader = leader_.lock();
  leader_.reset();
  std::map<std::string, WebKitWebView*> related;
  if (leader) related[leader->web_process_group()] = leader->view();
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (const auto& weak : waiting) {
    if (auto peer = weak.lock()) {
      WebKitWebView*& shared_view = related[peer->web_process_group()];
      shared_view = peer->revive(shared_view);
    }
  }
}

}  // namespace deskapp::gtk

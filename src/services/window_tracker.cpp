#include "src/services/window_tracker.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>

#include "core/util/clock.h"
#include "src/services/services_shared.h"

namespace hushcurtain_apex_lib::apex_services {

namespace util = curtain_core::util;

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool matches_app(const std::string& bundle_id, const std::string& app_name,
                 const OnScreenWindowInfo& window) {
  if (!bundle_id.empty() && bundle_id == window.bundle_id) return true;
  return equals_ignoring_ascii_case(window.owner_name, app_name);
}

std::string cover_label(std::uint32_t window_id) {
  return std::string(kCoverLabelPrefix) + std::to_string(window_id);
}

namespace {

std::string percent_encoded(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

OverlaySpec spec_for(const OnScreenWindowInfo& w, const std::string& key, bool click_through,
                     bool focus) {
  return OverlaySpec{key, w.x, w.y, w.width, w.height, w.window_id, click_through, focus};
}

std::uint64_t delay_ms(std::uint64_t seconds) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  return seconds > kMax / 1000 ? kMax : seconds * 1000;
}

// Updates one rule's track and adds its covers; true when the track changed.
bool track_rule(const AutoLockAppRule& rule, RuleRuntimeTrack& track,
                const DesktopWindowSnapshot& desktop, std::uint64_t now, std::uint64_t delay,
                std::map<std::uint32_t, OverlaySpec>& specs) {
  bool changed = false;
  auto clear_count = [&] {
    if (track.covered_window_count != 0) {
      track.covered_window_count = 0;
      changed = true;
    }
  };
  if (!rule.enabled) {
    if (track.is_locked || track.covered_window_count != 0) {
      track.is_locked = false;
      track.covered_window_count = 0;
      changed = true;
    }
    return changed;
  }
  const bool frontmost = !rule.bundle_id.empty() && rule.bundle_id == desktop.frontmost_bundle_id;
  if (frontmost && !track.is_locked) {
    track.last_active_ms = now;
    clear_count();
    return changed;
  }
  if (!frontmost) {
    track.front_focus_done = false;
    if (!track.is_locked) {
      const std::uint64_t inactive = now > track.last_active_ms ? now - track.last_active_ms : 0;
      if (now >= track.relock_not_before_ms && inactive >= delay) {
        track.is_locked = true;
        changed = true;
      } else {
        clear_count();
        return changed;
      }
    }
  }
  std::vector<const OnScreenWindowInfo*> windows;
  for (const auto& w : desktop.windows) {
    if (matches_app(rule.bundle_id, rule.app_name, w)) windows.push_back(&w);
  }
  if (windows.size() != track.covered_window_count) {
    track.covered_window_count = windows.size();
    changed = true;
  }
  const bool focus = frontmost && !rule.allow_agent_click_through && !track.front_focus_done;
  if (focus) track.front_focus_done = true;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const auto& w = *windows[i];
    if (specs.contains(w.window_id)) continue;
    specs.emplace(w.window_id,
                  spec_for(w, rule.id, rule.allow_agent_click_through, focus && i == 0));
  }
  return changed;
}

}  // namespace

std::string cover_page(const std::string& target_key, std::uint32_t window_id) {
  return "index.html?view=app-shield&targetKey=" + percent_encoded(target_key) +
         "&winId=" + std::to_string(window_id);
}

TrackerPassResult run_tracker_pass(const ApexServicesManager& services) {
  TrackerPassResult result;
  {
    auto inner = services.lock();
    bool any_enabled = false;
    for (const auto& rule : inner->persisted.auto_app_rules)
      any_enabled = any_enabled || rule.enabled;
    if (inner->quick_locks.empty() && !any_enabled) {
      result.idle = true;
      // A switched-off rule that was locked by hand lets go here too, so it
      // does not show as locked while nothing else keeps the tracker busy.
      for (const auto& rule : inner->persisted.auto_app_rules) {
        RuleRuntimeTrack* track = inner->find_track(rule.id);
        if (track != nullptr && (track->is_locked || track->covered_window_count != 0)) {
          track->is_locked = false;
          track->covered_window_count = 0;
          result.tracks_changed = true;
        }
      }
      return result;
    }
  }
  const DesktopWindowSnapshot desktop = services.platform().list_onscreen_windows();
  const std::uint64_t now = util::now_ms();
  std::map<std::uint32_t, OverlaySpec> specs;

  auto inner = services.lock();
  const std::uint64_t delay = delay_ms(inner->persisted.window_settings.default_inactive_delay_sec);
  for (const auto& q : inner->quick_locks) {
    for (const auto& w : desktop.windows) {
      const bool match = q.covers_single_window() ? (q.window_id && *q.window_id == w.window_id)
                                                  : matches_app(q.bundle_id, q.app_name, w);
      // A later quick lock on the same window takes its place.
      if (match)
        specs.insert_or_assign(w.window_id, spec_for(w, q.key, q.allow_agent_click_through, false));
    }
  }
  for (const auto& rule : inner->persisted.auto_app_rules) {
    auto [it, created] =
        inner->rule_tracks.try_emplace(rule.id, RuleRuntimeTrack::fresh(rule.enabled, now));
    (void)created;
    if (track_rule(rule, it->second, desktop, now, delay, specs)) result.tracks_changed = true;
  }
  inner.unlock();
  for (auto& [id, spec] : specs) result.specs.push_back(std::move(spec));
  return result;
}

void close_all_covers(const deskapp::App& app) {
  for (const auto& window : app.webview_windows()) {
    if (window.label().starts_with(kCoverLabelPrefix)) (void)window.close();
  }
}

void place_covers(const deskapp::App& app, DesktopPlatform& platform,
                  const std::vector<OverlaySpec>& specs) {
  std::set<std::string> wanted;
  for (const auto& spec : specs) wanted.insert(cover_label(spec.window_id));
  for (const auto& window : app.webview_windows()) {
    if (window.label().starts_with(kCoverLabelPrefix) && !wanted.contains(window.label())) {
      (void)window.close();
    }
  }
  for (const auto& spec : specs) {
    const CoverPlacement placement{
        spec.window_id, spec.allow_agent_click_through, spec.focus, spec.x, spec.y, spec.width,
        spec.height};
    const std::string label = cover_label(spec.window_id);
    if (auto existing = app.get_webview_window(label)) {
      platform.sync_cover(*existing, placement);
      continue;
    }
    auto built =
        deskapp::WebviewWindowBuilder(
            app, label, deskapp::WebviewUrl::app(cover_page(spec.target_key, spec.window_id)))
            .title(kCoverTitle)
            .position(spec.x, spec.y)
            .inner_size(spec.width, spec.height)
            .resizable(false)
            .transparent(true)
            .decorations(false)
            .focused(spec.focus)
            .build();
    // A cover that cannot be built now is tried again on the next pass.
    if (built.ok()) platform.sync_cover(built.value(), placement);
  }
}

void publish_tracker_pass(const deskapp::App& app, const ApexServicesManager& services,
                          const TrackerPassResult& pass) {
  if (pass.idle) {
    (void)app.run_on_main_thread([app] { close_all_covers(app); });
    if (pass.tracks_changed) services.emit_update(app);
    return;
  }
  ApexServicesManager handle = services;
  (void)app.run_on_main_thread(
      [app, handle, specs = pass.specs] { place_covers(app, handle.platform(), specs); });
  if (pass.tracks_changed) services.emit_update(app);
}

void ApexServicesManager::start_window_curtain_tracker(const deskapp::App& app,
                                                       TrackerTiming timing) const {
  std::weak_ptr<Shared> weak = shared_;
  TrackerSleeper sleep =
      timing.sleep ? timing.sleep : [](const StopSignal& signal, std::chrono::milliseconds d) {
        return signal.sleep_for(d);
      };
  const auto started = shared_->tracker.start(
      [weak, app, timing, sleep = std::move(sleep)](const StopSignal& signal) {
        while (sleep(signal, timing.pass_sleep)) {
          TrackerPassResult pass;
          {
            auto shared = weak.lock();
            if (!shared) return;
            ApexServicesManager services(shared);
            pass = run_tracker_pass(services);
            publish_tracker_pass(app, services, pass);
          }
          if (pass.idle && !sleep(signal, timing.idle_extra_sleep)) return;
        }
      });
  if (started == StoppableThread::Start::kFailed) {
    std::fprintf(stderr, "failed to spawn thread\n");
    std::abort();
  }
}

}  // namespace hushcurtain_apex_lib::apex_services

#include "src/services/services_manager.h"

#include <cstdio>
#include <cstdlib>

#include "core/shortcuts/replace.h"
#include "core/util/clock.h"
#include "src/services/services_shared.h"

namespace hushcurtain_apex_lib::apex_services {

namespace util = curtain_core::util;

QuickLockEntry* ServicesInner::find_quick_lock(const std::string& key) {
  for (auto& q : quick_locks) {
    if (q.key == key) return &q;
  }
  return nullptr;
}
const QuickLockEntry* ServicesInner::find_quick_lock(const std::string& key) const {
  return const_cast<ServicesInner*>(this)->find_quick_lock(key);
}
AutoLockAppRule* ServicesInner::find_rule(const std::string& id) {
  for (auto& r : persisted.auto_app_rules) {
    if (r.id == id) return &r;
  }
  return nullptr;
}
const AutoLockAppRule* ServicesInner::find_rule(const std::string& id) const {
  return const_cast<ServicesInner*>(this)->find_rule(id);
}
RuleRuntimeTrack* ServicesInner::find_track(const std::string& id) {
  auto it = rule_tracks.find(id);
  return it == rule_tracks.end() ? nullptr : &it->second;
}
const RuleRuntimeTrack* ServicesInner::find_track(const std::string& id) const {
  return const_cast<ServicesInner*>(this)->find_track(id);
}
bool ServicesInner::rule_is_active(const AutoLockAppRule& rule) const {
  if (!rule.enabled) return false;
  const RuleRuntimeTrack* track = find_track(rule.id);
  return track == nullptr || track->is_locked;
}

ApexServicesManager ApexServicesManager::create(std::shared_ptr<DesktopPlatform> platform) {
  const auto path = PersistedApexServices::file_path();
  LoadedServices loaded = load_services_file(path);

  ServicesInner inner;
  inner.persisted = std::move(loaded.record);
  const std::uint64_t now = util::now_ms();
  for (const auto& rule : inner.persisted.auto_app_rules) {
    // Of two rules with one id, the later one's track stays.
    inner.rule_tracks.insert_or_assign(rule.id, RuleRuntimeTrack::fresh(rule.enabled, now));
  }
  inner.bluetooth_state = bluetooth::BluetoothState::fresh(inner.persisted.bluetooth);

  auto writer = std::make_unique<ServicesFileWriter>(path, std::move(loaded.save_blocked));
  return ApexServicesManager(
      std::make_shared<Shared>(std::move(inner), std::move(platform), std::move(writer)));
}

DesktopPlatform& ApexServicesManager::platform() const {
  return *shared_->platform;
}

ApexServicesManager::Lock ApexServicesManager::lock() const {
  return Lock(shared_->mutex, &shared_->inner);
}

void ApexServicesManager::save(Lock& lock) const {
  const std::uint64_t generation = ++lock->save_generation;
  PersistedApexServices copy = lock->persisted;
  lock.unlock();
  shared_->writer->write(generation, copy);
}

namespace {

std::string theme_or_default(const std::optional<std::string>& theme,
                             const WindowLockGlobalSettings& settings) {
  return theme ? *theme : settings.default_curtain_theme;
}

std::optional<std::string> per_window_theme(const ServicesInner& inner,
                                            std::optional<std::uint32_t> window_id) {
  if (!window_id) return std::nullopt;
  auto it = inner.persisted.per_window_themes.find(*window_id);
  if (it == inner.persisted.per_window_themes.end()) return std::nullopt;
  return it->second;
}

QuickLockView quick_lock_view(const ServicesInner& inner, const QuickLockEntry& q) {
  QuickLockView v;
  v.key = q.key;
  v.scope = q.scope;
  v.window_id = q.window_id;
  v.bundle_id = q.bundle_id;
  v.app_name = q.app_name;
  v.window_title = q.window_title;
  auto window_theme = per_window_theme(inner, q.window_id);
  v.theme_override = window_theme ? window_theme : q.theme_override;
  v.effective_theme = theme_or_default(v.theme_override, inner.persisted.window_settings);
  v.allow_agent_click_through = q.allow_agent_click_through;
  v.last_error = q.last_error;
  return v;
}

AutoLockAppRuleView rule_view(const ServicesInner& inner, const AutoLockAppRule& r) {
  AutoLockAppRuleView v;
  v.id = r.id;
  v.bundle_id = r.bundle_id;
  v.app_name = r.app_name;
  v.enabled = r.enabled;
  v.theme_override = r.theme_override;
  v.effective_theme = theme_or_default(r.theme_override, inner.persisted.window_settings);
  v.has_custom_password = r.custom_password_hash.has_value();
  v.allow_agent_click_through = r.allow_agent_click_through;
  if (const RuleRuntimeTrack* track = inner.find_track(r.id)) {
    v.is_locked = track->is_locked;
    v.covered_window_count = track->covered_window_count;
    v.last_error = track->last_error;
  }
  return v;
}

}  // namespace

ApexServicesSnapshot ApexServicesManager::build_snapshot(bool include_system) const {
  ApexServicesSnapshot s;
  if (include_system) {
    s.running_apps = shared_->platform->list_running_apps();
    s.open_windows = shared_->platform->list_onscreen_windows().windows;
  }
  auto inner = lock();
  for (const auto& q : inner->quick_locks) s.quick_locks.push_back(quick_lock_view(*inner, q));
  for (const auto& r : inner->persisted.auto_app_rules) {
    s.auto_app_rules.push_back(rule_view(*inner, r));
  }
  s.window_settings = inner->persisted.window_settings;
  s.shortcut_error = inner->shortcut_error;
  s.per_window_themes = inner->persisted.per_window_themes;
  s.bluetooth_config = inner->persisted.bluetooth;
  s.bluetooth_runtime = inner->bluetooth_state.runtime_view();
  return s;
}

void ApexServicesManager::emit_update(const deskapp::App& app) const {
  const ApexServicesSnapshot s = build_snapshot(false);
  (void)app.emit(kServicesEvent, deskapp::JsonText{json::to_text(s)});
}

ActiveWindowOverlayInfo ApexServicesManager::overlay_info(const std::string& target_key,
                                                          std::uint32_t window_id) const {
  ActiveWindowOverlayInfo o;
  o.target_key = target_key;
  o.window_id = window_id;
  auto inner = lock();
  const auto& settings = inner->persisted.window_settings;
  const auto window_theme = per_window_theme(*inner, window_id);
  if (const QuickLockEntry* q = inner->find_quick_lock(target_key)) {
    o.title_label = TextOrWords::words(q->app_name);
    o.subtitle_label = q->covers_single_window()
                           ? q->window_title
                           : TextOrWords(Text("apexBackend:window.allLocked"));
    o.effective_theme = theme_or_default(window_theme ? window_theme : q->theme_override, settings);
    o.allow_agent_click_through = q->allow_agent_click_through;
    o.last_error = q->last_error;
  } else if (const AutoLockAppRule* r = inner->find_rule(target_key)) {
    o.title_label = TextOrWords::words(r->app_name);
    o.subtitle_label = Text("apexBackend:window.autoLocked");
    o.effective_theme = theme_or_default(window_theme ? window_theme : r->theme_override, settings);
    o.has_custom_password = r->custom_password_hash.has_value();
    o.allow_agent_click_through = r->allow_agent_click_through;
    if (const RuleRuntimeTrack* track = inner->find_track(r->id)) o.last_error = track->last_error;
  } else {
    o.title_label = Text("apexBackend:window.locked");
    o.subtitle_label = Text("apexBackend:window.enterPassword");
    o.effective_theme = settings.default_curtain_theme;
  }
  return o;
}

deskapp::ShortcutHandler ApexServicesManager::window_shortcut_handler() const {
  ApexServicesManager self = *this;
  return [self](const deskapp::App& app, const deskapp::Shortcut&, deskapp::ShortcutState state) {
    if (state != deskapp::ShortcutState::kPressed) return;
    self.lock_frontmost_window_or_app(app, std::nullopt);
  };
}

void ApexServicesManager::on_setup(const deskapp::App& app,
                                   const curtain_core::engine::SharedCurtainEngine& engine) const {
  auto inner = lock();
  const std::string accelerator = inner->persisted.window_settings.effective_shortcut();
  inner.unlock();

  auto registered =
      curtain_core::shortcuts::replace(app, curtain_core::shortcuts::ShortcutOwner::kQuickLock, "",
                                       accelerator, window_shortcut_handler());

  inner = lock();
  inner->shortcut_error =
      registered ? std::nullopt : std::optional<Text>(std::move(registered).error());
  inner.unlock();

  start_window_curtain_tracker(app);
  start_bluetooth_watcher(app, engine);
}

}  // namespace hushcurtain_apex_lib::apex_services

// Creating the engine, composing its snapshot, and sending it.
#include <utility>

#include "core/engine/extension_walk.h"
#include "core/engine/lock_requests.h"
#include "core/engine/pointer.h"
#include "core/engine/shared_curtain_engine.h"
#include "core/models/disk.h"
#include "core/models/history.h"
#include "core/models/private_file.h"
#include "core/platform/displays.h"
#include "core/platform/idle_time.h"
#include "core/platform/input_bridge.h"
#include "core/platform/services.h"
#include "core/util/clock.h"
#include "core/util/random.h"

namespace curtain_core::engine {

std::string make_bridge_token() {
  return util::random_from_alphabet(util::kAlphanumeric, kBridgeTokenLength);
}

std::vector<std::string> compute_missing_bound_screens(const EngineInner& inner) {
  return walk::missing_bound_screens(inner.strategies, inner.known_displays, inner.settings());
}

std::map<std::string, models::ResolvedCurtainContent> resolve_all_screen_curtains(
    const EngineInner& inner) {
  return walk::resolve_screens(inner.content_providers, inner.known_displays, inner.settings());
}

SharedCurtainEngine SharedCurtainEngine::create(EngineConfig config) {
  EngineInner inner;
  // Saves cut short by a crash leave full copies of the config behind,
  // password hash and recovery code included.
  private_file::remove_leftover_temp_files(models::curtain_data_dir(), util::process_start_time());
  inner.disk = models::PersistedDiskData::load(config.config_file_name, config.default_extensions);
  (void)platform::sync_agent_whitelist(inner.settings().strict_agent_whitelist,
                                       inner.settings().agent_whitelist);
  const auto cursor = platform::get_cursor_pos();
  inner.cursor_x = cursor.x;
  inner.cursor_y = cursor.y;
  inner.accessibility_granted = platform::check_accessibility(false);
  inner.agent_status = models::AgentLiveStatus{};
  inner.bridge_token = make_bridge_token();
  inner.data_dir = models::curtain_data_dir();
  inner.history =
      history::AwayHistory::load(inner.data_dir / history::file_name_for(config.config_file_name));
  inner.app_id = std::move(config.app_id);
  inner.bridge_file_name = std::move(config.bridge_file_name);
  inner.preferred_bridge_port = config.preferred_bridge_port;
  inner.strategies = std::move(config.strategies);
  inner.content_providers = std::move(config.content_providers);
  inner.sleep_guards = std::move(config.sleep_guards);

  SharedCurtainEngine engine;
  engine.inner_ = std::make_shared<EngineMutex>(std::move(inner));
  engine.threads_ = std::make_shared<EngineThreads>();
  try {
    engine.queue_ = std::make_shared<transition::TransitionQueue>();
  } catch (const std::system_error&) {
    std::fprintf(stderr, "failed to spawn thread\n");
    std::abort();
  }
  return engine;
}

WeakCurtainEngine SharedCurtainEngine::downgrade() const {
  WeakCurtainEngine weak;
  weak.inner_ = inner_;
  weak.queue_ = queue_;
  weak.threads_ = threads_;
  return weak;
}

std::optional<SharedCurtainEngine> WeakCurtainEngine::upgrade() const {
  SharedCurtainEngine engine;
  engine.inner_ = inner_.lock();
  engine.queue_ = queue_.lock();
  engine.threads_ = threads_.lock();
  if (!engine.inner_ || !engine.queue_ || !engine.threads_) return std::nullopt;
  return engine;
}

namespace {

// The limiter's wait as a wall-clock time, when one is running.
std::optional<std::uint64_t> auth_retry_at_ms(const EngineInner& inner) {
  const auto retry_at = inner.limiter.retry_at();
  const auto now = util::monotonic_now();
  if (!retry_at || *retry_at <= now) return std::nullopt;
  const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(*retry_at - now);
  return models::now_ms() + static_cast<std::uint64_t>(remaining.count());
}

}  // namespace

models::FullAppSnapshot SharedCurtainEngine::snapshot(const deskapp::App& app,
                                                      SnapshotParts parts) const {
  const bool all = parts == SnapshotParts::kAll;
  // System reads first, without the mutex.
  std::vector<models::PhysicalDisplay> displays = platform::get_connected_displays(app);
  const bool biometrics_available = platform::can_use_biometrics();
  const platform::BatteryStatus battery = platform::get_battery_status();

  models::FullAppSnapshot snap;
  auto inner = inner_->lock();
  if (!inner->locked) inner->known_displays = displays;
  inner->missing_bound_screens = compute_missing_bound_screens(*inner);
  if (inner->active_session) {
    inner->active_session->agent_synthetic_events_passed = platform::agent_passthrough_count();
  }
  const models::CurtainSettings& settings = inner->settings();

  if (all) {
    snap.settings = settings;
    snap.resolved_screen_curtains = resolve_all_screen_curtains(*inner);
  }
  snap.displays = std::move(displays);
  snap.registered_plugins =
      walk::registered_plugins(inner->strategies, inner->content_providers, inner->sleep_guards,
                               settings, biometrics_available);

  auto& caps = snap.capabilities;
  caps.os = "macos";
  caps.app_id = inner->app_id;
  caps.accessibility_granted = inner->accessibility_granted;
  caps.biometrics_available = biometrics_available;
  caps.ghost_pass_ready = inner->accessibility_granted;
  caps.idle_lock_available = idle_time::host::current().has_value();
  caps.battery_percent = battery.percent;
  caps.on_ac_power = battery.on_ac;
  caps.bridge_port = inner->bridge_port;
  caps.bridge_config_path = (inner->data_dir / inner->bridge_file_name).string();
  caps.extension_capabilities = walk::extension_capabilities(inner->sleep_guards);

  auto& ls = snap.lock_state;
  ls.is_locked = inner->locked;
  ls.lock_error = inner->lock_error;
  ls.locked_screen_ids = inner->locked_screen_ids;
  ls.locked_at_ms = inner->locked_at_ms;
  ls.preview_auto_unlock_at_ms = inner->preview_auto_unlock_at_ms;
  ls.ghost_pass_active = inner->tap_running;
  ls.missing_bound_screens = inner->missing_bound_screens;
  ls.active_session = inner->active_session;
  ls.last_completed_session = inner->last_completed_session;
  snap.agent_status = inner->agent_status;
  if (!all) return snap;

  ls.pin_buffer_len = walk::password_buffer_len(inner->strategies);
  ls.pin_modal_visible = inner->pin_modal_visible;
  ls.last_auth_error = inner->last_auth_error;
  ls.auth_retry_at_ms = auth_retry_at_ms(*inner);
  if (pointer::is_needed(*inner)) {
    ls.pointer = pointer::locate(inner->known_displays, inner->cursor_x, inner->cursor_y);
  }
  ls.extension_state = walk::extension_state(inner->strategies, settings);
  snap.password_set = !inner->disk.pin_hash.empty();
  snap.shortcut_error = inner->shortcut_error;
  return snap;
}

namespace {

void emit_snapshot(const deskapp::App& app, const models::FullAppSnapshot& snap) {
  (void)app.emit(kSnapshotEvent, deskapp::JsonText{models::to_json_compact(snap)});
}

}  // namespace

void SharedCurtainEngine::publish(const deskapp::App& app, std::optional<Text> error) const {
  const bool show = error.has_value();
  inner_->lock()->lock_error = std::move(error);
  if (show) lock_requests::show_main_window(app);
  emit_snapshot(app, snapshot(app));
}

void SharedCurtainEngine::broadcast_snapshot(const deskapp::App& app) const {
  emit_snapshot(app, snapshot(app));
}

}  // namespace curtain_core::engine

// The four extension points through which the core and the edition plug
// behaviour into the lock engine. The engine owns the strategies, content
// providers and sleep guards (one owner each, in registration order) and
// calls them with its mutex held, so implementations must never call back
// into the engine. The RPC handler is shared and called without the mutex.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/settings.h"
#include "core/models/snapshot.h"
#include "core/models/text.h"
#include "core/util/clock.h"

namespace deskapp {
class App;
}

namespace curtain_core::engine {
class SharedCurtainEngine;
}

namespace curtain_core::traits {

// The answer of a strategy to one key or click.
class UnlockOutcome {
 public:
  enum class Kind { kIgnored, kProgress, kPrompt, kFailed, kUnlocked };

  static UnlockOutcome ignored() { return UnlockOutcome(Kind::kIgnored); }
  static UnlockOutcome progress() { return UnlockOutcome(Kind::kProgress); }
  // Show (true) or hide (false) the password box without judging anything.
  static UnlockOutcome prompt(bool visible) {
    UnlockOutcome o(Kind::kPrompt);
    o.visible_ = visible;
    return o;
  }
  // A wrong attempt; the message is shown and recorded.
  static UnlockOutcome failed(Text message) {
    UnlockOutcome o(Kind::kFailed);
    o.text_ = std::move(message);
    return o;
  }
  // Success; `method` names the unlock method in the session's end event.
  static UnlockOutcome unlocked(Text method) {
    UnlockOutcome o(Kind::kUnlocked);
    o.text_ = std::move(method);
    return o;
  }

  Kind kind() const { return kind_; }
  bool visible() const { return visible_; }
  // The failure message or the unlock method.
  const Text& text() const { return text_; }

  friend bool operator==(const UnlockOutcome&, const UnlockOutcome&) = default;

 private:
  explicit UnlockOutcome(Kind kind) : kind_(kind) {}
  Kind kind_;
  bool visible_ = false;
  Text text_;
};

// Read-only view handed to a strategy for one call.
struct UnlockContext {
  const models::CurtainSettings& settings;
  // 64 lower-case hex characters; empty when no password is set.
  const std::string& password_hash;
};

// A display that must be connected before any unlock is accepted.
struct RequiredScreen {
  std::string hardware_id;
  std::string label;

  friend bool operator==(const RequiredScreen&, const RequiredScreen&) = default;
};

class UnlockStrategy {
 public:
  virtual ~UnlockStrategy() = default;

  virtual std::string id() const = 0;  // namespaced, e.g. "core.password_unlock"
  virtual Text display_name() const = 0;
  virtual std::string source() const = 0;  // "core" or "apex"
  virtual bool is_enabled(const models::CurtainSettings& settings) const = 0;
  virtual std::vector<RequiredScreen> required_screens(
      const models::CurtainSettings& /*settings*/) const {
    return {};
  }
  // Forgets partial input.
  virtual void reset() = 0;
  // `code` is the DOM code name ("KeyA", "Enter"); `text` may be empty.
  virtual UnlockOutcome on_key_input(const std::string& /*code*/, const std::string& /*text*/,
                                     const UnlockContext& /*context*/) {
    return UnlockOutcome::ignored();
  }
  virtual bool needs_pointer() const { return false; }
  // x, y: fractions 0 to 1 inside the display (0,0 top left); width and
  // height of that display in points.
  virtual UnlockOutcome on_pointer_click(const std::string& /*hardware_id*/,
                                         const UnlockContext& /*context*/, double /*x*/,
                                         double /*y*/, double /*width*/, double /*height*/) {
    return UnlockOutcome::ignored();
  }
  // Bytes typed so far, when the strategy keeps a buffer.
  virtual std::optional<std::size_t> password_buffer_len() const { return std::nullopt; }
  virtual std::optional<nlohmann::json> state_snapshot(
      const models::CurtainSettings& /*settings*/) const {
    return std::nullopt;
  }
};

class CurtainContentProvider {
 public:
  virtual ~CurtainContentProvider() = default;

  virtual std::string id() const = 0;
  virtual Text display_name() const = 0;
  virtual std::string source() const = 0;
  virtual bool is_active(const models::CurtainSettings& settings) const = 0;
  virtual std::optional<models::ResolvedCurtainContent> resolve_for_screen(
      const models::PhysicalDisplay& display, const models::CurtainSettings& settings) const = 0;
};

// Success with an optional note for the session, or a failure message.
using GuardActivation = Result<std::optional<Text>>;

class SleepGuard {
 public:
  virtual ~SleepGuard() = default;

  virtual std::string id() const = 0;
  virtual Text display_name() const = 0;
  virtual std::string source() const = 0;
  virtual bool should_activate(const models::CurtainSettings& settings) const = 0;
  virtual GuardActivation activate(const models::CurtainSettings& settings) = 0;
  // Must be safe to call when not active.
  virtual void deactivate() = 0;
  virtual std::optional<nlohmann::json> capability_snapshot() const { return std::nullopt; }

  // The two hooks below run WITHOUT the engine mutex, beside the other
  // operations on other threads; a guard that overrides them guards its own
  // state.
  //
  // Work that may wait long (an administrator prompt): called on the
  // transition worker before a lock starts, before the input tap swallows
  // input, when should_activate says yes. activate() then hands back what it
  // found. A lock that does not start after all deactivates the guard.
  virtual void prepare(const models::CurtainSettings& /*settings*/) {}
  // Refreshes what capability_snapshot() reports, for a probe too slow for
  // the snapshot (which runs under the mutex). Called by the background
  // watcher every cycle; the guard decides how often it really probes.
  // True when the reported value changed.
  virtual bool refresh_capability(util::MonotonicTime /*now*/) { return false; }
};

// Serves the edition's RPC methods ("invoke_extension"). Shared between the
// builder, the managed application state and the setup hook; guards its own
// state and may call the engine handle.
class ExtensionRpcHandler {
 public:
  virtual ~ExtensionRpcHandler() = default;

  // Called once by the setup hook, before the tray and the lock shortcut.
  virtual void on_setup(const deskapp::App& app, const engine::SharedCurtainEngine& engine) = 0;
  virtual util::Result<nlohmann::json, TextOrWords> handle_rpc(
      const deskapp::App& app, const engine::SharedCurtainEngine& engine, const std::string& method,
      const nlohmann::json& params) = 0;
};

using StrategyList = std::vector<std::unique_ptr<UnlockStrategy>>;
using ProviderList = std::vector<std::unique_ptr<CurtainContentProvider>>;
using GuardList = std::vector<std::unique_ptr<SleepGuard>>;

}  // namespace curtain_core::traits

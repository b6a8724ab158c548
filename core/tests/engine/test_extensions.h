// Extension objects for the engine tests. The engine owns them, so each
// reports what happened to it through a shared probe.
#pragma once

#include <atomic>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/engine/traits.h"

namespace engine_test {

using curtain_core::Result;
using curtain_core::Text;
namespace traits = curtain_core::traits;
namespace models = curtain_core::models;

struct Probe {
  std::atomic<int> resets{0};
  std::atomic<int> activations{0};
  std::atomic<int> deactivations{0};
};

// Resolves every display (or none) with its own id as `resolvedBy`.
class TestProvider final : public traits::CurtainContentProvider {
 public:
  TestProvider(std::string id, bool active, bool resolves = true)
      : id_(std::move(id)), active_(active), resolves_(resolves) {}
  std::string id() const override { return id_; }
  Text display_name() const override { return Text("backend:plugin.test"); }
  std::string source() const override { return "core"; }
  bool is_active(const models::CurtainSettings&) const override { return active_; }
  std::optional<models::ResolvedCurtainContent> resolve_for_screen(
      const models::PhysicalDisplay& d, const models::CurtainSettings&) const override {
    if (!resolves_) return std::nullopt;
    models::ResolvedCurtainContent c;
    c.screen_hardware_id = d.hardware_id;
    c.screen_name = d.name;
    c.mode = "solid";
    c.solid_color_hex = "#000000";
    c.image_fit = "cover";
    c.metadata = nlohmann::json::object();
    c.resolved_by = id_;
    return c;
  }

 private:
  std::string id_;
  bool active_;
  bool resolves_;
};

struct StrategyShape {
  std::string id = "test.strategy";
  bool enabled = true;
  std::vector<traits::RequiredScreen> required;
  bool needs_pointer = false;
  std::optional<std::size_t> buffer_len;
  std::optional<nlohmann::json> state;
};

// A strategy that says who it is, whether it is on and what it needs as
// its shape tells.
class ShapedStrategy : public traits::UnlockStrategy {
 public:
  explicit ShapedStrategy(StrategyShape shape) : shape_(std::move(shape)) {}
  std::string id() const override { return shape_.id; }
  Text display_name() const override { return Text("backend:plugin.test"); }
  std::string source() const override { return "core"; }
  bool is_enabled(const models::CurtainSettings&) const override { return shape_.enabled; }
  std::vector<traits::RequiredScreen> required_screens(
      const models::CurtainSettings&) const override {
    return shape_.required;
  }
  bool needs_pointer() const override { return shape_.needs_pointer; }

 protected:
  StrategyShape shape_;
};

// Only the base behaviour for keys and clicks.
class TestStrategy final : public ShapedStrategy {
 public:
  TestStrategy(StrategyShape shape, std::shared_ptr<Probe> probe)
      : ShapedStrategy(std::move(shape)), probe_(std::move(probe)) {}
  void reset() override { probe_->resets++; }
  std::optional<std::size_t> password_buffer_len() const override { return shape_.buffer_len; }
  std::optional<nlohmann::json> state_snapshot(const models::CurtainSettings&) const override {
    return shape_.state;
  }

 private:
  std::shared_ptr<Probe> probe_;
};

// A strategy that answers keys and clicks from a script (Ignored once the
// script runs out) and logs what it was fed. The engine calls it under its
// mutex; the log has its own.
struct Script {
  std::mutex mutex;
  std::deque<traits::UnlockOutcome> key_answers;
  std::deque<traits::UnlockOutcome> click_answers;
  std::vector<std::string> keys;    // "code|text"
  std::vector<std::string> clicks;  // "id|x|y|w|h"
  int resets = 0;

  void answer_keys(std::initializer_list<traits::UnlockOutcome> answers) {
    std::lock_guard<std::mutex> lock(mutex);
    key_answers.insert(key_answers.end(), answers);
  }
  void answer_clicks(std::initializer_list<traits::UnlockOutcome> answers) {
    std::lock_guard<std::mutex> lock(mutex);
    click_answers.insert(click_answers.end(), answers);
  }
  std::vector<std::string> fed_keys() {
    std::lock_guard<std::mutex> lock(mutex);
    return keys;
  }
  std::vector<std::string> fed_clicks() {
    std::lock_guard<std::mutex> lock(mutex);
    return clicks;
  }
  int reset_count() {
    std::lock_guard<std::mutex> lock(mutex);
    return resets;
  }
};

class ScriptedStrategy final : public ShapedStrategy {
 public:
  ScriptedStrategy(StrategyShape shape, std::shared_ptr<Script> script)
      : ShapedStrategy(std::move(shape)), script_(std::move(script)) {}
  void reset() override {
    std::lock_guard<std::mutex> lock(script_->mutex);
    script_->resets++;
  }
  traits::UnlockOutcome on_key_input(const std::string& code, const std::string& text,
                                     const traits::UnlockContext&) override {
    std::lock_guard<std::mutex> lock(script_->mutex);
    script_->keys.push_back(code + "|" + text);
    return next(script_->key_answers);
  }
  traits::UnlockOutcome on_pointer_click(const std::string& id, const traits::UnlockContext&,
                                         double x, double y, double w, double h) override {
    std::lock_guard<std::mutex> lock(script_->mutex);
    script_->clicks.push_back(id + "|" + fmt(x) + "|" + fmt(y) + "|" + fmt(w) + "|" + fmt(h));
    return next(script_->click_answers);
  }

 private:
  static traits::UnlockOutcome next(std::deque<traits::UnlockOutcome>& answers) {
    if (answers.empty()) return traits::UnlockOutcome::ignored();
    auto out = answers.front();
    answers.pop_front();
    return out;
  }
  static std::string fmt(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
  }

  std::shared_ptr<Script> script_;
};

struct GuardShape {
  std::string id = "test.guard";
  bool should = true;
  traits::GuardActivation activation = std::optional<Text>{};
  std::optional<nlohmann::json> caps;
};

class TestGuard final : public traits::SleepGuard {
 public:
  TestGuard(GuardShape shape, std::shared_ptr<Probe> probe)
      : shape_(std::move(shape)), probe_(std::move(probe)) {}
  std::string id() const override { return shape_.id; }
  Text display_name() const override { return Text("backend:plugin.guard"); }
  std::string source() const override { return "core"; }
  bool should_activate(const models::CurtainSettings&) const override { return shape_.should; }
  traits::GuardActivation activate(const models::CurtainSettings&) override {
    probe_->activations++;
    return shape_.activation;
  }
  void deactivate() override { probe_->deactivations++; }
  std::optional<nlohmann::json> capability_snapshot() const override { return shape_.caps; }

 private:
  GuardShape shape_;
  std::shared_ptr<Probe> probe_;
};

}  // namespace engine_test

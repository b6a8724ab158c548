// The edition's covers, hotspot unlock and display gate taking part in real
// locks: the engine of the edition's composition root on two simulated
// displays, driven through the lock screen's commands and the agent bridge.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bridge/raw_http_client.h"
#include "core/bridge/token_check.h"
#include "edition_fixture.h"

namespace apex_test {
namespace {

using nlohmann::json;

json override_for(const std::string& id, bool enabled, const std::string& mode, bool hud) {
  return {{"hardwareId", id},
          {"screenName", "Stored name"},
          {"enabledCustomAppearance", enabled},
          {"mode", mode},
          {"showAgentHud", hud}};
}

json point(const char* screen, const char* name, double x, double y) {
  return {{"id", "p"},          {"screenHardwareId", screen},
          {"screenName", name}, {"xNorm", x},
          {"yNorm", y},         {"radiusPx", 30}};
}

std::vector<std::string> event_kinds(const Json& state) {
  std::vector<std::string> kinds;
  for (const auto& e : state["activeSession"]["events"]) kinds.push_back(e["kind"]);
  return kinds;
}

std::size_t count(const std::vector<std::string>& kinds, const std::string& kind) {
  return static_cast<std::size_t>(std::count(kinds.begin(), kinds.end(), kind));
}

TEST_F(EditionTest, EveryDisplaysCoverComesFromItsOverrideOrTheGlobalCover) {
  start();
  {
    auto inner = engine_->inner()->lock();
    auto& s = inner->disk.settings;
    s.default_mode = "aurora";
    s.default_transparent_tint_pct = 40;
    s.default_custom_image_data_url = "data:image/png;base64,AAAA";
  }
  set_extension("apex.differential_curtains",
                {{"showAgentHudOnDefault", false},
                 {"screenOverrides",
                  {{kDisplayA, override_for(kDisplayA, true, "decoy_terminal", true)},
                   {kDisplayB, override_for(kDisplayB, false, "decoy_finder", true)},
                   {"NOT-CONNECTED", override_for("NOT-CONNECTED", true, "x", true)}}}});
  Json snap = snapshot();
  const Json covers = snap["resolvedScreenCurtains"];
  ASSERT_EQ(covers.size(), 2u);
  const Json a = covers[kDisplayA];
  EXPECT_EQ(a["mode"], "decoy_terminal");
  EXPECT_EQ(a["solidColorHex"], "#090d16");
  EXPECT_EQ(a["imageFit"], "cover");
  EXPECT_EQ(a["customImageDataUrl"], "data:image/png;base64,AAAA");  // none of its own
  EXPECT_EQ(a["metadata"], json({{"showAgentHud", true}, {"transparentTintPct", 40}}));
  EXPECT_EQ(a["screenName"],
            snap["displays"][0]["name"]);  // the display's name, not the stored one
  // A disabled override counts as none.
  const Json b = covers[kDisplayB];
  EXPECT_EQ(b["mode"], "aurora");
  EXPECT_EQ(b["metadata"], json({{"showAgentHud", false}, {"transparentTintPct", 40}}));
  for (const auto& c : covers) EXPECT_EQ(c["resolvedBy"], "apex");

  // An unreadable value, or none at all: the global cover, the overlay on.
  json broken = override_for(kDisplayA, true, "decoy_terminal", false);
  broken.erase("mode");
  set_extension("apex.differential_curtains", {{"screenOverrides", {{kDisplayA, broken}}}});
  snap = snapshot();
  for (const auto& c : snap["resolvedScreenCurtains"]) {
    EXPECT_EQ(c["mode"], "aurora");
    EXPECT_EQ(c["metadata"]["showAgentHud"], true);
  }
  engine_->inner()->lock()->disk.settings.extensions.erase("apex.differential_curtains");
  snap = snapshot();
  for (const auto& c : snap["resolvedScreenCurtains"]) {
    EXPECT_EQ(c["metadata"], json({{"showAgentHud", true}, {"transparentTintPct", 40}}));
    EXPECT_EQ(c["resolvedBy"], "apex");
  }
}

TEST_F(EditionTest, AThreePointSequenceUnlocksAndAWrongStepIsAFailedAttempt) {
  without_input_tap();
  start();
  set_password("abcd");
  set_extension("apex.hotspot",
                {{"enabled", true},
                 {"points",
                  {point(kDisplayA, "Left", 0.1, 0.1), point(kDisplayA, "Left", 0.5, 0.5),
                   point(kDisplayB, "Right", 0.9, 0.9)}}});
  ASSERT_TRUE(lock().ok());
  ASSERT_FALSE(engine_->inner()->lock()->tap_running);
  auto progress = [&] {
    return snapshot()["lockState"]["extensionState"]["apex.hotspot_sequence"];
  };
  EXPECT_EQ(progress(), json({{"progress", 0}, {"total", 3}}));

  // A stray first click costs nothing and is recorded as a blocked click.
  click(kDisplayA, 0.3, 0.8);
  Json state = snapshot()["lockState"];
  EXPECT_EQ(count(event_kinds(state), "physical_click_blocked"), 1u);
  EXPECT_EQ(state["activeSession"]["failedUnlockAttempts"], 0);
  EXPECT_EQ(engine_->inner()->lock()->limiter.failed_attempts(), 0u);

  // A wrong second click is a failed attempt the limiter counts.
  click(kDisplayA, 0.1, 0.1);
  EXPECT_EQ(progress(), json({{"progress", 1}, {"total", 3}}));
  click(kDisplayA, 0.9, 0.9);
  state = snapshot()["lockState"];
  EXPECT_EQ(state["lastAuthError"], text_json("apexBackend:hotspot.wrong"));
  EXPECT_EQ(state["activeSession"]["failedUnlockAttempts"], 1);
  EXPECT_EQ(count(event_kinds(state), "wrong_pointer_attempt"), 1u);
  EXPECT_EQ(engine_->inner()->lock()->limiter.failed_attempts(), 1u);
  EXPECT_EQ(state["extensionState"]["apex.hotspot_sequence"]["progress"], 0);

  // A correct step clears the error; the last point unlocks.
  click(kDisplayA, 0.1, 0.1);
  EXPECT_EQ(snapshot()["lockState"]["lastAuthError"], Json());
  click(kDisplayA, 0.5, 0.5);
  EXPECT_EQ(progress(), json({{"progress", 2}, {"total", 3}}));
  EXPECT_TRUE(locked());
  click(kDisplayB, 0.9, 0.9, 1440, 900);
  EXPECT_TRUE(eventually([&] { return !locked(); }));
  EXPECT_EQ(engine_->inner()->lock()->limiter.failed_attempts(), 0u);
  const Json last = snapshot()["lockState"]["lastCompletedSession"];
  ASSERT_FALSE(last["events"].empty());
  EXPECT_EQ(last["events"].back()["kind"], "unlocked");
}

// With a password and without one (where any key would do): the displays
// come first on every path but the recovery code.
class GateUnlockTest : public EditionTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GateUnlockTest, AMissingBoundDisplayHoldsEveryUnlockButTheRecoveryCode) {
  without_input_tap();  // the shield's own keys count
  start();
  const std::string password = GetParam();
  if (!password.empty()) set_password(password);
  set_extension("apex.display_gate", {{"boundVerificationScreenId", kDisplayB},
                                      {"boundVerificationScreenName", "Studio"},
                                      {"strictUnplugLockdown", true}});
  set_extension("apex.hotspot",
                {{"enabled", true},
                 {"points",
                  {point(kDisplayA, "Left", 0.1, 0.1), point(kDisplayB, "Ignored name", 0.2, 0.2),
                   point("GONE", "Side", 0.5, 0.5)}}});
  // The bound display first, then the displays of the points, each once.
  std::vector<curtain_core::traits::RequiredScreen> required;
  {
    auto inner = engine_->inner()->lock();
    required = inner->strategies[1]->required_screens(inner->settings());
  }
  EXPECT_EQ(required, (std::vector<curtain_core::traits::RequiredScreen>{
                          {kDisplayB, "Studio"}, {kDisplayA, "Left"}, {"GONE", "Side"}}));
  set_extension("apex.hotspot", {{"enabled", false}, {"points", json::array()}});

  ASSERT_TRUE(lock().ok());
  unplug_all_but_first();
  ASSERT_TRUE(eventually([&] { return !engine_->inner()->lock()->missing_bound_screens.empty(); }))
      << "the watcher never saw the display go";
  EXPECT_EQ(snapshot()["lockState"]["missingBoundScreens"], json::array({"Studio"}));

  const std::uint16_t port = engine_->inner()->lock()->bridge_port;
  ASSERT_NE(port, 0);
  const std::string token = engine_->inner()->lock()->bridge_token;
  auto post = [&](const std::string& target, const json& body) {
    bridge_test::RawHttpClient client(port);
    EXPECT_TRUE(client.connected());
    EXPECT_TRUE(client.send(bridge_test::make_request(
        "POST", target, {std::string(curtain_core::bridge::kTokenHeader) + ": " + token},
        body.dump())));
    auto reply = client.read_response(std::chrono::seconds(10));
    EXPECT_TRUE(reply);
    return reply ? *reply : bridge_test::RawResponse{};
  };
  const Json reconnect = text_json("backend:unlock.reconnect", {{"names", "Studio"}});
  for (int i = 0; i < 4; ++i) {  // more than the limiter lets pass for free
    const auto reply = post("/unlock", {{"password", password}});
    ASSERT_EQ(reply.status, 403u) << reply.body;
    const json body = json::parse(reply.body, nullptr, false);
    EXPECT_EQ(body["error"], reconnect) << reply.body;
  }
  const auto typed = call_main("verify_password_unlock", {{"password", password}});
  EXPECT_FALSE(typed.ok);
  EXPECT_EQ(typed.value(), reconnect);
  // A key on the shield, past the first moments of the lock.
  std::this_thread::sleep_for(900ms);
  call(curtain_core::shield_windows::label(kDisplayA), "frontend_shield_key_input",
       {{"keyCode", "KeyA"}, {"text", "a"}});
  EXPECT_EQ(snapshot()["lockState"]["lastAuthError"], reconnect);
  EXPECT_TRUE(locked());
  EXPECT_EQ(engine_->inner()->lock()->limiter.failed_attempts(), 0u);

  const auto reply = post("/emergency-unlock", {{"recoveryCode", recovery_code()}});
  EXPECT_EQ(reply.status, 200u) << reply.body;
  EXPECT_FALSE(locked());
}

INSTANTIATE_TEST_SUITE_P(PasswordOrNone, GateUnlockTest, ::testing::Values("abcd", ""));

}  // namespace
}  // namespace apex_test

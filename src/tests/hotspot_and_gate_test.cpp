// The hotspot sequence and the display gate's required displays, called as
// the engine calls them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/settings.h"
#include "src/extensions/display_gate.h"
#include "src/extensions/ext_settings.h"
#include "src/extensions/hotspot_unlock.h"

namespace apex_test {
namespace {

namespace apex = hushcurtain_apex_lib::apex_impl;
using curtain_core::Text;
using curtain_core::models::CurtainSettings;
using curtain_core::traits::RequiredScreen;
using curtain_core::traits::UnlockContext;
using curtain_core::traits::UnlockOutcome;
using nlohmann::json;
using Kind = UnlockOutcome::Kind;

json point(const std::string& screen, const std::string& name, double x, double y,
           double radius = 30) {
  return {{"id", "p"},  {"screenHardwareId", screen}, {"screenName", name}, {"xNorm", x},
          {"yNorm", y}, {"radiusPx", radius}};
}

CurtainSettings with_points(std::vector<json> points, bool enabled = true) {
  CurtainSettings s;
  s.extensions[apex::kHotspotKey] = {{"enabled", enabled}, {"points", points}};
  return s;
}

struct Click {
  const char* screen;
  double x, y;
};

class HotspotTest : public ::testing::Test {
 protected:
  UnlockOutcome click(const CurtainSettings& s, Click c, double w = 1440, double h = 900) {
    UnlockContext context{s, hash_};
    return strategy_.on_pointer_click(c.screen, context, c.x, c.y, w, h);
  }
  apex::HotspotUnlockStrategy strategy_;
  std::string hash_ = "";
};

// A, B and C on display A, far apart.
const CurtainSettings kAbc = with_points(
    {point("A", "Left", 0.1, 0.1), point("A", "Left", 0.5, 0.5), point("A", "Left", 0.9, 0.9)});
constexpr Click kA{"A", 0.1, 0.1}, kB{"A", 0.5, 0.5}, kC{"A", 0.9, 0.9}, kElsewhere{"A", 0.3, 0.8};

TEST_F(HotspotTest, Sequences) {
  struct Case {
    const char* what;
    std::vector<Click> clicks;
    std::vector<Kind> outcomes;
    std::size_t progress_after;
  };
  const std::vector<Case> cases = {
      {"in order", {kA, kB, kC}, {Kind::kProgress, Kind::kProgress, Kind::kUnlocked}, 0},
      {"a wrong second click", {kA, kElsewhere}, {Kind::kProgress, Kind::kFailed}, 0},
      {"the first point again starts over", {kA, kA}, {Kind::kProgress, Kind::kProgress}, 1},
      {"and goes on from there",
       {kA, kA, kB, kC},
       {Kind::kProgress, Kind::kProgress, Kind::kProgress, Kind::kUnlocked},
       0},
      {"a stray first click", {kElsewhere}, {Kind::kIgnored}, 0},
      {"the right spot on another display", {{"B", 0.1, 0.1}}, {Kind::kIgnored}, 0},
      {"out of order", {kB}, {Kind::kIgnored}, 0},
  };
  for (const auto& c : cases) {
    strategy_.reset();
    for (std::size_t i = 0; i < c.clicks.size(); ++i) {
      EXPECT_EQ(click(kAbc, c.clicks[i]).kind(), c.outcomes[i]) << c.what << ", click " << i;
    }
    EXPECT_EQ(strategy_.progress(), c.progress_after) << c.what;
  }
  strategy_.reset();
  click(kAbc, kA);
  click(kAbc, kB);
  EXPECT_EQ(click(kAbc, kC), UnlockOutcome::unlocked(Text("apexBackend:plugin.hotspot")));
  click(kAbc, kA);
  EXPECT_EQ(click(kAbc, kElsewhere), UnlockOutcome::failed(Text("apexBackend:hotspot.wrong")));
}

TEST_F(HotspotTest, HitRadiusHasAMinimumAndItsCircleHits) {
  // 1/32 of 960 is 30 and of 768 is 24, exactly.
  const double at_edge = 0.5 + 1.0 / 32;
  const double beyond = at_edge + 1e-9;
  const auto r30 = with_points({point("A", "A", 0.5, 0.5, 30)});
  const auto r10 = with_points({point("A", "A", 0.5, 0.5, 10)});
  struct Case {
    const CurtainSettings* settings;
    Click at;
    double width;
    bool hit;
  };
  const std::vector<Case> cases = {
      {&r30, {"A", at_edge, 0.5}, 960, true},
      {&r30, {"A", beyond, 0.5}, 960, false},
      {&r10, {"A", at_edge, 0.5}, 768, true},
      {&r10, {"A", beyond, 0.5}, 768, false},
      {&r10, {"A", 0.5, 0.5 + 20.0 / 900}, 1440, true},  // 20 units: within the minimum 24
      {&r10, {"A", 0.5, 0.5 + 25.0 / 900}, 1440, false},
  };
  for (const auto& c : cases) {
    strategy_.reset();
    const auto outcome = click(*c.settings, c.at, c.width, 900);
    EXPECT_EQ(outcome.kind(), c.hit ? Kind::kUnlocked : Kind::kIgnored)
        << c.at.x << "," << c.at.y << " on width " << c.width;
  }
  // The height scales y: on 2000 x 1000, 0.51 is 20 units off, 0.54 is 40.
  const auto wide = with_points({point("A", "A", 0.5, 0.5, 30)});
  EXPECT_EQ(click(wide, {"A", 0.51, 0.5}, 2000, 1000).kind(), Kind::kUnlocked);
  EXPECT_EQ(click(wide, {"A", 0.5, 0.54}, 2000, 1000).kind(), Kind::kIgnored);
}

TEST_F(HotspotTest, SwitchStateAndAShrunkList) {
  EXPECT_TRUE(strategy_.is_enabled(kAbc));
  EXPECT_TRUE(strategy_.needs_pointer());
  EXPECT_FALSE(strategy_.is_enabled(with_points({point("A", "A", 0.1, 0.1)}, false)));
  EXPECT_FALSE(strategy_.is_enabled(with_points({})));
  EXPECT_FALSE(strategy_.state_snapshot(with_points({})));
  EXPECT_EQ(strategy_.required_screens(kAbc), std::vector<RequiredScreen>{});

  click(kAbc, kA);
  click(kAbc, kB);
  const auto shrunk = with_points({point("A", "Left", 0.1, 0.1)});
  EXPECT_EQ(strategy_.state_snapshot(shrunk), json({{"progress", 2}, {"total", 1}}));
  // The next click tests the first point afresh.
  EXPECT_EQ(click(shrunk, kA).kind(), Kind::kUnlocked);
  EXPECT_EQ(strategy_.state_snapshot(kAbc), json({{"progress", 0}, {"total", 3}}));
}

CurtainSettings gate(json value, std::vector<json> points = {}, bool hotspot_on = true) {
  CurtainSettings s = with_points(std::move(points), hotspot_on);
  s.extensions[apex::kDisplayGateKey] = std::move(value);
  return s;
}

TEST(DisplayGateTest, RequiredDisplaysInTheirOrder) {
  struct Case {
    const char* what;
    CurtainSettings settings;
    bool enabled;
    std::vector<RequiredScreen> required;
  };
  const std::vector<Case> cases = {
      {"defaults", gate(apex::default_display_gate_config(), {}, false), false, {}},
      {"not strict",
       gate({{"boundVerificationScreenId", "D1"}, {"strictUnplugLockdown", false}}),
       false,
       {}},
      {"bound without a name", gate({{"boundVerificationScreenId", "D1"}}), true, {{"D1", "D1"}}},
      {"bound to the empty id", gate({{"boundVerificationScreenId", ""}}), true, {{"", ""}}},
      {"bound and hotspot displays",
       gate({{"boundVerificationScreenId", "D1"}, {"boundVerificationScreenName", "Studio"}},
            {point("D1", "Other", 0.1, 0.1), point("D2", "Side", 0.2, 0.2)}),
       true,
       {{"D1", "Studio"}, {"D2", "Side"}}},
      {"one display under two names",
       gate(json::object(), {point("D2", "First", 0.1, 0.1), point("D2", "Second", 0.2, 0.2),
                             point("D2", "Third", 0.3, 0.3)}),
       true,
       {{"D2", "First"}}},
      {"hotspot off", gate(json::object(), {point("D2", "Side", 0.1, 0.1)}, false), false, {}},
      {"bound with the hotspot off",
       gate({{"boundVerificationScreenId", "D1"}}, {point("D2", "Side", 0.1, 0.1)}, false),
       true,
       {{"D1", "D1"}}},
  };
  apex::DisplayHardwareGate g;
  for (const auto& c : cases) {
    EXPECT_EQ(g.is_enabled(c.settings), c.enabled) << c.what;
    EXPECT_EQ(g.required_screens(c.settings), c.required) << c.what;
    EXPECT_EQ(g.state_snapshot(c.settings), json::object()) << c.what;
  }
}

}  // namespace
}  // namespace apex_test

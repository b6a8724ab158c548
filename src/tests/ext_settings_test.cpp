// The three extension settings records: their registered defaults and how
// read_ext reads whatever is stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/settings.h"
#include "src/extensions/ext_settings.h"

namespace apex_test {
namespace {

namespace apex = hushcurtain_apex_lib::apex_impl;
using curtain_core::models::CurtainSettings;
using nlohmann::json;

CurtainSettings stored(const std::string& key, const json& value) {
  CurtainSettings s;
  s.extensions[key] = value;
  return s;
}

json point(const std::string& screen, json x, json y, json radius) {
  return {{"id", "p"},  {"screenHardwareId", screen}, {"screenName", "Screen"}, {"xNorm", x},
          {"yNorm", y}, {"radiusPx", radius}};
}

TEST(ExtSettingsTest, TheRegisteredDefaults) {
  EXPECT_EQ(apex::default_differential_config(),
            json::parse(R"({"showAgentHudOnDefault": true, "screenOverrides": {}})"));
  EXPECT_EQ(apex::default_hotspot_config(), json::parse(R"({"enabled": false, "points": []})"));
  EXPECT_EQ(apex::default_display_gate_config(), json::parse(R"({"boundVerificationScreenId": null,
                            "boundVerificationScreenName": null, "strictUnplugLockdown": true})"));
  // Free values: written out with their keys in ascending order.
  EXPECT_EQ(apex::default_differential_config().dump(),
            R"({"screenOverrides":{},"showAgentHudOnDefault":true})");
  // What the defaults read back as is what a missing key reads as.
  EXPECT_EQ(apex::read_ext<apex::HotspotExtConfig>(
                stored(apex::kHotspotKey, apex::default_hotspot_config())),
            apex::HotspotExtConfig{});
  EXPECT_EQ(apex::read_ext<apex::DisplayGateExtConfig>(
                stored(apex::kDisplayGateKey, apex::default_display_gate_config())),
            apex::DisplayGateExtConfig{});
}

TEST(ExtSettingsTest, HotspotValuesAsTheyReadBack) {
  struct Case {
    const char* what;
    json value;
    bool enabled;
    std::size_t points;
  };
  const json good = point("A", 0, 1, 30);
  json no_radius = good;
  no_radius.erase("radiusPx");
  json fractional = point("A", 0.25, 0.75, 10.5);
  const std::vector<Case> cases = {
      {"integers for numbers", {{"enabled", true}, {"points", {good}}}, true, 1},
      {"fractions", {{"enabled", true}, {"points", {fractional}}}, true, 1},
      {"unknown keys are skipped", {{"enabled", true}, {"points", {good}}, {"x", 1}}, true, 1},
      {"one point without its radius",
       {{"enabled", true}, {"points", {good, no_radius}}},
       false,
       0},
      {"the shorter array form", json::array({true}), true, 0},
      {"a point as an array", json::array({true, {json::array({"p", "A", "S", 0, 1, 30})}}), true,
       1},
      {"an over-long array", json::array({true, json::array(), 1}), false, 0},
      {"enabled as a string", {{"enabled", "yes"}, {"points", json::array()}}, false, 0},
      {"a bare string", "on", false, 0},
      {"null", nullptr, false, 0},
      {"points as an object", {{"enabled", true}, {"points", json::object()}}, false, 0},
  };
  for (const auto& c : cases) {
    const auto read = apex::read_ext<apex::HotspotExtConfig>(stored(apex::kHotspotKey, c.value));
    EXPECT_EQ(read.enabled, c.enabled) << c.what;
    EXPECT_EQ(read.points.size(), c.points) << c.what;
  }
  const auto read = apex::read_ext<apex::HotspotExtConfig>(
      stored(apex::kHotspotKey, {{"enabled", true}, {"points", {good}}}));
  ASSERT_EQ(read.points.size(), 1u);
  EXPECT_EQ(read.points[0].x_norm, 0.0);
  EXPECT_EQ(read.points[0].y_norm, 1.0);
  EXPECT_EQ(read.points[0].radius_px, 30.0);
  // No entry at all, or an entry under another key.
  EXPECT_EQ(apex::read_ext<apex::HotspotExtConfig>(CurtainSettings{}), apex::HotspotExtConfig{});
  EXPECT_EQ(apex::read_ext<apex::HotspotExtConfig>(stored("apex.other", {{"enabled", true}})),
            apex::HotspotExtConfig{});
}

TEST(ExtSettingsTest, DisplayGateBindingAsItReadsBack) {
  struct Case {
    json value;
    std::optional<std::string> bound;
    bool strict;
  };
  const std::vector<Case> cases = {
      {json::object(), std::nullopt, true},
      {{{"boundVerificationScreenId", nullptr}}, std::nullopt, true},
      {{{"boundVerificationScreenId", ""}}, "", true},  // the empty id binds
      {{{"boundVerificationScreenId", "D1"}, {"strictUnplugLockdown", false}}, "D1", false},
      {{{"boundVerificationScreenId", 7}}, std::nullopt, true},
      {json::array({"D1", nullptr, false}), "D1", false},
  };
  for (const auto& c : cases) {
    const auto read =
        apex::read_ext<apex::DisplayGateExtConfig>(stored(apex::kDisplayGateKey, c.value));
    EXPECT_EQ(read.bound_verification_screen_id, c.bound) << c.value;
    EXPECT_EQ(read.strict_unplug_lockdown, c.strict) << c.value;
  }
}

TEST(ExtSettingsTest, OverridesFillTheirDefaultsAndOneBadOneSpoilsAll) {
  const json minimal = {{"hardwareId", "A"},
                        {"screenName", "Left"},
                        {"enabledCustomAppearance", true},
                        {"mode", "m"}};
  auto read = apex::read_ext<apex::DifferentialCurtainsConfig>(
      stored(apex::kDifferentialCurtainsKey,
             {{"showAgentHudOnDefault", false}, {"screenOverrides", {{"A", minimal}}}}));
  EXPECT_FALSE(read.show_agent_hud_on_default);
  ASSERT_EQ(read.screen_overrides.count("A"), 1u);
  const auto& o = read.screen_overrides.at("A");
  EXPECT_EQ(o.solid_color_hex, "#090d16");
  EXPECT_EQ(o.image_fit, "cover");
  EXPECT_TRUE(o.show_agent_hud);
  EXPECT_FALSE(o.custom_image_data_url);

  json no_mode = minimal;
  no_mode.erase("mode");
  read = apex::read_ext<apex::DifferentialCurtainsConfig>(stored(
      apex::kDifferentialCurtainsKey,
      {{"showAgentHudOnDefault", false}, {"screenOverrides", {{"A", minimal}, {"B", no_mode}}}}));
  EXPECT_EQ(read, apex::DifferentialCurtainsConfig{});
}

TEST(ExtSettingsTest, ReadingLeavesTheStoredValueAsItWas) {
  const json odd = {{"enabled", "yes"}};
  const CurtainSettings s = stored(apex::kHotspotKey, odd);
  (void)apex::read_ext<apex::HotspotExtConfig>(s);
  EXPECT_EQ(s.extensions.at(apex::kHotspotKey), odd);
}

}  // namespace
}  // namespace apex_test

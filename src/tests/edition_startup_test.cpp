// The application as its composition root builds it: the first run's config
// file and what its snapshot lists of the edition.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/models/disk.h"
#include "edition_fixture.h"
#include "src/extensions/ext_settings.h"

namespace apex_test {
namespace {

using nlohmann::json;
namespace apex = hushcurtain_apex_lib::apex_impl;

TEST_F(EditionTest, AFirstRunWritesTheThreeDefaultsAndTheSnapshotListsTheEdition) {
  start();
  const auto path = curtain_core::models::curtain_data_dir() / "config-apex.json";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::stringstream text;
  text << in.rdbuf();
  const json file = json::parse(text.str(), nullptr, false);
  ASSERT_TRUE(file.is_object()) << text.str();
  const json extensions = file["settings"]["extensions"];
  EXPECT_EQ(extensions, json({{"apex.differential_curtains", apex::default_differential_config()},
                              {"apex.hotspot", apex::default_hotspot_config()},
                              {"apex.display_gate", apex::default_display_gate_config()}}))
      << text.str();

  const Json snap = snapshot();
  std::vector<std::string> strategies, providers;
  for (const auto& p : snap["registeredPlugins"]) {
    if (p["slot"] == "unlock_strategy") strategies.push_back(p["id"]);
    if (p["slot"] == "curtain_content") providers.push_back(p["id"]);
    if (p["source"] == "apex") {
      EXPECT_TRUE(p["name"]["key"].get<std::string>().starts_with("apexBackend:plugin.")) << p;
    }
  }
  EXPECT_EQ(strategies,
            (std::vector<std::string>{"core.password_unlock", "apex.display_hardware_gate",
                                      "apex.hotspot_sequence", "core.biometric_touch_id"}));
  EXPECT_EQ(providers, (std::vector<std::string>{"apex.differential_and_decoy_curtains",
                                                 "core.unified_curtain_content"}));
  ASSERT_EQ(snap["resolvedScreenCurtains"].size(), snap["displays"].size());
  for (const auto& d : snap["displays"]) {
    EXPECT_EQ(snap["resolvedScreenCurtains"][d["hardwareId"].get<std::string>()]["resolvedBy"],
              "apex");
  }
  // Defaults: neither the gate nor the hotspot is on.
  for (const auto& p : snap["registeredPlugins"]) {
    if (p["source"] == "apex" && p["slot"] == "unlock_strategy") {
      EXPECT_EQ(p["active"], false) << p;
    }
  }
  EXPECT_EQ(snap["lockState"]["extensionState"],
            json({{"apex.display_hardware_gate", json::object()}}));
}

}  // namespace
}  // namespace apex_test

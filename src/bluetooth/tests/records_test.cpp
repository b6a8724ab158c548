// The guard settings' reader names what was wrong; the runtime view writes
// its absent values as null.
#include <gtest/gtest.h>

#include <string>

#include "core/util/json.h"
#include "src/bluetooth/records.h"

namespace {

namespace bt = hushcurtain_apex_lib::apex_services::bluetooth;
namespace json = curtain_core::util::json;

const std::string kFields = R"("enabled":true,"disconnectGraceSec":5,"useRssiThreshold":false,)"
                            R"("rssiThresholdDbm":-80,"lockScope":"all_screens")";

TEST(GuardConfigReaderTest, ErrorsNameTheKey) {
  struct Case {
    std::string text;
    const char* named;
  };
  const Case cases[] = {
      {R"({"disconnectGraceSec":5,"useRssiThreshold":false,"rssiThresholdDbm":-80,"lockScope":"x"})",
       "enabled"},
      {"{" + kFields + R"(,"enabled":false})", "enabled"},
      {"{" + kFields + R"(,"selectedDevices":"AA"})", "sequence"},
      {"{" + kFields + R"(,"selectedDevices":[{"address":7,"name":"P"}]})", "string"},
      {"{" + kFields + R"(,"selectedDevices":[{"address":"AA"}]})", "name"},
      {"{" + kFields + R"(,"selectedDevices":null})", "null"},
  };
  for (const auto& c : cases) {
    auto read = json::read_text<bt::BluetoothGuardConfig>(c.text);
    ASSERT_FALSE(read.ok()) << c.text;
    EXPECT_NE(read.error().find(c.named), std::string::npos) << read.error();
  }
  auto plain = json::read_text<bt::BluetoothGuardConfig>("{" + kFields + "}");
  ASSERT_TRUE(plain.ok());
  EXPECT_TRUE(plain->selected_devices.empty());
}

TEST(GuardRuntimeWriterTest, AbsentValuesAreNull) {
  bt::BluetoothState state = bt::BluetoothState::fresh({});
  state.devices = {{"AA", "Phone", false, std::nullopt}};
  EXPECT_EQ(json::to_text(state.runtime_view()),
            R"({"listenState":"starting","guardState":"disabled","graceRemainingSec":null,)"
            R"("devices":[{"address":"AA","name":"Phone","near":false,"signalDbm":null}],)"
            R"("returnMarginDb":6,"silenceSec":15})");
}

}  // namespace

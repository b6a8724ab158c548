// The core display list: strict reading of the native answer, the records
// from the simulated displays, the framework-monitor fallback and unique
// hardware ids.
#include "core/platform/displays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macsim/displays.h"
#include "platform_test_support.h"

namespace curtain_core::platform {
namespace {

namespace md = macsim::displays;
using models::PhysicalDisplay;

const std::string kRecord =
    R"({"display_id":1,"hardware_id":"UUID-1","name":"Panel","x":0,"y":0,"width":1440,)"
    R"("height":900,"scale_factor":2,"is_builtin":true,"is_primary":true})";

std::vector<std::string> ids(const std::vector<PhysicalDisplay>& displays) {
  std::vector<std::string> out;
  for (const auto& d : displays) out.push_back(d.hardware_id);
  return out;
}

TEST(NativeDisplayJsonTest, StrictReading) {
  struct Case {
    const char* what;
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"one record", "[" + kRecord + "]", true},
      {"empty list", "[]", true},
      {"white space after the array", "[" + kRecord + "] \t\r\n", true},
      {"unknown key skipped", "[" + kRecord.substr(0, kRecord.size() - 1) + R"(,"vendor":7})" + "]",
       true},
      {"integer where a number is expected",
       R"([{"display_id":1,"hardware_id":"a","name":"n",)"
       R"("x":1.5,"y":-20,"width":10,"height":10,)"
       R"("scale_factor":1,"is_builtin":false,)"
       R"("is_primary":false}])",
       true},
      {"missing is_primary",
       R"([{"display_id":1,"hardware_id":"a","name":"n","x":0,"y":0,"width":1,"height":1,)"
       R"("scale_factor":1,"is_builtin":false}])",
       false},
      {"repeated key", "[" + kRecord.substr(0, kRecord.size() - 1) + R"(,"name":"Again"})" + "]",
       false},
      {"wrong type",
       R"([{"display_id":"1","hardware_id":"a","name":"n","x":0,"y":0,)"
       R"("width":1,"height":1,"scale_factor":1,"is_builtin":false,)"
       R"("is_primary":false}])",
       false},
      {"negative display id",
       R"([{"display_id":-1,"hardware_id":"a","name":"n","x":0,"y":0,)"
       R"("width":1,"height":1,"scale_factor":1,"is_builtin":false,)"
       R"("is_primary":false}])",
       false},
      {"trailing text", "[" + kRecord + "]x", false},
      {"object instead of array", kRecord, false},
      {"record as array", R"([[1,"a","n",0,0,1,1,1,false,false]])", false},
      {"empty text", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(parse_native_displays(c.text).ok(), c.ok);
  }
  auto parsed = parse_native_displays("[" + kRecord + "]");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(to_physical_display(parsed.value()[0]),
            (PhysicalDisplay{1, "UUID-1", "Panel", 0, 0, 1440, 900, 2, true, true}));
}

TEST(UniqueHardwareIdTest, OnlyCollidingIdsChange) {
  struct Case {
    std::vector<std::pair<std::uint32_t, std::string>> in;
    std::vector<std::string> out;
  };
  const Case cases[] = {
      {{{1, "A"}, {2, "B"}}, {"A", "B"}},
      {{{1, "A"}, {2, "A"}, {3, "A"}}, {"A", "A-2", "A-3"}},
      // The suffixed id would take another display's own id: suffix again.
      {{{1, "A"}, {2, "A"}, {3, "A-2"}}, {"A", "A-2-2", "A-2"}},
      {{{5, "X"}, {5, "X"}}, {"X", "X-5"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::vector<PhysicalDisplay> displays;
    for (const auto& [id, hw] : c.in) {
      PhysicalDisplay d;
      d.display_id = id;
      d.hardware_id = hw;
      displays.push_back(d);
    }
    make_hardware_ids_unique(displays);
    EXPECT_EQ(ids(displays), c.out);
  }
}

TEST(MonitorFallbackTest, MonitorsBecomeDisplaysInPoints) {
  const std::vector<deskapp::Monitor> monitors = {
      {"Studio", {0, 0}, {5120, 2880}, 2.0},
      {std::nullopt, {5120, -400}, {1920, 1080}, 0.5},  // a scale below 1 reads as 1
      {"", {-1000, 0}, {1000, 800}, 1.25},
  };
  EXPECT_EQ(
      displays_from_monitors(monitors),
      (std::vector<PhysicalDisplay>{
          {0, "MON-Studio-5120x2880", "Studio", 0, 0, 2560, 1440, 2, true, true},
          {1, "MON-Display 2-1920x1080", "Display 2", 5120, -400, 1920, 1080, 1, false, false},
          {2, "MON-Display 3-1000x800", "Display 3", -800, 0, 800, 640, 1.25, false, false},
      }));
}

class ConnectedDisplaysTest : public platform_test::AppTest {
 protected:
  static md::control::Display display(std::uint32_t id) {
    md::control::Display d;
    d.id = id;
    d.bounds = {0, 0, 1920, 1080};
    d.pixels_wide = 1920;
    d.vendor = 0x10AC;
    d.model = 0xA0B1;
    d.serial = 0;
    return d;
  }
};

TEST_F(ConnectedDisplaysTest, NativeListInOrderWithTheCoreFields) {
  auto builtin = display(1);
  builtin.bounds = {0, 0, 1512, 982};
  builtin.pixels_wide = 3024;
  builtin.uuid = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
  builtin.builtin = true;
  builtin.main = true;
  auto external = display(4);
  external.bounds = {1512, -300, 2560, 1440};
  external.pixels_wide = 2000;  // fewer pixels than points: scale 1
  external.uuid = "";           // empty UUID: numbers instead
  external.serial = 77;
  auto mirror = display(9);
  mirror.mirrors = 1;
  md::control::set_displays({builtin, mirror, external});
  md::Screen named;
  named.screen_number = 1;
  named.localized_name = "Built-in Liquid Retina XDR Display";
  md::control::set_screens({named});

  EXPECT_EQ(get_connected_displays(app_),
            (std::vector<PhysicalDisplay>{
                {1, "37D8832A-2D66-02CA-B9F7-8F30A301B230", "Built-in Liquid Retina XDR Display", 0,
                 0, 1512, 982, 2, true, true},
                {4, "CG-4268-41137-77-0", "External Display (10AC:A0B1)", 1512, -300, 2560, 1440, 1,
                 false, false},
            }));
}

TEST_F(ConnectedDisplaysTest, TwinDisplaysWithoutUuidGetShieldsOfTheirOwn) {
  md::control::set_displays({display(2), display(3)});
  EXPECT_EQ(ids(get_connected_displays(app_)),
            (std::vector<std::string>{"CG-4268-41137-0-0", "CG-4268-41137-0-0-3"}));
}

TEST_F(ConnectedDisplaysTest, OnlyTheFirst32Count) {
  std::vector<md::control::Display> many;
  for (std::uint32_t id = 1; id <= 33; ++id) {
    auto d = display(id);
    d.uuid = "UUID-" + std::to_string(id);
    many.push_back(d);
  }
  md::control::set_displays(many);
  const auto displays = get_connected_displays(app_);
  ASSERT_EQ(displays.size(), 32u);
  EXPECT_EQ(displays.back().display_id, 32u);
}

TEST_F(ConnectedDisplaysTest, UnusableNativeAnswerFallsBackToTheMonitors) {
  sim_->set_monitors({{"Left", {0, 0}, {2880, 1800}, 2.0}, {"Left", {2880, 0}, {2880, 1800}, 2.0}});
  const std::vector<PhysicalDisplay> monitors = {
      {0, "MON-Left-2880x1800", "Left", 0, 0, 1440, 900, 2, true, true},
      {1, "MON-Left-2880x1800-1", "Left", 1440, 0, 1440, 900, 2, false, false},
  };
  // No displays online, and a list that cannot be read: both answer "[]".
  EXPECT_EQ(get_connected_displays(app_), monitors);
  md::control::set_displays({display(1)});
  md::control::set_list_error(1001);
  EXPECT_EQ(get_connected_displays(app_), monitors);

  const std::string lacking =
      R"([{"display_id":1,"hardware_id":"a","name":"n","x":0,"y":0,"width":1,"height":1,)"
      R"("scale_factor":1,"is_builtin":false}])";
  const std::string repeating =
      "[" + kRecord.substr(0, kRecord.size() - 1) + R"(,"is_primary":false})" + "]";
  EXPECT_EQ(displays_from_native_answer(app_, lacking), monitors);
  EXPECT_EQ(displays_from_native_answer(app_, repeating), monitors);
  EXPECT_EQ(displays_from_native_answer(app_, std::nullopt), monitors);
  EXPECT_EQ(displays_from_native_answer(app_, "[" + kRecord + "]").size(), 1u);

  sim_->fail_monitor_queries(true);
  EXPECT_TRUE(displays_from_native_answer(app_, "[]").empty());
}

TEST_F(ConnectedDisplaysTest, InvalidUtf8InTheAnswerIsReplaced) {
  const std::string text = R"([{"display_id":1,"hardware_id":"a","name":"Bad )"
                           "\xFF"
                           R"(","x":0,"y":0,"width":1,"height":1,"scale_factor":1,)"
                           R"("is_builtin":false,"is_primary":true}])";
  const auto displays = displays_from_native_answer(app_, text);
  ASSERT_EQ(displays.size(), 1u);
  EXPECT_EQ(displays[0].name, "Bad \xEF\xBF\xBD");
}

}  // namespace
}  // namespace curtain_core::platform

// The native display list: records and their key order, mirrors, hardware
// ids, names, scale factors, the 32-display cap and failures.
#include <limits>
#include <nlohmann/json.hpp>

#include "core/native/displays.h"
#include "macsim/displays.h"
#include "native_test_support.h"

namespace native_test {
namespace {

namespace md = macsim::displays;

std::string displays_json() {
  char* text = hush_macos_get_displays_json();
  std::string copy = text ? text : "<null>";
  hush_macos_free_cstr(text);
  return copy;
}

nlohmann::json displays() {
  return nlohmann::json::parse(displays_json());
}

md::control::Display display(std::uint32_t id, double x = 0, double width = 1440,
                             std::size_t pixels = 2880) {
  md::control::Display d;
  d.id = id;
  d.bounds = {x, 0, width, 900};
  d.pixels_wide = pixels;
  d.vendor = 0x10AC;
  d.model = 0xA0B1;
  d.serial = 77;
  return d;
}

md::Screen screen(std::uint32_t number, std::optional<std::string> name) {
  md::Screen s;
  s.screen_number = number;
  s.localized_name = std::move(name);
  return s;
}

class DisplaysTest : public NativeTest {};

TEST_F(DisplaysTest, RecordCarriesEveryKeyInOrder) {
  auto builtin = display(1);
  builtin.uuid = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
  builtin.builtin = true;
  builtin.main = true;
  md::control::set_displays({builtin});
  md::control::set_screens({screen(1, "Color LCD")});
  EXPECT_EQ(displays_json(),
            R"([{"display_id":1,"hardware_id":"37D8832A-2D66-02CA-B9F7-8F30A301B230",)"
            R"("name":"Color LCD","x":0.0,"y":0.0,"width":1440.0,"height":900.0,)"
            R"("scale_factor":2.0,"is_builtin":true,"is_primary":true}])");
}

TEST_F(DisplaysTest, MirroringDisplayIsSkippedAndTheMirroredOneListed) {
  auto main = display(1);
  auto mirror = display(2, 1440);
  mirror.mirrors = 1;
  auto third = display(3, 2880);
  md::control::set_displays({main, mirror, third});
  const auto list = displays();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["display_id"], 1);
  EXPECT_EQ(list[1]["display_id"], 3);
}

TEST_F(DisplaysTest, HardwareIdFallsBackToNumbersWithoutUuid) {
  auto no_uuid = display(1);
  no_uuid.builtin = true;
  auto empty_uuid = display(2);
  empty_uuid.uuid = "";
  md::control::set_displays({no_uuid, empty_uuid});
  const auto list = displays();
  EXPECT_EQ(list[0]["hardware_id"], "CG-4268-41137-77-1");
  EXPECT_EQ(list[1]["hardware_id"], "CG-4268-41137-77-0");
}

TEST_F(DisplaysTest, NamesComeFromScreensElseFromTheKind) {
  auto builtin = display(1);
  builtin.builtin = true;
  md::control::set_displays({builtin, display(2), display(3), display(4)});
  md::Screen unnumbered;
  unnumbered.localized_name = "Nameless";
  md::control::set_screens(
      {screen(3, ""), screen(4, "DELL U2720Q"), unnumbered, screen(2, std::nullopt)});
  const auto list = displays();
  EXPECT_EQ(list[0]["name"], "Built-in Retina Display");
  EXPECT_EQ(list[1]["name"], "External Display (10AC:A0B1)");
  EXPECT_EQ(list[2]["name"], "External Display (10AC:A0B1)");  // an empty name does not count
  EXPECT_EQ(list[3]["name"], "DELL U2720Q");
}

TEST_F(DisplaysTest, ScaleIsPixelsPerPointAndNeverBelowOne) {
  md::control::set_displays({display(1, 0, 1440, 2880), display(2, 0, 1920, 1920),
                             display(3, 0, 1920, 1000), display(4, 0, 0, 2880),
                             display(5, 0, 1280, 1600)});
  const auto list = displays();
  EXPECT_EQ(list[0]["scale_factor"], 2.0);
  EXPECT_EQ(list[1]["scale_factor"], 1.0);
  EXPECT_EQ(list[2]["scale_factor"], 1.0);
  EXPECT_EQ(list[3]["scale_factor"], 1.0);
  EXPECT_EQ(list[4]["scale_factor"], 1.25);
}

TEST_F(DisplaysTest, OnlyTheFirst32OnlineDisplaysCount) {
  std::vector<md::control::Display> many;
  for (std::uint32_t id = 1; id <= 33; ++id) many.push_back(display(id));
  md::control::set_displays(many);
  const auto list = displays();
  ASSERT_EQ(list.size(), 32u);
  EXPECT_EQ(list[31]["display_id"], 32);
}

TEST_F(DisplaysTest, FailuresAnswerAnEmptyList) {
  EXPECT_EQ(displays_json(), "[]");  // no display at all
  md::control::set_displays({display(1)});
  md::control::set_list_error(1001);
  EXPECT_EQ(displays_json(), "[]");
  md::control::set_list_error(0);
  auto broken = display(1);
  broken.bounds.width = std::numeric_limits<double>::infinity();
  md::control::set_displays({broken});
  EXPECT_EQ(displays_json(), "[]");
  hush_macos_free_cstr(nullptr);
}

TEST_F(DisplaysTest, InvalidUtf8InANameIsReplaced) {
  md::control::set_displays({display(1)});
  md::control::set_screens({screen(1, std::string("Bad\xFF"))});
  EXPECT_EQ(displays()[0]["name"], "Bad\xEF\xBF\xBD");
}

}  // namespace
}  // namespace native_test

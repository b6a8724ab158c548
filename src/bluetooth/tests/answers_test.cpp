// Reading the natives' answers, and the one normal form of an address.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "src/bluetooth/answers.h"

namespace {

namespace bt = hushcurtain_apex_lib::apex_platform::bluetooth;
using bt::ListenState;

char* heap_text(const char* text) {
  char* out = static_cast<char*>(std::malloc(std::strlen(text) + 1));
  std::strcpy(out, text);
  return out;
}

TEST(CanonicalAddressTest, NormalForms) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"aa-bb-cc-dd-ee-0f", "AA:BB:CC:DD:EE:0F"},
      {"AA:BB:CC:DD:EE:0F", "AA:BB:CC:DD:EE:0F"},
      {"aabbccddee0f", "AA:BB:CC:DD:EE:0F"},
      {"  aa:bb:cc:dd:ee:0f\n", "AA:BB:CC:DD:EE:0F"},
      {" aa-bb-cc-dd-ee ", "AA-BB-CC-DD-EE"},                // 10 digits: trimmed, upper-cased
      {"aa:bb:cc:dd:ee:ff:01", "AA:BB:CC:DD:EE:FF:01"},      // 14 digits
      {"face aa:bb:cc:dd:ee:ff", "FACE AA:BB:CC:DD:EE:FF"},  // letters of words count too
      {"", ""},
      {" \t ", ""},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\xA9"},  // non-ASCII letters stay
  };
  for (const auto& c : cases) EXPECT_EQ(bt::canonical_address(c.in), c.out) << c.in;
}

TEST(HeardAnswerTest, ReadsAndRejectsWhole) {
  auto heard = bt::read_heard(
      R"({"devices":[{"name":"Phone","samples":[[0,-60],[1500,-61]]},{"name":"Tag"}],"state":"on"})");
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->state, ListenState::kOn);
  ASSERT_EQ(heard->devices.size(), 2u);
  EXPECT_EQ(heard->devices[0].samples, (std::vector<bt::Sample>{{0, -60}, {1500, -61}}));
  EXPECT_TRUE(heard->devices[1].samples.empty());
  // Without "state": starting.
  EXPECT_EQ(bt::read_heard(R"({"devices":[]})")->state, ListenState::kStarting);
  EXPECT_EQ(bt::read_heard(R"({"state":"needs_own_app","extra":1})")->state,
            ListenState::kNeedsOwnApp);

  for (const char* bad : {
           R"({"state":"sleeping","devices":[]})",
           R"({"devices":[{"samples":[]}]})",
           R"({"devices":[{"name":"P","samples":[[0,-60,1]]}]})",
           R"({"devices":[{"name":"P","samples":[[-1,-60]]}]})",
           R"({"devices":[{"name":"P","samples":[[1.5,-60]]}]})",
           R"({"state":"on","state":"off"})",
           R"({"state":"on"} x)",
           R"(["on",[]])",
       }) {
    EXPECT_FALSE(bt::read_heard(bad)) << bad;
  }
  // An unreadable or missing answer stands by.
  EXPECT_EQ(bt::take_heard(heap_text(R"({"state":7})")), bt::Heard{});
  EXPECT_EQ(bt::take_heard(nullptr), bt::Heard{});
}

TEST(PairedAnswerTest, ReadsCanonicalAndRejectsWhole) {
  auto paired = bt::take_paired(heap_text(
      R"({"devices":[{"address":"aa-bb-cc-dd-ee-ff","name":"Watch","connected":true,"rssi":-55},)"
      R"({"address":"11:22:33:44:55:66","name":"Keys","rssi":null}]})"));
  ASSERT_EQ(paired.size(), 2u);
  EXPECT_EQ(paired[0], (bt::PairedDevice{"AA:BB:CC:DD:EE:FF", "Watch", true, -55}));
  EXPECT_EQ(paired[1], (bt::PairedDevice{"11:22:33:44:55:66", "Keys", false, std::nullopt}));
  EXPECT_TRUE(bt::take_paired(heap_text("{}")).empty());

  for (const char* bad : {
           R"({"devices":[{"address":"AA"}]})",
           R"({"devices":[{"name":"Keys"}]})",
           R"({"devices":[{"address":"AA","name":"K","connected":1}]})",
           R"({"devices":[{"address":"AA","name":"K","rssi":-1.5}]})",
       }) {
    EXPECT_FALSE(bt::read_paired(bad)) << bad;
    EXPECT_TRUE(bt::take_paired(heap_text(bad)).empty()) << bad;
  }
}

}  // namespace

// Physical input per event type: what is reported with which kind, what
// passes and what is dropped silently, with every display locked and with
// only some locked.
#include "macsim/processes.h"
#include "native_test_support.h"

namespace native_test {
namespace {

namespace ev = macsim::events;

struct DispatchCase {
  const char* label;
  ev::Event event;
  bool passes;
  std::vector<PhysicalReport> reports;
};

ev::Event mouse(std::uint32_t type, std::int64_t button, double dx, double dy,
                macsim::Point location = {}) {
  auto e = event_of(type);
  e.button = button;
  e.delta_x = dx;
  e.delta_y = dy;
  e.location = location;
  return e;
}

ev::Event repeated(ev::Event e) {
  e.autorepeat = 1;
  return e;
}

ev::Event system_defined(std::int16_t subtype, std::int64_t data1) {
  auto e = event_of(ev::kSystemDefined);
  e.subtype = subtype;
  e.data1 = data1;
  return e;
}

ev::Event at(ev::Event e, macsim::Point location) {
  e.location = location;
  return e;
}

void run_case(const DispatchCase& c) {
  SCOPED_TRACE(c.label);
  RecorderA::clear();
  auto event = c.event;
  const bool passed = hid_tap_callback(nullptr, event.type, &event, nullptr) != nullptr;
  EXPECT_EQ(passed, c.passes);
  EXPECT_EQ(RecorderA::physical(), c.reports);
  EXPECT_TRUE(RecorderA::agents().empty());
}

class TapDispatchTest : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    use_recorder_a();
  }
};

TEST_F(TapDispatchTest, FullLockDropsEverythingAndReportsByType) {
  hush_macos_set_locked_rects(0, nullptr, 0);
  constexpr std::uint64_t kShift = 0x20000;
  const std::vector<DispatchCase> cases = {
      {"left_down",
       mouse(ev::kLeftMouseDown, 0, 3, -2),
       false,
       {{HUSH_INPUT_MOUSE_DOWN, 0, 0, 0, "", 3, -2}}},
      {"right_down",
       mouse(ev::kRightMouseDown, 1, 0.5, 0),
       false,
       {{HUSH_INPUT_MOUSE_DOWN, 1, 0, 0, "", 0.5, 0}}},
      {"other_down",
       mouse(ev::kOtherMouseDown, 4, 0, 0),
       false,
       {{HUSH_INPUT_MOUSE_DOWN, 4, 0, 0, "", 0, 0}}},
      {"left_up", mouse(ev::kLeftMouseUp, 0, 0, 0), false, {}},
      {"right_up", mouse(ev::kRightMouseUp, 1, 0, 0), false, {}},
      {"other_up", mouse(ev::kOtherMouseUp, 2, 0, 0), false, {}},
      {"moved",
       mouse(ev::kMouseMoved, 0, 7, 8),
       false,
       {{HUSH_INPUT_POINTER_MOVED, 0, 0, 0, "", 7, 8}}},
      {"left_dragged",
       mouse(ev::kLeftMouseDragged, 0, -1, 1),
       false,
       {{HUSH_INPUT_POINTER_MOVED, 0, 0, 0, "", -1, 1}}},
      {"right_dragged",
       mouse(ev::kRightMouseDragged, 1, 2, 2),
       false,
       {{HUSH_INPUT_POINTER_MOVED, 0, 0, 0, "", 2, 2}}},
      {"other_dragged",
       mouse(ev::kOtherMouseDragged, 2, 3, 3),
       false,
       {{HUSH_INPUT_POINTER_MOVED, 0, 0, 0, "", 3, 3}}},
      {"key_down",
       key_down(0, u"A", kShift),
       false,
       {{HUSH_INPUT_KEY_DOWN, 0, 0, kShift, "A", 0, 0}}},
      {"key_repeat", repeated(key_down(0, u"a")), false, {}},
      {"key_up", event_of(ev::kKeyUp), false, {}},
      {"flags_changed", event_of(ev::kFlagsChanged), false, {}},
      {"scroll",
       mouse(ev::kScrollWheel, 0, 0, -4),
       false,
       {{HUSH_INPUT_SCROLL, 0, 0, 0, "", 0, -4}}},
      {"system_key_down",
       system_defined(8, (16 << 16) | 0x0A00),
       false,
       {{HUSH_INPUT_SYSTEM_KEY, 0, 0, 0, "", 0, 0}}},
      {"system_key_high_bits_ignored",
       system_defined(8, (std::int64_t{1} << 40) | 0x0A00),
       false,
       {{HUSH_INPUT_SYSTEM_KEY, 0, 0, 0, "", 0, 0}}},
      {"system_key_up", system_defined(8, 0x0B00), false, {}},
      {"system_key_repeat", system_defined(8, 0x0A01), false, {}},
      {"system_other_subtype", system_defined(7, 0x0A00), false, {}},
      {"unknown_type", event_of(13), false, {}},
  };
  for (const auto& c : cases) run_case(c);
}

TEST_F(TapDispatchTest, KeyTextIsUtf8OfAtMostEightUnits) {
  const std::vector<DispatchCase> cases = {
      {"no_characters", key_down(49), false, {{HUSH_INPUT_KEY_DOWN, 0, 49, 0, "", 0, 0}}},
      {"eight_units_kept",
       key_down(0, u"abcdefghij"),
       false,
       {{HUSH_INPUT_KEY_DOWN, 0, 0, 0, "abcdefgh", 0, 0}}},
      {"non_ascii", key_down(0, u"é中"), false, {{HUSH_INPUT_KEY_DOWN, 0, 0, 0, "é中", 0, 0}}},
      {"surrogate_pair",
       key_down(0, u"\U0001F600"),
       false,
       {{HUSH_INPUT_KEY_DOWN, 0, 0, 0, "\xF0\x9F\x98\x80", 0, 0}}},
      {"lone_surrogate",
       key_down(0, std::u16string(1, char16_t{0xD800})),
       false,
       {{HUSH_INPUT_KEY_DOWN, 0, 0, 0, "\xEF\xBF\xBD", 0, 0}}},
  };
  for (const auto& c : cases) run_case(c);
}

TEST_F(TapDispatchTest, PartialLockPassesInputOnUnlockedDisplays) {
  const HushRect locked[] = {{0, 0, 1440, 900}};
  hush_macos_set_locked_rects(1, locked, 1);
  const macsim::Point outside{2000, 100};
  const macsim::Point inside{10, 20};
  const macsim::Point right_edge{1440, 20};  // the right edge belongs to the next display
  const std::vector<DispatchCase> cases = {
      {"outside_click", mouse(ev::kLeftMouseDown, 0, 0, 0, outside), true, {}},
      {"outside_move", mouse(ev::kMouseMoved, 0, 1, 1, outside), true, {}},
      {"outside_key", at(key_down(0, u"a"), outside), true, {}},
      {"outside_scroll", mouse(ev::kScrollWheel, 0, 0, 3, outside), true, {}},
      {"outside_command_t",
       at(key_down(17, u"t", ev::kFlagCommand | 0x8), outside),
       false,
       {{HUSH_INPUT_KEY_DOWN, 0, 17, ev::kFlagCommand | 0x8, "t", 0, 0}}},
      {"outside_command_t_repeat",
       at(repeated(key_down(17, u"", ev::kFlagCommand)), outside),
       false,
       {{HUSH_INPUT_KEY_DOWN, 0, 17, ev::kFlagCommand, "t", 0, 0}}},
      {"outside_t_without_command", at(key_down(17, u"t"), outside), true, {}},
      {"outside_command_other_key", at(key_down(1, u"s", ev::kFlagCommand), outside), true, {}},
      {"edge_click", mouse(ev::kLeftMouseDown, 0, 0, 0, right_edge), true, {}},
      {"inside_left_down",
       mouse(ev::kLeftMouseDown, 0, 5, 5, inside),
       false,
       {{HUSH_INPUT_CLICK_AT, 0, 0, 0, "", 10, 20}}},
      {"inside_right_down",
       mouse(ev::kRightMouseDown, 1, 0, 0, inside),
       false,
       {{HUSH_INPUT_CLICK_AT, 1, 0, 0, "", 10, 20}}},
      {"inside_other_down",
       mouse(ev::kOtherMouseDown, 3, 0, 0, inside),
       false,
       {{HUSH_INPUT_CLICK_AT, 3, 0, 0, "", 10, 20}}},
      {"inside_move", mouse(ev::kMouseMoved, 0, 1, 1, inside), true, {}},
      {"inside_drag", mouse(ev::kLeftMouseDragged, 0, 1, 1, inside), false, {}},
      {"inside_up", mouse(ev::kLeftMouseUp, 0, 0, 0, inside), false, {}},
      {"inside_key",
       at(key_down(0, u"q"), inside),
       false,
       {{HUSH_INPUT_KEY_DOWN, 0, 0, 0, "q", 0, 0}}},
      {"inside_key_repeat", at(repeated(key_down(0, u"q")), inside), false, {}},
      {"inside_scroll", mouse(ev::kScrollWheel, 0, 0, 3, inside), false, {}},
      {"inside_system_key", at(system_defined(8, 0x0A00), inside), false, {}},
  };
  for (const auto& c : cases) run_case(c);
}

TEST_F(TapDispatchTest, OnlyTheFirstSixteenRectanglesCount) {
  std::vector<HushRect> rects;
  for (int i = 0; i < 17; ++i) rects.push_back({i * 100.0, 0, 100, 100});
  hush_macos_set_locked_rects(1, rects.data(), rects.size());
  run_case({"in_16th",
            mouse(ev::kLeftMouseDown, 0, 0, 0, {1550, 50}),
            false,
            {{HUSH_INPUT_CLICK_AT, 0, 0, 0, "", 1550, 50}}});
  run_case({"in_17th", mouse(ev::kLeftMouseDown, 0, 0, 0, {1650, 50}), true, {}});
}

TEST_F(TapDispatchTest, PartialLockWithoutRectanglesLocksNothing) {
  hush_macos_set_locked_rects(1, nullptr, 5);
  run_case({"click", mouse(ev::kLeftMouseDown, 0, 0, 0, {10, 10}), true, {}});
  // Back to every display locked.
  hush_macos_set_locked_rects(0, nullptr, 0);
  run_case({"click_full",
            mouse(ev::kLeftMouseDown, 0, 0, 0, {10, 10}),
            false,
            {{HUSH_INPUT_MOUSE_DOWN, 0, 0, 0, "", 0, 0}}});
}

TEST_F(TapDispatchTest, InputDeviceUtilityIsHandledAsHardware) {
  macsim::processes::control::set_path(900, "/usr/local/bin/linearmouse");
  const HushRect locked[] = {{0, 0, 100, 100}};
  hush_macos_set_locked_rects(1, locked, 1);
  auto click = mouse(ev::kLeftMouseDown, 0, 0, 0, {50, 50});
  click.source_pid = 900;
  run_case({"utility_click_inside", click, false, {{HUSH_INPUT_CLICK_AT, 0, 0, 0, "", 50, 50}}});
  click.location = {500, 50};
  run_case({"utility_click_outside", click, true, {}});
}

TEST_F(TapDispatchTest, DisableNoticePassesWithoutReport) {
  auto notice = event_of(ev::kTapDisabledByTimeout);
  run_case({"timeout_notice", notice, true, {}});
  notice.type = ev::kTapDisabledByUserInput;
  run_case({"user_input_notice", notice, true, {}});
}

}  // namespace
}  // namespace native_test

// Recorded XInput 2 device events of floated devices, translated into HID
// stream events and posted through a tap, as the live capture does: the
// tap sees key codes, text, flags, buttons, deltas and scrolls as a macOS
// HID tap would.
#include "xi2_translate.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "macsim/event_tap.h"

namespace deskapp::gui_testing {
namespace {

namespace ev = macsim::events;
namespace et = macsim::event_tap;
using gtk::Xi2DeviceEvent;

// What the server's keymap gives for the keys below ("us" layout).
std::uint32_t us_keysym(int keycode, unsigned mods, unsigned /*group*/) {
  const bool shift = (mods & 1u) != 0;
  switch (keycode) {
    case 38:
      return shift ? 'A' : 'a';
    case 10:
      return shift ? '!' : '1';
    case 36:
      return 0xff0d;  // Return
    case 22:
      return 0xff08;  // BackSpace
    case 119:
      return 0xffff;  // Delete
    case 50:
      return 0xffe1;  // Shift_L
    case 47:
      return shift ? ':' : ';';
    case 48:
      return 0xe9;  // eacute on a French key
    default:
      return 0;
  }
}

gtk::Xi2Translator translator() {
  return gtk::Xi2Translator(
      &us_keysym,
      [](double x, double y) {
        return macsim::Point{x - 10, y};
      },
      [] {
        return macsim::Point{300, 200};
      });
}

Xi2DeviceEvent key(int evtype, int keycode, unsigned mods = 0, int flags = 0) {
  Xi2DeviceEvent e;
  e.evtype = evtype;
  e.deviceid = 6;  // "Xvfb keyboard"
  e.detail = keycode;
  e.mods = mods;
  e.flags = flags;
  return e;
}

Xi2DeviceEvent pointer(int evtype, int button, double x, double y) {
  Xi2DeviceEvent e;
  e.evtype = evtype;
  e.deviceid = 7;  // "Xvfb mouse"
  e.detail = button;
  e.root_x = x;
  e.root_y = y;
  return e;
}

TEST(Xi2Translate, KeysBecomeMacKeyCodesWithTextAndFlags) {
  auto t = translator();
  struct Case {
    const char* name;
    Xi2DeviceEvent in;
    std::uint32_t type;
    std::int64_t key_code;
    std::u16string text;
    std::uint64_t flags;
    std::int64_t autorepeat;
  };
  const Case cases[] = {
      {"a", key(gtk::kXiKeyPress, 38), ev::kKeyDown, 0, u"a", 0, 0},
      {"shift a", key(gtk::kXiKeyPress, 38, 1), ev::kKeyDown, 0, u"A", 0x20000, 0},
      {"release", key(gtk::kXiKeyRelease, 38), ev::kKeyUp, 0, u"", 0, 0},
      {"held", key(gtk::kXiKeyPress, 38, 0, gtk::kXiKeyRepeat), ev::kKeyDown, 0, u"a", 0, 1},
      {"digit", key(gtk::kXiKeyPress, 10), ev::kKeyDown, 18, u"1", 0, 0},
      {"return", key(gtk::kXiKeyPress, 36), ev::kKeyDown, 36, u"\r", 0, 0},
      {"backspace types DEL", key(gtk::kXiKeyPress, 22), ev::kKeyDown, 51, u"\x7f", 0, 0},
      {"forward delete", key(gtk::kXiKeyPress, 119), ev::kKeyDown, 117, u"", 0, 0},
      {"shift key", key(gtk::kXiKeyPress, 50), ev::kKeyDown, 56, u"", 0, 0},
      {"super t", key(gtk::kXiKeyPress, 28, 1u << 6), ev::kKeyDown, 17, u"", 0x100000, 0},
      {"ctrl alt caps", key(gtk::kXiKeyPress, 47, 4 | 8 | 2), ev::kKeyDown, 41, u";", 0xD0000, 0},
      {"accent", key(gtk::kXiKeyPress, 48), ev::kKeyDown, 39, u"\u00e9", 0, 0},
      {"no mac key", key(gtk::kXiKeyPress, 8 + 240), ev::kKeyDown, -1, u"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = t.translate(c.in);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->type, c.type);
    EXPECT_EQ(out->key_code, c.key_code);
    EXPECT_EQ(out->text, c.text);
    EXPECT_EQ(out->flags, c.flags);
    EXPECT_EQ(out->autorepeat, c.autorepeat);
    EXPECT_EQ(out->source_pid, 0);  // hardware input
    EXPECT_EQ(out->location, (macsim::Point{300, 200}));
  }
}

TEST(Xi2Translate, ButtonsMovesDragsAndScrolls) {
  auto t = translator();
  struct Step {
    Xi2DeviceEvent in;
    std::optional<std::uint32_t> type;  // none: the tap sees nothing
    std::int64_t button;
    double dx, dy;
  };
  const Step steps[] = {
      {pointer(gtk::kXiMotion, 0, 110, 50), ev::kMouseMoved, 0, 0, 0},  // first: no delta
      {pointer(gtk::kXiMotion, 0, 115, 47), ev::kMouseMoved, 0, 5, -3},
      {pointer(gtk::kXiButtonPress, 1, 115, 47), ev::kLeftMouseDown, 0, 0, 0},
      {pointer(gtk::kXiMotion, 0, 120, 47), ev::kLeftMouseDragged, 0, 5, 0},
      {pointer(gtk::kXiButtonRelease, 1, 120, 47), ev::kLeftMouseUp, 0, 0, 0},
      {pointer(gtk::kXiButtonPress, 3, 120, 47), ev::kRightMouseDown, 1, 0, 0},
      {pointer(gtk::kXiMotion, 0, 120, 57), ev::kRightMouseDragged, 0, 0, 10},
      {pointer(gtk::kXiButtonRelease, 3, 120, 57), ev::kRightMouseUp, 1, 0, 0},
      {pointer(gtk::kXiButtonPress, 2, 120, 57), ev::kOtherMouseDown, 2, 0, 0},
      {pointer(gtk::kXiButtonRelease, 2, 120, 57), ev::kOtherMouseUp, 2, 0, 0},
      {pointer(gtk::kXiButtonPress, 8, 120, 57), ev::kOtherMouseDown, 3, 0, 0},
      {pointer(gtk::kXiButtonRelease, 8, 120, 57), ev::kOtherMouseUp, 3, 0, 0},
      {pointer(gtk::kXiButtonPress, 4, 120, 57), ev::kScrollWheel, 0, 0, 1},
      {pointer(gtk::kXiButtonRelease, 4, 120, 57), std::nullopt, 0, 0, 0},
      {pointer(gtk::kXiButtonPress, 5, 120, 57), ev::kScrollWheel, 0, 0, -1},
      {pointer(gtk::kXiButtonPress, 7, 120, 57), ev::kScrollWheel, 0, -1, 0},
  };
  int i = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(i++);
    auto out = t.translate(s.in);
    ASSERT_EQ(out.has_value(), s.type.has_value());
    if (!out) continue;
    EXPECT_EQ(out->type, *s.type);
    EXPECT_EQ(out->button, s.button);
    EXPECT_DOUBLE_EQ(out->delta_x, s.dx);
    EXPECT_DOUBLE_EQ(out->delta_y, s.dy);
    // At the desktop's one pointer (moved by the delta), not at the floated
    // device's own position, which drifts once an agent moves the pointer.
    const bool move = s.in.evtype == gtk::kXiMotion;
    const macsim::Point at = move ? macsim::Point{300 + s.dx, 200 + s.dy} : macsim::Point{300, 200};
    EXPECT_EQ(out->location, at);
  }
  // A device forgotten (attached again) starts without a delta.
  t.forget(7);
  auto again = t.translate(pointer(gtk::kXiMotion, 0, 200, 200));
  ASSERT_TRUE(again.has_value());
  EXPECT_DOUBLE_EQ(again->delta_x, 0);

  // A device placed at the pointer: the server's report of the placing is
  // nobody's move, and the first real move has its delta.
  t.place(7, 50, 60);
  EXPECT_FALSE(t.translate(pointer(gtk::kXiMotion, 0, 50, 60)).has_value());
  auto first = t.translate(pointer(gtk::kXiMotion, 0, 54, 60));
  ASSERT_TRUE(first.has_value());
  EXPECT_DOUBLE_EQ(first->delta_x, 4);
}

// What a HID tap's callback read of each event, through the field reads.
struct Seen {
  std::uint32_t type;
  std::int64_t key_code;
  std::int64_t pid;
  std::u16string text;
};
std::mutex g_seen_mutex;
std::vector<Seen> g_seen;

ev::Event* record_and_drop(et::Proxy, std::uint32_t type, ev::Event* event, void*) {
  char16_t text[8];
  const std::size_t n = ev::unicode_string(event, 8, text);
  std::lock_guard<std::mutex> lock(g_seen_mutex);
  g_seen.push_back({type, ev::integer_field(event, ev::Field::kKeyboardKeycode),
                    ev::integer_field(event, ev::Field::kSourceUnixProcessId),
                    std::u16string(text, n)});
  return nullptr;  // swallowed, as during a lock
}

TEST(Xi2Translate, TranslatedEventsReachATapAsPhysicalInput) {
  auto tap = et::create(et::kHidEventTap, et::kHeadInsertEventTap, et::kOptionListenOnly,
                        ~std::uint64_t{0}, &record_and_drop, nullptr);
  ASSERT_NE(tap, nullptr);
  auto loop = std::make_shared<et::RunLoopRef>();
  std::promise<void> serving;
  std::thread thread([&] {
    *loop = et::current_run_loop();
    auto source = et::create_run_loop_source(tap);
    et::add_source(*loop, source);
    et::enable(tap.get(), true);
    serving.set_value();
    et::run_current();
    et::remove_source(*loop, source);
  });
  serving.get_future().wait();
  auto t = translator();
  for (const auto& recorded :
       {key(gtk::kXiKeyPress, 38, 1), key(gtk::kXiKeyRelease, 38, 1), key(gtk::kXiKeyPress, 36)}) {
    (void)et::control::post(*t.translate(recorded));
  }
  et::stop(*loop);
  thread.join();
  et::invalidate(tap.get());
  std::lock_guard<std::mutex> lock(g_seen_mutex);
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0].type, ev::kKeyDown);
  EXPECT_EQ(g_seen[0].key_code, 0);
  EXPECT_EQ(g_seen[0].text, u"A");
  EXPECT_EQ(g_seen[0].pid, 0);
  EXPECT_EQ(g_seen[1].type, ev::kKeyUp);
  EXPECT_EQ(g_seen[2].key_code, 36);
  EXPECT_EQ(g_seen[2].text, u"\r");
}

}  // namespace
}  // namespace deskapp::gui_testing

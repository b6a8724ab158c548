// The running-applications and on-screen-window natives over macsim's
// workspace and window server, and the readers of their texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "macsim/processes.h"
#include "macsim/running_apps.h"
#include "macsim/window_list.h"
#include "macsim/world.h"
#include "src/appwin/apex_macos.h"
#include "src/appwin/app_listing.h"

namespace apex_test {
namespace {

namespace platform = hushcurtain_apex_lib::apex_platform;
using macsim::Rect;
using macsim::running_apps::ActivationPolicy;
using macsim::running_apps::RunningApplication;
using macsim::window_list::WindowInfo;
using nlohmann::json;

constexpr std::int32_t kOwnPid = 500;

class AppListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    macsim::reset();
    macsim::processes::control::set_own_pid(kOwnPid);
  }
  void TearDown() override { macsim::reset(); }

  static json native_apps() { return take(apex_macos_list_running_apps_json()); }
  static json native_windows() { return take(apex_macos_list_onscreen_windows_json()); }
  static json take(char* text) {
    EXPECT_NE(text, nullptr);
    json out = json::parse(text, nullptr, false);
    apex_macos_free_cstr(text);
    return out;
  }
};

RunningApplication app(std::int32_t pid, std::string bundle, std::string name,
                       ActivationPolicy policy = ActivationPolicy::kRegular) {
  RunningApplication a;
  a.pid = pid;
  a.bundle_identifier = std::move(bundle);
  a.localized_name = std::move(name);
  a.activation_policy = policy;
  return a;
}

TEST_F(AppListingTest, RunningApplicationsListOnlyOrdinaryOtherApplications) {
  auto terminated = app(14, "com.example.gone", "Gone");
  terminated.terminated = true;
  auto hidden = app(18, "com.example.hidden", "Hidden");
  hidden.hidden = true;
  macsim::running_apps::control::set_running({
      app(10, "com.example.editor", "Editor"),
      app(11, "com.example.menu", "Menu", ActivationPolicy::kAccessory),
      app(12, "com.example.agent", "Agent", ActivationPolicy::kProhibited),
      app(kOwnPid, "org.other.self", "Self"),
      terminated,
      app(15, "com.hushcurtain.helper", "Helper"),   // the product's own prefix
      app(16, "com.hushcurtainx.tool", "Not ours"),  // the prefix ends with its dot
      app(17, "com.example.noname", ""),             // listed under its bundle id
      app(19, "", "No bundle"),
      app(20, "", ""),  // neither: not listed
      hidden,
  });
  macsim::running_apps::control::set_frontmost(10);
  const json listed = native_apps();
  std::vector<std::int32_t> pids;
  for (const auto& a : listed) pids.push_back(a["pid"]);
  EXPECT_EQ(pids, (std::vector<std::int32_t>{10, 16, 17, 19, 18}));
  EXPECT_EQ(listed[0], json({{"pid", 10},
                             {"bundle_id", "com.example.editor"},
                             {"name", "Editor"},
                             {"is_frontmost", true},
                             {"is_hidden", false}}));
  EXPECT_EQ(listed[2]["name"], "com.example.noname");
  EXPECT_EQ(listed[3]["bundle_id"], "");
  EXPECT_EQ(listed[4]["is_hidden"], true);

  // Read back: the same applications, in the same order.
  const auto apps = platform::list_running_apps();
  ASSERT_EQ(apps.size(), 5u);
  EXPECT_EQ(apps[0], (platform::RunningAppInfo{10, "com.example.editor", "Editor", true, false}));

  // No frontmost application: nobody is frontmost.
  macsim::running_apps::control::set_frontmost(std::nullopt);
  for (const auto& a : platform::list_running_apps()) EXPECT_FALSE(a.is_frontmost) << a.name;
}

WindowInfo window(std::uint32_t number, std::int32_t pid, Rect bounds) {
  WindowInfo w;
  w.number = number;
  w.owner_pid = pid;
  w.owner_name = "Owner";
  w.name = "Title " + std::to_string(number);
  w.bounds = bounds;
  return w;
}

TEST_F(AppListingTest, OnScreenWindowsKeepOrdinaryVisibleWindowsOfOthers) {
  macsim::running_apps::control::set_running({
      app(10, "com.example.editor", "Editor"),
      app(11, "com.example.menu", "Menu", ActivationPolicy::kAccessory),
      app(15, "com.hushcurtain.helper", "Helper"),
      app(kOwnPid, "com.hushcurtain.apex", "Apex"),
  });
  macsim::running_apps::control::set_frontmost(kOwnPid);
  const Rect big{10, 20, 400, 300};
  struct Case {
    const char* what;
    WindowInfo w;
    bool listed;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, WindowInfo w, bool listed) {
    w.number = static_cast<std::uint32_t>(cases.size() + 1);
    w.name = "Title " + std::to_string(w.number);
    cases.push_back({what, std::move(w), listed});
  };
  add("an ordinary window", window(0, 10, big), true);
  add("an accessory's window", window(0, 11, big), true);
  add("no bundle id", window(0, 30, big), true);
  add("own process", window(0, kOwnPid, big), false);
  add("own prefix", window(0, 15, big), false);
  add("pid 0", window(0, 0, big), false);
  add("negative pid", window(0, -4, big), false);
  auto w = window(0, 10, big);
  w.layer = 25;
  add("another layer", w, false);
  w = window(0, 10, big);
  w.alpha = 0.05;
  add("alpha 0.05", w, true);
  w.alpha = 0.0499;
  add("alpha just below", w, false);
  add("120 x 80", window(0, 10, {0, 0, 120, 80}), true);
  add("119.5 wide", window(0, 10, {0, 0, 119.5, 80}), false);
  add("79.9 high", window(0, 10, {0, 0, 120, 79.9}), false);
  w = window(0, 10, big);
  w.bounds.reset();
  add("no bounds", w, false);
  w = window(0, 10, big);
  w.on_screen = false;
  add("off screen", w, false);
  w = window(0, 10, big);
  w.desktop_element = true;
  add("a desktop element", w, false);
  std::vector<WindowInfo> all;
  for (const auto& c : cases) all.push_back(c.w);
  macsim::window_list::control::set_windows(all);

  const auto snap = platform::list_onscreen_windows();
  // The frontmost values are reported as they are, even for this application.
  EXPECT_EQ(snap.frontmost_bundle_id, "com.hushcurtain.apex");
  EXPECT_EQ(snap.frontmost_pid, kOwnPid);
  std::vector<std::uint32_t> listed;
  for (const auto& win : snap.windows) listed.push_back(win.window_id);
  for (const auto& c : cases) {
    const bool found = std::find(listed.begin(), listed.end(), c.w.number) != listed.end();
    EXPECT_EQ(found, c.listed) << c.what;
  }
  ASSERT_GE(snap.windows.size(), 3u);
  EXPECT_EQ(snap.windows[0], (platform::OnScreenWindowInfo{1, 10, "com.example.editor", "Owner",
                                                           "Title 1", 10, 20, 400, 300}));
  EXPECT_EQ(snap.windows[1].bundle_id, "com.example.menu");
  EXPECT_EQ(snap.windows[2].bundle_id, "");
}

TEST_F(AppListingTest, NoApplicationsAndNoWindows) {
  EXPECT_EQ(native_apps(), json::array());
  EXPECT_EQ(native_windows(),
            json({{"frontmost_bundle_id", ""}, {"frontmost_pid", -1}, {"windows", json::array()}}));
  const auto snap = platform::list_onscreen_windows();
  EXPECT_EQ(snap.frontmost_pid, -1);
  EXPECT_TRUE(snap.windows.empty());
}

TEST_F(AppListingTest, WithoutTheWindowListTheFrontmostValuesStillGoOut) {
  macsim::running_apps::control::set_running({app(10, "com.example.editor", "Editor")});
  macsim::running_apps::control::set_frontmost(10);
  macsim::window_list::control::set_windows({window(1, 10, {0, 0, 400, 300})});
  macsim::window_list::control::set_list_available(false);
  EXPECT_EQ(native_windows(), json({{"frontmost_bundle_id", "com.example.editor"},
                                    {"frontmost_pid", 10},
                                    {"windows", json::array()}}));
}

// Other programs name their windows and themselves as they like: one text
// that is not UTF-8 (a Latin-1 "Caf\xe9", a cut sequence) is written with
// U+FFFD in its place and costs neither its record nor the others.
TEST_F(AppListingTest, TextsThatAreNotUtf8AreReplacedNotTheWholeAnswer) {
  macsim::running_apps::control::set_running({
      app(10, "com.example.caf\xe9", "Caf\xe9"),
      app(11, "com.example.editor", "Editor \xe2\x82"),
      app(12, "com.example.plain", "Plain"),
  });
  macsim::running_apps::control::set_frontmost(10);
  auto latin1 = window(1, 10, {0, 0, 400, 300});
  latin1.name = "Caf\xe9";
  auto cut = window(2, 11, {0, 0, 400, 300});
  cut.owner_name = "\xff\xfe";
  cut.name = "Editor \xe2\x82";
  macsim::window_list::control::set_windows({latin1, cut, window(3, 12, {0, 0, 400, 300})});

  const std::string kReplaced = "\xef\xbf\xbd";
  const auto apps = platform::list_running_apps();
  ASSERT_EQ(apps.size(), 3u);
  EXPECT_EQ(apps[0].name, "Caf" + kReplaced);
  EXPECT_EQ(apps[0].bundle_id, "com.example.caf" + kReplaced);
  EXPECT_TRUE(apps[0].is_frontmost);
  EXPECT_EQ(apps[1].name, "Editor " + kReplaced);
  EXPECT_EQ(apps[2].name, "Plain");

  const auto snap = platform::list_onscreen_windows();
  EXPECT_EQ(snap.frontmost_bundle_id, "com.example.caf" + kReplaced);
  ASSERT_EQ(snap.windows.size(), 3u);
  EXPECT_EQ(snap.windows[0].title, "Caf" + kReplaced);
  EXPECT_EQ(snap.windows[0].window_id, 1u);
  EXPECT_EQ(snap.windows[1].owner_name, kReplaced + kReplaced);
  EXPECT_EQ(snap.windows[1].title, "Editor " + kReplaced);
  EXPECT_EQ(snap.windows[2].title, "Title 3");
}

// A heap copy, as a native hands its texts out.
char* native_text(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

TEST(AppListingReaderTest, NativeTextsAreTakenAndFreed) {
  // Under AddressSanitizer a text not freed here fails the run as a leak.
  EXPECT_TRUE(platform::take_running_apps(nullptr).empty());
  EXPECT_EQ(platform::take_window_snapshot(nullptr), platform::DesktopWindowSnapshot{});
  EXPECT_TRUE(platform::take_running_apps(native_text("")).empty());
  EXPECT_TRUE(platform::take_running_apps(native_text("[] x")).empty());
  EXPECT_EQ(platform::take_window_snapshot(native_text("{")).frontmost_pid, 0);
  // Invalid UTF-8 is replaced, not refused.
  const auto apps = platform::take_running_apps(
      native_text("[{\"pid\":1,\"bundle_id\":\"b\",\"name\":\"N\xff\",\"is_frontmost\":false,"
                  "\"is_hidden\":false}]"));
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].name, "N\xef\xbf\xbd");
}

TEST(AppListingReaderTest, WindowTexts) {
  const std::string window =
      R"({"window_id":7,"pid":10,"bundle_id":"b","owner_name":"O","title":"T",)"
      R"("x":-800,"y":0.5,"width":400,"height":300})";
  auto snapshot_with = [](const std::string& windows, const std::string& front = "") {
    return R"({"frontmost_bundle_id":"b","frontmost_pid":10)" + front + R"(,"windows":[)" +
           windows + "]}";
  };
  struct Case {
    const char* what;
    std::string text;
    std::size_t windows;  // 0 with frontmost_pid 0: the empty snapshot
    std::int32_t frontmost_pid;
  };
  std::string untitled = window;
  untitled.replace(untitled.find(R"("title":"T",)"), 12, "");
  std::string unnumbered = window;
  unnumbered.replace(unnumbered.find(R"("window_id":7,)"), 14, "");
  std::string camel = window;
  camel.replace(camel.find("window_id"), 9, "windowId");
  const std::vector<Case> cases = {
      {"snake_case keys", snapshot_with(window), 1, 10},
      {"lowerCamelCase keys",
       R"({"frontmostBundleId":"b","frontmostPid":10,"windows":[)" + camel + "]}", 1, 10},
      {"no title", snapshot_with(untitled), 1, 10},
      {"unknown keys", snapshot_with(window, R"(,"extra":[1,2])"), 1, 10},
      {"white space around it", "  \n" + snapshot_with(window) + "\t ", 1, 10},
      {"no window id", snapshot_with(window + "," + unnumbered), 0, 0},
      {"both spellings of a key", snapshot_with(window, R"(,"frontmostPid":10)"), 0, 0},
      {"a key twice", snapshot_with(window, R"(,"frontmost_pid":10)"), 0, 0},
      {"a pid out of range",
       R"({"frontmost_bundle_id":"","frontmost_pid":4294967296,"windows":[]})", 0, 0},
      {"a negative window id",
       snapshot_with(R"({"window_id":-1,"pid":1,"bundle_id":"",)"
                     R"("owner_name":"","x":0,"y":0,"width":1,"height":1})"),
       0, 0},
      {"trailing characters", snapshot_with(window) + "x", 0, 0},
      {"an empty text", "", 0, 0},
      {"an array", "[]", 0, 0},
  };
  for (const auto& c : cases) {
    const auto snap = platform::read_window_snapshot(c.text);
    EXPECT_EQ(snap.windows.size(), c.windows) << c.what;
    EXPECT_EQ(snap.frontmost_pid, c.frontmost_pid) << c.what;
  }
  const auto snap = platform::read_window_snapshot(snapshot_with(untitled));
  ASSERT_EQ(snap.windows.size(), 1u);
  EXPECT_EQ(snap.windows[0].title, "");
  EXPECT_EQ(snap.windows[0].x, -800);
}

TEST(AppListingReaderTest, ApplicationTexts) {
  const std::string a =
      R"({"pid":1,"bundle_id":"b","name":"N","is_frontmost":true,"is_hidden":false})";
  const std::string camel =
      R"({"pid":2,"bundleId":"c","name":"M","isFrontmost":false,"isHidden":true})";
  EXPECT_EQ(platform::read_running_apps("[" + a + "," + camel + "]"),
            (std::vector<platform::RunningAppInfo>{{1, "b", "N", true, false},
                                                   {2, "c", "M", false, true}}));
  for (
      const std::string& bad : std::vector<std::string>{
          "[" + a + "," + R"({"pid":3,"name":"x","is_frontmost":true,"is_hidden":false})" + "]",
          "[" + a + "] 1",
          R"([{"pid":1,"bundle_id":"b","bundleId":"b","name":"N","is_frontmost":true,"is_hidden":false}])",
          R"([{"pid":"1","bundle_id":"b","name":"N","is_frontmost":true,"is_hidden":false}])",
          "null",
          "{}",
      }) {
    EXPECT_TRUE(platform::read_running_apps(bad).empty()) << bad;
  }
}

TEST(AppListingWriterTest, RecordsAreWrittenWithTheirCamelCaseKeys) {
  namespace json_util = curtain_core::util::json;
  EXPECT_EQ(json_util::to_text(platform::OnScreenWindowInfo{7, 10, "b", "O", "", 1, 2, 3, 4}),
            R"({"windowId":7,"pid":10,"bundleId":"b","ownerName":"O","title":"","x":1.0,)"
            R"("y":2.0,"width":3.0,"height":4.0})");
  EXPECT_EQ(json_util::to_text(platform::RunningAppInfo{1, "b", "N", true, false}),
            R"({"pid":1,"bundleId":"b","name":"N","isFrontmost":true,"isHidden":false})");
}

}  // namespace
}  // namespace apex_test

// What native code reads of the system around its windows: the main bundle,
// path helpers, the window list and the running applications.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "macsim/bundle.h"
#include "macsim/running_apps.h"
#include "macsim/window_list.h"
#include "macsim/world.h"

namespace macsim {
namespace {

TEST(PathTest, ComponentsExtensionsAndFileUrls) {
  struct Case {
    std::string path;
    std::string last;
    std::string extension;
  };
  const Case cases[] = {
      {"/Applications/HushCurtain Apex.app", "HushCurtain Apex.app", "app"},
      {"/Applications/X.app/", "X.app", "app"},
      {"/Applications/X.App", "X.App", "App"},
      {"/usr/local/bin", "bin", ""},
      {"/tmp/.app", ".app", ""},
      {"/", "/", ""},
      {"name.tar.gz", "name.tar.gz", "gz"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(last_path_component(c.path), c.last) << c.path;
    EXPECT_EQ(path_extension(c.path), c.extension) << c.path;
  }
  EXPECT_EQ(file_url_for_path("/Applications/Hush Curtain%.app", true),
            "file:///Applications/Hush%20Curtain%25.app/");
  EXPECT_EQ(file_url_for_path("/a/b/", true), "file:///a/b/");
  EXPECT_EQ(file_url_for_path("/a/\xc3\xa9", false), "file:///a/%C3%A9");
}

TEST(BundleTest, StartsAsARunOutsideABundle) {
  reset();
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  ASSERT_GT(n, 0);
  const std::string path(exe, static_cast<std::size_t>(n));
  EXPECT_EQ(bundle::main_bundle_path(), path.substr(0, path.rfind('/')));
  EXPECT_EQ(bundle::process_name(), last_path_component(path));
  EXPECT_FALSE(bundle::info_value("CFBundleName").has_value());

  bundle::control::set_main_bundle_path("/Applications/A B.app");
  bundle::control::set_info({{"CFBundleName", std::string("A B")}});
  EXPECT_EQ(bundle::main_bundle_url(), "file:///Applications/A%20B.app/");
  EXPECT_EQ(std::get<std::string>(*bundle::info_value("CFBundleName")), "A B");
  reset();
  EXPECT_EQ(bundle::main_bundle_path(), path.substr(0, path.rfind('/')));
}

TEST(WindowListTest, OptionsLeaveOutOffScreenWindowsAndDesktopElements) {
  reset();
  window_list::WindowInfo shown{1, 10, "A", 0, Rect{0, 0, 5, 5}, true, false};
  window_list::WindowInfo hidden{2, 10, "A", 0, Rect{0, 0, 5, 5}, false, false};
  window_list::WindowInfo desktop{3, 11, "Finder", -2147483603, Rect{}, true, true};
  window_list::control::set_windows({shown, hidden, desktop});
  EXPECT_EQ(window_list::copy_window_info(window_list::kOptionAll).size(), 3u);
  const auto listed = window_list::copy_window_info(window_list::kOptionOnScreenOnly |
                                                    window_list::kExcludeDesktopElements);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].number, 1u);
  EXPECT_EQ(window_list::control::reads(), 2u);
  reset();
  EXPECT_TRUE(window_list::copy_window_info(window_list::kOptionAll).empty());
}

TEST(RunningAppsTest, LookupByBundleIdentifierKeepsLaunchOrder) {
  reset();
  running_apps::control::set_running({{5, "com.apple.systempreferences", "System Settings"},
                                      {6, "com.example.other", "Other"},
                                      {7, "com.apple.systempreferences", "System Settings"}});
  const auto found = running_apps::with_bundle_identifier("com.apple.systempreferences");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].pid, 5);
  EXPECT_EQ(found[1].pid, 7);
  EXPECT_TRUE(running_apps::with_bundle_identifier("com.apple.finder").empty());
  reset();
}

}  // namespace
}  // namespace macsim

// The generated application context: identity, the declared window, icons,
// embedded assets and grants, and what they do in a running shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>

#include "commands/shell_world.h"
#include "core/platform/shield_windows.h"
#include "src/app_context.h"
#include "src/lib.h"

namespace apex_test {
namespace {

using namespace shell_world;
namespace apex = hushcurtain_apex_lib;

TEST(GeneratedContextTest, PackageIdentity) {
  const deskapp::Context context = apex::generated_context();
  EXPECT_EQ(context.package.product_name, "HushCurtain Apex");
  EXPECT_EQ(context.package.version, "0.1.0");
  EXPECT_EQ(context.package.package_name, "hushcurtain-apex");
  EXPECT_EQ(context.package.identifier, "com.hushcurtain.apex");
  EXPECT_FALSE(context.csp.has_value());
  EXPECT_FALSE(context.dev_url.has_value());
}

TEST(GeneratedContextTest, TheOneDeclaredWindowIsMain) {
  const deskapp::Context context = apex::generated_context();
  ASSERT_EQ(context.windows.size(), 1u);
  const deskapp::WindowConfig& main = context.windows.front();
  EXPECT_EQ(main.label, "main");
  EXPECT_TRUE(main.url.is_app());
  EXPECT_EQ(main.url.value(), "index.html");
  EXPECT_EQ(main.title, "HushCurtain Apex");
  EXPECT_EQ(main.inner_size.width, 960);
  EXPECT_EQ(main.inner_size.height, 700);
  ASSERT_TRUE(main.min_inner_size.has_value());
  EXPECT_EQ(main.min_inner_size->width, 820);
  EXPECT_EQ(main.min_inner_size->height, 560);
  EXPECT_FALSE(main.max_inner_size.has_value());
  EXPECT_EQ(main.title_bar_style, deskapp::TitleBarStyle::kOverlay);
  EXPECT_TRUE(main.hidden_title);
  ASSERT_TRUE(main.traffic_light_position.has_value());
  EXPECT_EQ(main.traffic_light_position->x, 18);
  EXPECT_EQ(main.traffic_light_position->y, 26);
  EXPECT_TRUE(main.center);
  EXPECT_FALSE(main.position.has_value());

  // Everything else is the framework's default.
  deskapp::WindowConfig defaults;
  EXPECT_EQ(main.create_at_start, defaults.create_at_start);
  EXPECT_EQ(main.visible, defaults.visible);
  EXPECT_EQ(main.focused, defaults.focused);
  EXPECT_EQ(main.drag_drop, defaults.drag_drop);
  EXPECT_EQ(main.resizable, defaults.resizable);
  EXPECT_EQ(main.maximizable, defaults.maximizable);
  EXPECT_EQ(main.minimizable, defaults.minimizable);
  EXPECT_EQ(main.closable, defaults.closable);
  EXPECT_EQ(main.decorations, defaults.decorations);
  EXPECT_EQ(main.shadow, defaults.shadow);
  EXPECT_EQ(main.fullscreen, defaults.fullscreen);
  EXPECT_EQ(main.maximized, defaults.maximized);
  EXPECT_EQ(main.transparent, defaults.transparent);
  EXPECT_EQ(main.always_on_top, defaults.always_on_top);
  EXPECT_EQ(main.always_on_bottom, defaults.always_on_bottom);
  EXPECT_EQ(main.visible_on_all_workspaces, defaults.visible_on_all_workspaces);
  EXPECT_EQ(main.content_protected, defaults.content_protected);
  EXPECT_EQ(main.skip_taskbar, defaults.skip_taskbar);
}

TEST(GeneratedContextTest, Icons) {
  const deskapp::Context context = apex::generated_context();
  std::vector<std::string> paths;
  for (const auto& icon : context.icons) {
    paths.push_back(icon.path);
    EXPECT_FALSE(icon.image.bytes.empty()) << icon.path;
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                             "icons/128x128@2x.png", "icons/icon.icns",
                                             "icons/icon.ico"}));
  ASSERT_TRUE(context.default_window_icon.has_value());
  EXPECT_EQ(context.default_window_icon->mime, "image/png");
  const std::vector<std::uint8_t> png_magic = {0x89, 'P', 'N', 'G'};
  EXPECT_TRUE(
      std::equal(png_magic.begin(), png_magic.end(), context.default_window_icon->bytes.begin()));
}

TEST(GeneratedContextTest, OnePageOneScriptOneStyleSheet) {
  const deskapp::Context context = apex::generated_context();
  EXPECT_FALSE(context.assets.problem().has_value());
  std::set<std::string> keys;
  for (const auto& asset : context.assets.entries()) {
    keys.insert(std::string(asset.key));
    EXPECT_LT(asset.size, asset.original_size) << asset.key;  // stored compressed
  }
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_TRUE(keys.count("/index.html"));
  EXPECT_EQ(std::count_if(keys.begin(), keys.end(),
                          [](const std::string& k) {
                            return std::regex_match(k, std::regex("/assets/index-[^/]+\\.js"));
                          }),
            1);
  EXPECT_EQ(std::count_if(keys.begin(), keys.end(),
                          [](const std::string& k) {
                            return std::regex_match(k, std::regex("/assets/index-[^/]+\\.css"));
                          }),
            1);
}

TEST(GeneratedContextTest, Grants) {
  const deskapp::Context context = apex::generated_context();
  const std::map<std::string, std::vector<std::string>, std::less<>> expected = {
      {"plugin:app|name", {"*"}},
      {"plugin:app|version", {"*"}},
      {"plugin:event|emit", {"*"}},
      {"plugin:event|emit_to", {"*"}},
      {"plugin:event|listen", {"*"}},
      {"plugin:event|unlisten", {"*"}},
      {"plugin:window|internal_toggle_maximize", {"*"}},
      {"plugin:window|start_dragging", {"main"}},
  };
  EXPECT_EQ(context.grants.table(), expected);
}

// The edition's shell, running on the headless backend with the generated
// context.
class ApexShellTest : public ShellWorld {
 protected:
  void SetUp() override {
    ShellWorld::SetUp();
    auto built =
        apex::make_runtime_builder().build(apex::create_context_on_own_thread(), sim_->backend());
    ASSERT_TRUE(built.ok()) << built.error().message;
    engine_.emplace(built.value().engine);
    run_app(built.value().app, built.value().on_run_event);
  }
};

TEST_F(ApexShellTest, MainOpensAt960By700AndKeepsItsMinimum) {
  ASSERT_TRUE(sim_->settle().ok());
  auto main = sim_->window("main");
  ASSERT_TRUE(main.has_value());
  EXPECT_TRUE(main->visible);
  EXPECT_EQ(main->inner_size.width, 960);
  EXPECT_EQ(main->inner_size.height, 700);
  ASSERT_TRUE(app_.run_on_main_thread_and_wait(
                      [this] {
                        (void)app_.get_webview_window("main")->set_size(
                            deskapp::logical_size(400, 300));
                      },
                      5s)
                  .ok());
  main = sim_->window("main");
  EXPECT_EQ(main->inner_size.width, 820);
  EXPECT_EQ(main->inner_size.height, 560);
}

TEST_F(ApexShellTest, ThePageAndWhatItNamesAreServedFromTheEmbeddedTable) {
  auto page = sim_->fetch("main", "/index.html");
  ASSERT_TRUE(page.ok()) << page.error().message;
  EXPECT_EQ(page.value().mime.rfind("text/html", 0), 0u) << page.value().mime;
  EXPECT_FALSE(page.value().csp.has_value());
  const std::string html(page.value().bytes.begin(), page.value().bytes.end());
  EXPECT_NE(html.find("<div id=\"root\">"), std::string::npos);

  const deskapp::AssetTable table = apex::generated_context().assets;
  EXPECT_EQ(page.value().bytes.size(), table.find("/index.html")->original_size);
  std::smatch script;
  ASSERT_TRUE(std::regex_search(html, script, std::regex("src=\"(/assets/[^\"]+\\.js)\"")));
  std::smatch style;
  ASSERT_TRUE(std::regex_search(html, style, std::regex("href=\"(/assets/[^\"]+\\.css)\"")));
  for (const std::string& path : {script[1].str(), style[1].str()}) {
    auto asset = sim_->fetch("tray", path);
    ASSERT_TRUE(asset.ok()) << path;
    ASSERT_NE(table.find(path), nullptr) << path;
    EXPECT_EQ(asset.value().bytes.size(), table.find(path)->original_size) << path;
  }
}

TEST_F(ApexShellTest, OnlyMainMayStartAWindowDrag) {
  ASSERT_TRUE(call_main("lock_screens", {{"previewSeconds", 30}}).ok);
  const std::string shield = curtain_core::shield_windows::label(kDisplayA);
  ASSERT_TRUE(sim_->window(shield).has_value());

  for (const std::string& label : {std::string("tray"), shield}) {
    auto refused = call(label, "plugin:window|start_dragging");
    EXPECT_FALSE(refused.ok) << label;
    EXPECT_EQ(refused.value(),
              Json(deskapp::not_allowed_message("plugin:window|start_dragging", label)));
    // Listening to events is granted everywhere.
    EXPECT_TRUE(call(label, "plugin:event|listen", {{"event", "curtain://snapshot"}}).ok) << label;
    EXPECT_EQ(sim_->window(label)->drag_count, 0) << label;
  }
  auto dragged = call_main("plugin:window|start_dragging");
  EXPECT_TRUE(dragged.ok) << dragged.json_text;
  EXPECT_EQ(sim_->window("main")->drag_count, 1);
  // No page may use the global-shortcut plugin.
  EXPECT_FALSE(call_main("plugin:global-shortcut|register", {{"shortcut", "Ctrl+K"}}).ok);
}

// Every view may ask (a drag region's double click), but only the main
// window can be maximised: the tray panel and the shields keep their size.
TEST_F(ApexShellTest, OnlyMainMayBeMaximised) {
  ASSERT_TRUE(call_main("lock_screens", {{"previewSeconds", 30}}).ok);
  const std::string shield = curtain_core::shield_windows::label(kDisplayA);
  for (const std::string& label : {std::string("tray"), shield}) {
    EXPECT_FALSE(call(label, "plugin:window|internal_toggle_maximize").ok) << label;
    EXPECT_FALSE(sim_->window(label)->maximized) << label;
  }
  ASSERT_TRUE(call_main("plugin:window|internal_toggle_maximize").ok);
  EXPECT_TRUE(sim_->window("main")->maximized);
  ASSERT_TRUE(call_main("plugin:window|internal_toggle_maximize").ok);
  EXPECT_FALSE(sim_->window("main")->maximized);
}

TEST_F(ApexShellTest, TheEditionsIdentityReachesTheEngine) {
  const Json snapshot = call_main("get_snapshot").value();
  EXPECT_EQ(snapshot["capabilities"]["appId"], "hushcurtain-apex");
  EXPECT_EQ(snapshot["capabilities"]["bridgeConfigPath"],
            (data_dir() / "bridge-apex.json").string());
  EXPECT_TRUE(std::filesystem::exists(data_dir() / "config-apex.json"));
  ASSERT_TRUE(sim_->tray("main").has_value());
  EXPECT_EQ(sim_->tray("main")->config.tooltip, "HushCurtain Apex");
}

}  // namespace
}  // namespace apex_test

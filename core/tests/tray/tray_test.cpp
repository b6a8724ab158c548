#include "core/tray/tray.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/tray/app_hooks.h"
#include "core/util/clock.h"
#include "shell_fixture.h"

namespace {

using curtain_core::native_texts::NativeTexts;
using namespace std::chrono_literals;
namespace tray = curtain_core::tray;

NativeTexts english() {
  return {"Lock all screens", "Preview for 15 s",    "Open HushCurtain",
          "Quit HushCurtain", "unlock your screens", "unlock this window"};
}
NativeTexts chinese() {
  return {"锁定所有屏幕",     "预览 15 秒", "打开 HushCurtain",
          "退出 HushCurtain", "解锁屏幕",   "解锁窗口"};
}

class TrayTest : public shell_test::ShellTest {
 protected:
  void build_tray() {
    auto status = on_main([&] {
      return tray::build(app_, "HushCurtain", [this](const deskapp::App&, const deskapp::Rect& r) {
        released_.push_back(r);
      });
    });
    ASSERT_TRUE(status.ok()) << status.error().message;
  }
  deskapp::Status set_texts(const NativeTexts& texts) {
    return on_main([&] { return tray::set_texts(app_, texts); });
  }
  deskapp::HeadlessTrayModel icon() {
    EXPECT_TRUE(sim_->settle().ok());
    auto model = sim_->tray("main");
    EXPECT_TRUE(model.has_value());
    return model.value_or(deskapp::HeadlessTrayModel{});
  }
  deskapp::Status right_click() {
    return sim_->click_tray("main", {}, deskapp::MouseButton::kRight,
                            deskapp::MouseButtonState::kDown);
  }

  std::vector<deskapp::Rect> released_;  // main thread only; read after settling
};

TEST_F(TrayTest, IconHasTooltipAndImageButNoMenuBeforeTheTexts) {
  start_app();
  build_tray();
  const auto model = icon();
  EXPECT_EQ(model.config.tooltip, "HushCurtain");
  EXPECT_EQ(model.config.icon, icon_);
  EXPECT_FALSE(model.config.show_menu_on_left_click);
  EXPECT_FALSE(model.config.menu.has_value());
  ASSERT_TRUE(right_click().ok());
  EXPECT_EQ(icon().menu_opened, 0);
}

TEST_F(TrayTest, WithoutADefaultWindowIconTheIconHasNoImage) {
  icon_.reset();
  start_app();
  build_tray();
  EXPECT_FALSE(icon().config.icon.has_value());
}

TEST_F(TrayTest, TextsGiveFourItemsInOrderAndARelabelKeepsTheIds) {
  start_app();
  build_tray();
  using Item = std::pair<std::string, std::string>;
  auto items = [&] {
    std::vector<Item> out;
    const auto model = icon();
    for (const auto& item : model.config.menu.value().items) {
      EXPECT_TRUE(item.enabled);
      EXPECT_FALSE(item.accelerator.has_value());
      out.emplace_back(item.id, item.text);
    }
    return out;
  };

  ASSERT_TRUE(set_texts(english()).ok());
  EXPECT_EQ(items(), (std::vector<Item>{{"lock_now", "Lock all screens"},
                                        {"preview_15s", "Preview for 15 s"},
                                        {"show_main", "Open HushCurtain"},
                                        {"quit", "Quit HushCurtain"}}));
  ASSERT_TRUE(right_click().ok());
  EXPECT_EQ(icon().menu_opened, 1);

  ASSERT_TRUE(set_texts(chinese()).ok());
  EXPECT_EQ(items(), (std::vector<Item>{{"lock_now", "锁定所有屏幕"},
                                        {"preview_15s", "预览 15 秒"},
                                        {"show_main", "打开 HushCurtain"},
                                        {"quit", "退出 HushCurtain"}}));
}

TEST_F(TrayTest, TextsBeforeTheIconExistsSucceedAndChangeNothing) {
  start_app();
  EXPECT_TRUE(set_texts(english()).ok());
  EXPECT_FALSE(sim_->tray("main").has_value());
  auto setter = tray::text_setter(app_);
  EXPECT_TRUE(on_main([&] { return setter(english()); }).ok());
}

TEST_F(TrayTest, LockNowLocksEveryScreenWithoutPreview) {
  start_app();
  build_tray();
  ASSERT_TRUE(set_texts(english()).ok());
  ASSERT_TRUE(sim_->select_menu_item("main", "lock_now").ok());
  ASSERT_TRUE(eventually([&] { return locked(); }));
  EXPECT_FALSE(engine_->inner()->lock()->preview_auto_unlock_at_ms.has_value());
}

TEST_F(TrayTest, PreviewLocksForFifteenSeconds) {
  curtain_core::util::FakeClock clock;
  curtain_core::util::ScopedClockSource scoped(clock);
  start_app();
  build_tray();
  ASSERT_TRUE(set_texts(english()).ok());
  const std::uint64_t before = curtain_core::util::now_ms();
  ASSERT_TRUE(sim_->select_menu_item("main", "preview_15s").ok());
  ASSERT_TRUE(eventually([&] { return locked(); }));
  EXPECT_EQ(engine_->inner()->lock()->preview_auto_unlock_at_ms, before + 15'000);
}

TEST_F(TrayTest, ShowMainRestoresShowsAndFocusesTheMainWindow) {
  start_app();
  build_tray();
  ASSERT_TRUE(set_texts(english()).ok());
  ASSERT_TRUE(sim_->minimize("main").ok());
  ASSERT_TRUE(sim_->select_menu_item("main", "show_main").ok());
  auto main = window("main");
  ASSERT_TRUE(main);
  EXPECT_TRUE(main->visible);
  EXPECT_FALSE(main->minimized);
  EXPECT_TRUE(main->focused);
}

// Quit runs the engine's quit sequence: the running lock ends first, then
// the app exits with 0.
TEST_F(TrayTest, QuitUnlocksAndThenExits) {
  start_app();
  build_tray();
  ASSERT_TRUE(set_texts(english()).ok());
  ASSERT_TRUE(
      curtain_core::lock_requests::wait(engine_->request_lock(app_, std::nullopt, std::nullopt))
          .ok());
  // The app may end before the driver sees the loop settle.
  (void)sim_->select_menu_item("main", "quit");
  ASSERT_TRUE(eventually([&] { return exit_requested_.load(); }));
  EXPECT_EQ(exit_code_.load(), 0);
  EXPECT_FALSE(locked());
}

TEST_F(TrayTest, WithoutAnEngineQuitExitsAtOnceAndLockDoesNothing) {
  start_app(/*with_engine=*/false);
  build_tray();
  ASSERT_TRUE(set_texts(english()).ok());
  ASSERT_TRUE(sim_->select_menu_item("main", "lock_now").ok());
  ASSERT_TRUE(sim_->select_menu_item("main", "preview_15s").ok());
  EXPECT_FALSE(exit_requested_.load());
  // The loop ends inside this delivery, so the driver may not see it settle.
  (void)sim_->select_menu_item("main", "quit");
  ASSERT_TRUE(eventually([&] { return exit_requested_.load(); }));
  EXPECT_EQ(exit_code_.load(), 0);
}

TEST_F(TrayTest, OnlyALeftReleaseReachesThePanel) {
  start_app();
  build_tray();
  const deskapp::Rect rect{deskapp::physical_position(2800, 0), deskapp::physical_size(48, 44)};
  using B = deskapp::MouseButton;
  using S = deskapp::MouseButtonState;
  ASSERT_TRUE(sim_->click_tray("main", rect, B::kLeft, S::kDown).ok());
  ASSERT_TRUE(sim_->click_tray("main", rect, B::kRight, S::kUp).ok());
  ASSERT_TRUE(sim_->click_tray("main", rect, B::kMiddle, S::kUp).ok());
  for (auto kind :
       {deskapp::TrayIconEvent::Kind::kDoubleClick, deskapp::TrayIconEvent::Kind::kEnter,
        deskapp::TrayIconEvent::Kind::kMove, deskapp::TrayIconEvent::Kind::kLeave}) {
    deskapp::TrayIconEvent event;
    event.kind = kind;
    event.id = "main";
    event.rect = rect;
    ASSERT_TRUE(sim_->tray_event(event).ok());
  }
  ASSERT_TRUE(sim_->settle().ok());
  EXPECT_TRUE(released_.empty());

  ASSERT_TRUE(sim_->click_tray("main", rect, B::kLeft, S::kUp).ok());
  ASSERT_TRUE(sim_->settle().ok());
  ASSERT_EQ(released_.size(), 1u);
  EXPECT_EQ(released_[0].position.x, 2800);
  EXPECT_EQ(released_[0].position.units, deskapp::Units::kPhysical);
  EXPECT_EQ(released_[0].size.height, 44);
}

class AppHooksTest : public shell_test::ShellTest {
 protected:
  void start() {
    run_hook_ = &tray::on_run_event;
    start_app(true, [](deskapp::Builder& b) { b.on_window_event(&tray::on_window_event); });
  }
};

TEST_F(AppHooksTest, ClosingTheMainWindowHidesIt) {
  start();
  on_main([&] { tray::show_main(app_); });
  ASSERT_TRUE(sim_->request_close("main").ok());
  auto main = window("main");
  ASSERT_TRUE(main.has_value());
  EXPECT_FALSE(main->visible);
}

TEST_F(AppHooksTest, OtherWindowsCloseAsUsual) {
  start();
  auto built = on_main([&] {
    return deskapp::WebviewWindowBuilder(app_, "other", deskapp::WebviewUrl::app("index.html"))
        .build();
  });
  ASSERT_TRUE(built.ok());
  ASSERT_TRUE(sim_->request_close("other").ok());
  EXPECT_FALSE(window("other").has_value());
}

TEST_F(AppHooksTest, ReopenShowsTheMainWindowOnlyWhenNothingIsVisible) {
  start();
  ASSERT_TRUE(sim_->reopen().ok());
  EXPECT_TRUE(window("main")->visible);

  // With a visible window a reopen leaves a hidden main window hidden.
  on_main([&] {
    (void)app_.get_webview_window("main")->hide();
    (void)deskapp::WebviewWindowBuilder(app_, "other", deskapp::WebviewUrl::app("index.html"))
        .build();
  });
  ASSERT_TRUE(sim_->reopen().ok());
  EXPECT_FALSE(window("main")->visible);
}

}  // namespace

// Tray icons: build and lookup, menus, icon events and menu choices.
#include <gtest/gtest.h>

#include "harness.h"

namespace deskapp::testing {
namespace {

Menu four_items() {
  return Menu{{{"lock_now", "Lock all screens"},
               {"preview_15s", "Preview for 15 s"},
               {"show_main", "Open HushCurtain"},
               {"quit", "Quit HushCurtain", false}}};
}

struct TrayLog {
  Recorder<std::string> menu;
  Recorder<TrayIconEvent> icon;
  Recorder<bool> on_main;
};

Result<TrayIcon> build_tray(Harness& h, TrayLog& log) {
  auto built = h.on_main([&] {
    return TrayIconBuilder("main")
        .tooltip("HushCurtain Apex")
        .show_menu_on_left_click(false)
        .on_menu_event([&log](const App& app, const MenuEvent& event) {
          log.on_main.add(app.is_main_thread());
          log.menu.add(event.id);
        })
        .on_tray_icon_event([&log](const TrayIcon& tray, const TrayIconEvent& event) {
          log.on_main.add(tray.app().is_main_thread());
          log.icon.add(event);
        })
        .build(h.app);
  });
  if (!built.ok()) return built.error();
  return built.value();
}

TEST(Tray, LookupAndMenuReplacement) {
  Harness h;
  TrayLog log;
  h.start(Builder());
  auto tray = build_tray(h, log);
  ASSERT_TRUE(tray.ok()) << tray.error().message;
  ASSERT_TRUE(h.app.tray_by_id("main").has_value());
  EXPECT_FALSE(h.app.tray_by_id("other").has_value());
  auto model = h.sim->tray("main");
  EXPECT_EQ(model->config.tooltip, "HushCurtain Apex");
  EXPECT_FALSE(model->config.menu.has_value());

  ASSERT_TRUE(h.sim->click_tray("main", Rect{}, MouseButton::kRight, MouseButtonState::kDown).ok());
  EXPECT_EQ(h.sim->tray("main")->menu_opened, 0) << "no menu before the texts arrive";

  auto set = h.on_main([&] { return h.app.tray_by_id("main")->set_menu(four_items()); });
  ASSERT_TRUE(set.value().ok());
  Menu repeated{{{"quit", "Quit"}, {"quit", "Quit again"}}};
  auto refused = h.on_main([&] { return tray.value().set_menu(repeated); });
  EXPECT_EQ(refused.value().error().code, ErrorCode::kInvalidArgument);
  std::vector<std::string> ids;
  auto with_menu = h.sim->tray("main");
  for (const auto& item : with_menu->config.menu->items) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"lock_now", "preview_15s", "show_main", "quit"}))
      << "a refused menu leaves the previous one";

  ASSERT_TRUE(h.sim->click_tray("main", Rect{}, MouseButton::kRight, MouseButtonState::kDown).ok());
  ASSERT_TRUE(h.sim->click_tray("main", Rect{}, MouseButton::kLeft, MouseButtonState::kDown).ok());
  EXPECT_EQ(h.sim->tray("main")->menu_opened, 1) << "the left click opens no menu";

  EXPECT_EQ(build_tray(h, log).error().code, ErrorCode::kAlreadyExists);
  EXPECT_EQ(tray.value().set_tooltip("x").error().code, ErrorCode::kWrongThread);
}

TEST(Tray, IconEventsAndMenuChoicesReachTheirHandlersOnTheMainThread) {
  Harness h;
  TrayLog log;
  h.start(Builder());
  auto tray = build_tray(h, log);
  ASSERT_TRUE(tray.ok());
  ASSERT_TRUE(h.on_main([&] { return tray.value().set_menu(four_items()); }).value().ok());

  Rect icon{physical_position(2800, 0), physical_size(48, 44)};
  ASSERT_TRUE(h.sim->click_tray("main", icon).ok());
  TrayIconEvent leave;
  leave.kind = TrayIconEvent::Kind::kLeave;
  leave.id = "main";
  ASSERT_TRUE(h.sim->tray_event(leave).ok());
  ASSERT_TRUE(h.sim->select_menu_item("main", "lock_now").ok());

  EXPECT_EQ(h.sim->select_menu_item("main", "quit").error().code, ErrorCode::kInvalidArgument);
  EXPECT_EQ(h.sim->select_menu_item("main", "nothing").error().code, ErrorCode::kNotFound);
  EXPECT_EQ(h.sim->click_tray("other", icon).error().code, ErrorCode::kNotFound);

  auto events = log.icon.values();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, TrayIconEvent::Kind::kClick);
  EXPECT_EQ(events[0].button, MouseButton::kLeft);
  EXPECT_EQ(events[0].button_state, MouseButtonState::kUp);
  EXPECT_EQ(events[0].rect.position.x, 2800);
  EXPECT_EQ(events[0].rect.size.units, Units::kPhysical);
  EXPECT_EQ(events[0].position.x, 2824);
  EXPECT_EQ(events[1].kind, TrayIconEvent::Kind::kLeave);
  EXPECT_EQ(log.menu.values(), std::vector<std::string>{"lock_now"});
  for (bool on_main : log.on_main.values()) EXPECT_TRUE(on_main);
}

}  // namespace
}  // namespace deskapp::testing

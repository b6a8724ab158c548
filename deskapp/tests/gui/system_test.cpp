// The tray icon, global shortcuts, the single instance and the choice of
// backend.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "deskapp/tray.h"
#include "gtk_shortcuts.h"
#include "gtk_tray.h"
#include "gui_harness.h"
#include "single_instance.h"
#include "x11_probe.h"

namespace deskapp::gui_testing {
namespace {

std::string unique_identifier(const char* what) {
  return std::string("test.deskapp.") + what + "." + std::to_string(getpid());
}

Image fixture_png() {
  std::ifstream in(std::string(DESKAPP_FIXTURE_DIR) + "/assets/dot.png", std::ios::binary);
  return Image{{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, "image/png"};
}

TEST(GuiSystem, TrayMenusAndTheMiddleClickReachTheApp) {
  GuiSession s(Builder(), fixture_context());
  ASSERT_TRUE(s.built()) << s.build_error.message;
  Recorder<std::string> seen;
  std::string at;
  auto ran = s.run([&] {
    auto built = s.on_main([&] {
      return TrayIconBuilder("main")
          .tooltip("Deskapp Fixture")
          .icon(fixture_png())
          .show_menu_on_left_click(false)
          .menu(Menu{{MenuItem("lock_now", "Lock all screens"), MenuItem("quit", "Quit", false)}})
          .on_menu_event([&](const App&, const MenuEvent& e) { seen.add("menu " + e.id); })
          .on_tray_icon_event([&](const TrayIcon&, const TrayIconEvent& e) {
            seen.add(std::string("click ") + (e.button == MouseButton::kLeft ? "left " : "other ") +
                     (e.button_state == MouseButtonState::kUp ? "up " : "down ") +
                     std::to_string(static_cast<int>(e.position.x)) + "," +
                     std::to_string(static_cast<int>(e.position.y)) +
                     (e.rect.position.x == e.position.x ? " under the pointer" : ""));
          })
          .build(s.app);
    });
    ASSERT_TRUE(built.ok() && built.value().ok());
    auto tray = [&] { return std::static_pointer_cast<gtk::GtkTrayPeer>(s.backend->tray("main")); };

    auto sensitive = s.on_main([&] {
      GtkWidget* lock = tray()->item("lock_now");
      GtkWidget* quit = tray()->item("quit");
      bool shown = lock != nullptr && quit != nullptr && gtk_widget_get_sensitive(lock) &&
                   !gtk_widget_get_sensitive(quit);
      if (lock != nullptr) gtk_menu_item_activate(GTK_MENU_ITEM(lock));
      return shown;
    });
    ASSERT_TRUE(sensitive.ok());
    EXPECT_TRUE(sensitive.value()) << "items in order, the disabled one insensitive";

    // The secondary activation (middle click) is a left click at the
    // pointer. (The pointer stays where it is: other tests share the server.)
    auto pointer = s.on_main([&] {
      GdkDisplay* display = gdk_display_get_default();
      GdkDevice* device = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
      auto read = [&] {
        int x = 0, y = 0;
        gdk_device_get_position(device, nullptr, &x, &y);
        return std::to_string(x) + "," + std::to_string(y);
      };
      std::string before = read();
      gtk_menu_item_activate(GTK_MENU_ITEM(tray()->icon_item()));
      return std::pair{before, read()};
    });
    ASSERT_TRUE(pointer.ok());
    // Another test may move the shared pointer meanwhile: the click is at
    // the pointer as it was just before or just after.
    at = pointer.value().first;

    ASSERT_TRUE(eventually([&] { return seen.values().size() >= 3; }));
    if (seen.values()[1].find(" " + at + " ") == std::string::npos) at = pointer.value().second;

    // A new menu replaces the old one; the icon item keeps the tooltip.
    auto replaced = s.on_main([&] {
      auto icon = *s.app.tray_by_id("main");
      (void)icon.set_menu(Menu{{MenuItem("show_main", "Open")}});
      (void)icon.set_tooltip(std::string("Renamed"));
      (void)icon.set_icon(fixture_png());
      return std::pair{tray()->item("lock_now") == nullptr && tray()->item("show_main") != nullptr,
                       std::string(gtk_menu_item_get_label(GTK_MENU_ITEM(tray()->icon_item())))};
    });
    ASSERT_TRUE(replaced.ok());
    EXPECT_TRUE(replaced.value().first);
    EXPECT_EQ(replaced.value().second, "Renamed");
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
  EXPECT_EQ(seen.values(), (std::vector<std::string>{
                               "menu lock_now", "click left down " + at + " under the pointer",
                               "click left up " + at + " under the pointer"}));
}

TEST(GuiSystem, TheTrayIconsFolderIsInTheRuntimeFolderAndEndsWithTheApp) {
  char runtime_template[] = "/tmp/deskapp-runtime-XXXXXX";
  ASSERT_NE(mkdtemp(runtime_template), nullptr);
  const std::string runtime = runtime_template;
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string previous = saved != nullptr ? saved : "";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  std::string folder;
  {
    GuiSession s(Builder(), fixture_context());
    ASSERT_TRUE(s.built()) << s.build_error.message;
    auto ran = s.run([&] {
      auto built = s.on_main([&] {
        return TrayIconBuilder("main").tooltip("Fixture").icon(fixture_png()).build(s.app);
      });
      ASSERT_TRUE(built.ok() && built.value().ok());
      folder = std::static_pointer_cast<gtk::GtkTrayPeer>(s.backend->tray("main"))->icon_folder();
    });
    ASSERT_TRUE(ran.ok()) << ran.error().message;
  }
  if (saved != nullptr) {
    setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
  EXPECT_EQ(folder.rfind(runtime + "/deskapp-tray-", 0), 0u) << folder;
  EXPECT_FALSE(g_file_test(folder.c_str(), G_FILE_TEST_EXISTS)) << folder << " is left behind";
  g_rmdir(runtime.c_str());
}

TEST(GuiSystem, GlobalShortcutsArePressedThroughTheXServer) {
  GuiSession s(Builder().plugin_global_shortcut(), fixture_context());
  ASSERT_TRUE(s.built()) << s.build_error.message;
  Recorder<std::string> pressed;
  auto ran = s.run([&] {
    auto shortcuts = s.app.global_shortcut();
    // "CommandOrControl+Shift+L" on Linux.
    const Result<Shortcut> lock = Shortcut{modifiers::kControl | modifiers::kShift, "KeyL"};
    auto handler = [&](const App&, const Shortcut& shortcut, ShortcutState state) {
      pressed.add(shortcut.to_string() +
                  (state == ShortcutState::kPressed ? " pressed" : " released"));
    };
    ASSERT_TRUE(
        s.on_main([&] { return shortcuts.register_shortcut(lock.value(), handler); }).value().ok());
    EXPECT_TRUE(shortcuts.is_registered(lock.value()));
    ASSERT_EQ(std::system("xdotool key ctrl+shift+l"), 0) << "xdotool types on the X server";
    EXPECT_TRUE(eventually([&] { return !pressed.values().empty(); }));

    // Keys another program holds are in use, and free once it lets go.
    const Shortcut held{modifiers::kControl | modifiers::kAlt, "KeyK"};
    {
      ForeignGrab other("k", 4 | 8);
      ASSERT_TRUE(other.held());
      auto refused = s.on_main([&] { return shortcuts.register_shortcut(held, handler); });
      ASSERT_TRUE(refused.ok());
      ASSERT_FALSE(refused.value().ok());
      EXPECT_EQ(refused.value().error().code, ErrorCode::kInUse);
      EXPECT_FALSE(shortcuts.is_registered(held));
    }
    EXPECT_TRUE(s.on_main([&] { return shortcuts.register_shortcut(held, handler); }).value().ok());

    ASSERT_TRUE(s.on_main([&] { return shortcuts.unregister(lock.value()); }).value().ok());
    ASSERT_EQ(std::system("xdotool key ctrl+shift+l"), 0);
    ASSERT_EQ(std::system("xdotool key ctrl+alt+k"), 0);
    EXPECT_TRUE(eventually([&] { return pressed.values().size() >= 2; }));
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
  EXPECT_EQ(pressed.values(),
            (std::vector<std::string>{"Shift+Control+KeyL pressed", "Control+Alt+KeyK pressed"}));
}

TEST(GuiSystem, EverySupportedKeyHasAnX11Name) {
  const std::vector<std::string> codes = supported_key_codes();
  ASSERT_FALSE(codes.empty());
  for (const auto& code : codes) {
    ASSERT_TRUE(is_supported_key(code)) << code;
    auto accelerator = gtk::x11_accelerator(Shortcut{0, code});
    ASSERT_TRUE(accelerator.has_value()) << code;
    EXPECT_NE(gdk_keyval_from_name(accelerator->c_str()), static_cast<guint>(GDK_KEY_VoidSymbol))
        << code << " -> " << *accelerator;
  }
  EXPECT_EQ(
      gtk::x11_accelerator(Shortcut{
          modifiers::kShift | modifiers::kControl | modifiers::kAlt | modifiers::kSuper, "KeyL"}),
      "<Shift><Control><Alt><Super>l");
  EXPECT_FALSE(gtk::x11_accelerator(Shortcut{0, "KeyLL"}).has_value());
}

TEST(GuiSystem, ASecondLaunchReopensTheRunningInstance) {
  const std::string identifier = unique_identifier("single");
  Context context = fixture_context();
  context.package.identifier = identifier;
  context.package.product_name = "Deskapp Fixture";
  GuiSession first(Builder(), context);
  ASSERT_TRUE(first.built()) << first.build_error.message;
  Recorder<bool> reopened;
  auto ran = first.run(
      [&] {
        auto second = Builder().backend(gtk::GtkBackend::create()).build(context);
        ASSERT_FALSE(second.ok());
        EXPECT_EQ(second.error().code, ErrorCode::kAlreadyRunning);
        EXPECT_EQ(second.error().message,
                  "Deskapp Fixture is already running; it was asked to show itself");
        EXPECT_TRUE(eventually([&] { return reopened.values().size() == 1; }));
      },
      [&](const App&, const RunEvent& event) {
        if (event.kind == RunEvent::Kind::kReopen) reopened.add(event.has_visible_windows);
      });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
  EXPECT_EQ(reopened.values(), (std::vector<bool>{false}));

  // Once the first instance is gone the name is free again, also from a
  // socket that a killed process left behind.
  std::string path = gtk::SingleInstance::socket_path(identifier);
  EXPECT_NE(access(path.c_str(), F_OK), 0) << "removed when the app ends";
  auto again = gtk::SingleInstance::claim(identifier, "", [] {});
  ASSERT_TRUE(again.ok()) << again.error().message;
  EXPECT_EQ(again.value()->path(), path);
}

TEST(GuiSystem, TheDefaultBackendIsGtkWhereADisplayIs) {
  struct Case {
    const char* backend;  // nullptr: unset
    const char* display;
    const char* expected;  // nullptr: none
  };
  const std::string real_display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
  const Case cases[] = {
      {nullptr, ":99", "gtk"}, {nullptr, nullptr, "headless"}, {"headless", ":99", "headless"},
      {"gtk", nullptr, "gtk"}, {"cocoa", ":99", nullptr},
  };
  for (const auto& c : cases) {
    if (c.backend != nullptr)
      setenv("DESKAPP_BACKEND", c.backend, 1);
    else
      unsetenv("DESKAPP_BACKEND");
    if (c.display != nullptr)
      setenv("DISPLAY", c.display, 1);
    else
      unsetenv("DISPLAY");
    auto backend = make_default_backend();
    if (c.expected == nullptr) {
      EXPECT_EQ(backend, nullptr) << c.backend;
    } else {
      ASSERT_NE(backend, nullptr) << c.expected;
      EXPECT_EQ(backend->name(), c.expected);
    }
  }
  unsetenv("DESKAPP_BACKEND");
  setenv("DISPLAY", real_display.c_str(), 1);
}

}  // namespace
}  // namespace deskapp::gui_testing

// GtkWindows as the window builder describes them, and their life.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <array>
#include <atomic>
#include <thread>
#include <utility>

#include "gtk_window.h"
#include "gui_harness.h"
#include "overlay_title_bar.h"
#include "x11_probe.h"

namespace deskapp::gui_testing {
namespace {

TEST(GuiWindow, ShieldShapedWindowsAreUndecoratedTransparentAndPlaced) {
  GuiSession s(Builder(), fixture_context());
  ASSERT_TRUE(s.built()) << s.build_error.message;
  auto ran = s.run([&] {
    auto shield = s.open("curtain-shield-X", "index.html?view=shield&hwId=X", [](auto& b) {
      b.title("Curtain Shield")
          .position(100, 50)
          .inner_size(300, 200)
          .resizable(false)
          .transparent(true)
          .decorations(false)
          .always_on_top(true)
          .focused(false)
          .content_protected(true);
    });
    ASSERT_TRUE(shield.ok()) << shield.error().message;
    WebviewWindow window = shield.value();

    struct Shape {
      std::string title;
      bool decorated, rgba, paintable, focus_on_map, visible;
      // What the window manager reads: equal bounds, the user cannot resize.
      std::optional<std::array<int, 4>> bounds;
    };
    auto shape = s.on_main([&] {
      GtkWindow* w = s.backend->shared()->peer_labelled("curtain-shield-X")->window();
      GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(w));
      return Shape{gtk_window_get_title(w),
                   static_cast<bool>(gtk_window_get_decorated(w)),
                   gtk_widget_get_visual(GTK_WIDGET(w)) == gdk_screen_get_rgba_visual(screen),
                   static_cast<bool>(gtk_widget_get_app_paintable(GTK_WIDGET(w))),
                   static_cast<bool>(gtk_window_get_focus_on_map(w)),
                   static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w))),
                   size_bounds(gtk_widget_get_window(GTK_WIDGET(w)))};
    });
    ASSERT_TRUE(shape.ok());
    EXPECT_EQ(shape.value().title, "Curtain Shield");
    EXPECT_FALSE(shape.value().decorated);
    EXPECT_TRUE(shape.value().rgba);
    EXPECT_TRUE(shape.value().paintable);
    EXPECT_FALSE(shape.value().focus_on_map);
    EXPECT_EQ(shape.value().bounds, (std::array<int, 4>{300, 200, 300, 200}));
    EXPECT_TRUE(shape.value().visible);

    EXPECT_TRUE(eventually([&] {
      return window.outer_position().value_or({}) == PhysicalPosition{100, 50} &&
             window.inner_size().value_or({}) == PhysicalSize{300, 200};
    })) << window.outer_position().value_or({}).x
        << "," << window.inner_size().value_or({}).width;
    EXPECT_EQ(window.scale_factor().value_or(0), 1.0);
    EXPECT_TRUE(window.is_visible().value_or(false));

    // Content protection has no X11 form: the native stand-in keeps it.
    auto native = window.native_window();
    ASSERT_TRUE(native.ok());
    EXPECT_EQ(native.value()->last("sharingType"), "0");
    ASSERT_TRUE(s.on_main([&] { return window.set_content_protected(false); }).value().ok());
    EXPECT_EQ(native.value()->last("sharingType"), "1");
    EXPECT_EQ(native.value()->calls_off_main_thread(), 0u);

    // Ignoring the cursor is an empty input shape.
    auto rects = [&](bool ignore) {
      return s.on_main([&] {
        (void)window.set_ignore_cursor_events(ignore);
        GtkWindow* w = s.backend->shared()->peer_labelled("curtain-shield-X")->window();
        return input_shape_rectangles(gtk_widget_get_window(GTK_WIDGET(w)));
      });
    };
    EXPECT_EQ(rects(true).value_or(-1), 0);
    EXPECT_GT(rects(false).value_or(-1), 0);

    // Moving and resizing follow in logical points.
    ASSERT_TRUE(s.on_main([&] {
                   (void)window.set_position(logical_position(10, 20));
                   return window.set_size(logical_size(320, 240));
                 })
                    .value()
                    .ok());
    EXPECT_TRUE(eventually([&] {
      return window.outer_position().value_or({}) == PhysicalPosition{10, 20} &&
             window.inner_size().value_or({}) == PhysicalSize{320, 240};
    }));
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
}

// A window the user may not resize (a window cover) is still sized by the
// program, smaller as well as bigger, after its page has laid out at the
// bigger size: GTK would otherwise keep the web view's natural size.
TEST(GuiWindow, AWindowTheUserMayNotResizeFollowsTheProgramBothWays) {
  GuiSession s(Builder(), fixture_context());
  ASSERT_TRUE(s.built()) << s.build_error.message;
  auto ran = s.run([&] {
    auto cover = s.open("cover", "index.html", [](auto& b) {
      b.title("Cover").position(40, 40).inner_size(300, 200).resizable(false).decorations(false);
    });
    ASSERT_TRUE(cover.ok()) << cover.error().message;
    ASSERT_TRUE(s.wait_for_page("cover").ok());
    auto shown = [&] {
      auto size = s.on_main([&] {
        GtkWindow* w = s.backend->shared()->peer_labelled("cover")->window();
        GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
        return std::pair{gdk_window_get_width(g), gdk_window_get_height(g)};
      });
      return size.ok() ? size.value() : std::pair{0, 0};
    };
    auto bounds = [&] {
      auto b = s.on_main([&] {
        GtkWindow* w = s.backend->shared()->peer_labelled("cover")->window();
        return size_bounds(gtk_widget_get_window(GTK_WIDGET(w)));
      });
      return b.ok() ? b.value() : std::nullopt;
    };
    for (const auto& size : {std::pair{700, 500}, std::pair{200, 120}, std::pair{420, 260}}) {
      const int width = size.first;
      const int height = size.second;
      ASSERT_TRUE(s.on_main([&] { return cover.value().set_size(physical_size(width, height)); })
                      .value()
                      .ok());
      EXPECT_TRUE(eventually([&] { return shown() == size; }, 3s))
          << width << "x" << height << " shown as " << shown().first << "x" << shown().second;
      EXPECT_EQ(bounds(), (std::array<int, 4>{width, height, width, height}));
      // The page lays out at this size before the next change.
      EXPECT_TRUE(
          s.wait_until("cover", "return window.innerWidth === " + std::to_string(width) + ";")
              .ok());
    }
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
}

TEST(GuiWindow, MainShapedWindowsKeepTheirMinimumAndTheirTitle) {
  GuiSession s(Builder(), fixture_context());
  ASSERT_TRUE(s.built()) << s.build_error.message;
  auto ran = s.run([&] {
    auto main = s.open("main", "index.html", [](auto& b) {
      b.title("HushCurtain Apex")
          .inner_size(960, 700)
          .min_inner_size(820, 560)
          .center()
          .title_bar_style(TitleBarStyle::kOverlay)
          .hidden_title(true);
    });
    ASSERT_TRUE(main.ok()) << main.error().message;
    WebviewWindow window = main.value();
    auto titled = s.on_main([&] {
      GtkWindow* w = s.backend->shared()->peer_labelled("main")->window();
      GtkWidget* bar = gtk_window_get_titlebar(w);
      return std::pair{std::string(gtk_window_get_title(w)),
                       bar != nullptr && gtk_widget_get_visible(bar)};
    });
    ASSERT_TRUE(titled.ok());
    EXPECT_EQ(titled.value().first, "HushCurtain Apex") << "window lists still see the title";
    EXPECT_FALSE(titled.value().second) << "the page runs under the title bar: none is drawn";
    EXPECT_TRUE(eventually([&] {
      return window.inner_size().value_or({}) == PhysicalSize{960, 700};
    })) << window.inner_size().value_or({}).width
        << "x" << window.inner_size().value_or({}).height;

    ASSERT_TRUE(s.on_main([&] { return window.set_size(logical_size(100, 100)); }).value().ok());
    EXPECT_TRUE(eventually([&] {
      return window.inner_size().value_or({}) == PhysicalSize{820, 560};
    })) << window.inner_size().value_or({}).width
        << "x" << window.inner_size().value_or({}).height;
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
}

TEST(GuiWindow, WindowButtonsSitInAMacRowAtTheirPosition) {
  struct Case {
    std::optional<Position> position;
    double scale;
    int x, y;  // the close button's top-left corner
  };
  const Case cases[] = {
      {logical_position(18, 26), 1, 18, 20},
      {physical_position(36, 52), 2, 18, 20},
      {std::nullopt, 1, 8, 8},
  };
  for (const Case& c : cases) {
    auto frames = gtk::window_button_frames(c.position, c.scale);
    EXPECT_EQ(frames[0].button, gtk::WindowButton::kClose);
    EXPECT_EQ(frames[1].button, gtk::WindowButton::kMinimize);
    EXPECT_EQ(frames[2].button, gtk::WindowButton::kMaximize);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(frames[i].x, c.x + 20 * i) << i;
      EXPECT_EQ(frames[i].y, c.y) << i;
      EXPECT_EQ(frames[i].size, 12);
    }
  }
}

// The page fills the window, the buttons lie over its top-left corner and
// the close button asks to close as the desktop's own would; a window with
// a title bar keeps it.
TEST(GuiWindow, OverlayTitleBarsLeaveThePageTheWholeWindow) {
  Recorder<std::string> events;
  Builder builder;
  builder.on_window_event([&](const WebviewWindow& window, const WindowEvent& event) {
    if (event.kind() != WindowEvent::Kind::kCloseRequested) return;
    events.add(window.label());
    event.prevent_close();
  });
  GuiSession s(std::move(builder), fixture_context());
  ASSERT_TRUE(s.built()) << s.build_error.message;
  auto ran = s.run([&] {
    auto main = s.open("main", "index.html", [](auto& b) {
      b.inner_size(640, 480)
          .title_bar_style(TitleBarStyle::kOverlay)
          .hidden_title(true)
          .traffic_light_position(18, 26);
    });
    ASSERT_TRUE(main.ok()) << main.error().message;
    auto titled = s.open("titled", "index.html", [](auto& b) { b.hidden_title(true); });
    ASSERT_TRUE(titled.ok()) << titled.error().message;
    ASSERT_TRUE(s.wait_for_page("main").ok());

    struct Layout {
      GdkRectangle view{};
      std::vector<GdkRectangle> buttons;
      std::vector<bool> enabled;
      bool titled_has_bar = false;
    };
    auto layout = [&] {
      return s.on_main([&] {
        Layout out;
        auto peer = s.backend->shared()->peer_labelled("main");
        gtk_widget_get_allocation(GTK_WIDGET(peer->view()), &out.view);
        for (auto which : {gtk::WindowButton::kClose, gtk::WindowButton::kMinimize,
                           gtk::WindowButton::kMaximize}) {
          GtkWidget* button = gtk::overlay_window_button(peer->window(), which);
          GdkRectangle at{-1, -1, 0, 0};
          if (button != nullptr) {
            gtk_widget_translate_coordinates(button, GTK_WIDGET(peer->window()), 0, 0, &at.x,
                                             &at.y);
            at.width = gtk_widget_get_allocated_width(button);
            at.height = gtk_widget_get_allocated_height(button);
          }
          out.buttons.push_back(at);
          out.enabled.push_back(button != nullptr && gtk_widget_get_sensitive(button));
        }
        GtkWidget* bar =
            gtk_window_get_titlebar(s.backend->shared()->peer_labelled("titled")->window());
        out.titled_has_bar = bar != nullptr && gtk_widget_get_visible(bar);
        return out;
      });
    };
    EXPECT_TRUE(eventually([&] {
      auto now = layout();
      return now.ok() && now.value().view.width == 640 && now.value().view.height == 480;
    }));
    Layout now = layout().value();
    EXPECT_EQ(now.view.x, 0);
    EXPECT_EQ(now.view.y, 0);
    ASSERT_EQ(now.buttons.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(now.buttons[i].x, 18 + 20 * i) << i;
      EXPECT_EQ(now.buttons[i].y, 20) << i;
      EXPECT_EQ(now.buttons[i].width, 12) << i;
      EXPECT_EQ(now.buttons[i].height, 12) << i;
      EXPECT_TRUE(now.enabled[i]) << i;
    }
    EXPECT_TRUE(now.titled_has_bar) << "other windows keep their title bar";

    ASSERT_TRUE(s.on_main([&] {
                   auto peer = s.backend->shared()->peer_labelled("main");
                   gtk_button_clicked(GTK_BUTTON(
                       gtk::overlay_window_button(peer->window(), gtk::WindowButton::kClose)));
                 }).ok());
    EXPECT_TRUE(eventually([&] { return events.values().size() == 1; }));
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
  EXPECT_EQ(events.values(), std::vector<std::string>{"main"});
}

TEST(GuiWindow, CloseRequestsGoThroughTheHooksAndFocusIsReported) {
  Recorder<std::string> events;
  std::atomic<int> closes{0};
  Builder builder;
  builder.on_window_event([&](const WebviewWindow& window, const WindowEvent& event) {
    switch (event.kind()) {
      case WindowEvent::Kind::kCloseRequested:
        events.add(window.label() + " close");
        if (++closes == 1) event.prevent_close();
        break;
      case WindowEvent::Kind::kFocused:
        events.add(window.label() + (event.is_focused() ? " focused" : " blurred"));
        break;
      case WindowEvent::Kind::kDestroyed:
        events.add(window.label() + " destroyed");
        break;
    }
  });
  GuiSession s(std::move(builder), fixture_context());
  ASSERT_TRUE(s.built()) << s.build_error.message;
  auto ran = s.run([&] {
    // Away from where the tests put the pointer: without a window manager
    // X gives the focus to the window under the pointer once ours lets go.
    auto opened = s.open("panel", "index.html", [](auto& b) { b.position(1450, 760); });
    ASSERT_TRUE(opened.ok());
    WebviewWindow panel = opened.value();
    ASSERT_TRUE(s.wait_for_page("panel").ok());

    ASSERT_TRUE(s.on_main([&] { return panel.set_focus(); }).value().ok());
    EXPECT_TRUE(eventually([&] { return panel.is_focused().value_or(false); }));
    ASSERT_TRUE(s.on_main([&] { return panel.hide(); }).value().ok());
    EXPECT_FALSE(panel.is_visible().value_or(true));
    EXPECT_TRUE(eventually([&] { return !panel.is_focused().value_or(true); }));
    EXPECT_EQ(s.on_main([&] { return panel.set_focus(); }).value().error().code, ErrorCode::kFailed)
        << "a hidden window takes no focus";
    ASSERT_TRUE(s.on_main([&] { return panel.show(); }).value().ok());
    EXPECT_TRUE(panel.is_visible().value_or(false));

    auto close = [&] {
      return s.on_main(
          [&] { gtk_window_close(s.backend->shared()->peer_labelled("panel")->window()); });
    };
    ASSERT_TRUE(close().ok());
    EXPECT_TRUE(eventually([&] { return events.values().size() >= 3; }));
    EXPECT_TRUE(s.app.get_webview_window("panel").has_value()) << "the first close was prevented";
    ASSERT_TRUE(close().ok());
    EXPECT_TRUE(eventually([&] { return !s.app.get_webview_window("panel").has_value(); }));
    EXPECT_EQ(panel.is_visible().error().code, ErrorCode::kNotFound);
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
  EXPECT_EQ(events.values(),
            (std::vector<std::string>{"panel focused", "panel blurred", "panel close",
                                      "panel close", "panel destroyed"}));
}

}  // namespace
}  // namespace deskapp::gui_testing

// Other programs' window names as the X desktop hands them over: decoded by
// their property type into UTF-8 (each byte that is not part of a valid
// sequence becomes U+FFFD), whatever the bytes, and read only when
// someone reads the workspace.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gui_harness.h"
#include "macsim/running_apps.h"
#include "macsim/window_list.h"
#include "workspace_feed.h"
#include "x11_clients.h"
#include "x11_probe.h"
#include "x11_text.h"

namespace deskapp::gui_testing {
namespace {

using gtk::X11TextEncoding;
using gtk::X11TextProperty;

const std::string kReplaced = "\xEF\xBF\xBD";

std::optional<std::string> no_compound(std::string_view) {
  return std::nullopt;
}

TEST(X11Text, EachPropertyTypeDecodesToUtf8) {
  const std::string long_text(100000, 'a');
  const std::string long_accents = [] {
    std::string s;
    for (int i = 0; i < 50000; ++i) s += "\xE9";
    return s;
  }();
  struct Case {
    const char* what;
    X11TextProperty property;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"UTF-8",
       {X11TextEncoding::kUtf8, "Caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x94\x92"},
       "Caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x94\x92"},
      {"a cut sequence", {X11TextEncoding::kUtf8, "bad \xE2\x82"}, "bad " + kReplaced + kReplaced},
      {"a lone continuation byte", {X11TextEncoding::kUtf8, "a\x80z"}, "a" + kReplaced + "z"},
      {"an overlong slash", {X11TextEncoding::kUtf8, "\xC0\xAF"}, kReplaced + kReplaced},
      {"a surrogate", {X11TextEncoding::kUtf8, "\xED\xA0\x80"}, kReplaced + kReplaced + kReplaced},
      {"a NUL inside", {X11TextEncoding::kUtf8, std::string("a\0b", 3)}, "a" + kReplaced + "b"},
      {"empty UTF-8", {X11TextEncoding::kUtf8, ""}, ""},
      {"very long UTF-8", {X11TextEncoding::kUtf8, long_text}, long_text},
      {"Latin-1", {X11TextEncoding::kLatin1, "Caf\xE9"}, "Caf\xC3\xA9"},
      {"Latin-1 high end", {X11TextEncoding::kLatin1, "\xFF\xA0"}, "\xC3\xBF\xC2\xA0"},
      {"Latin-1 that looks like UTF-8", {X11TextEncoding::kLatin1, "\xC3\xA9"}, "\xC3\x83\xC2\xA9"},
      {"empty Latin-1", {X11TextEncoding::kLatin1, ""}, ""},
      {"very long Latin-1",
       {X11TextEncoding::kLatin1, long_accents},
       [] {
         std::string s;
         for (int i = 0; i < 50000; ++i) s += "\xC3\xA9";
         return s;
       }()},
      {"another type, UTF-8 bytes", {X11TextEncoding::kOther, "Caf\xC3\xA9"}, "Caf\xC3\xA9"},
      {"another type, other bytes", {X11TextEncoding::kOther, "Caf\xE9"}, "Caf\xC3\xA9"},
      {"compound text that does not convert", {X11TextEncoding::kCompoundText, "plain"}, "plain"},
  };
  for (const auto& c : cases) {
    const std::string got = gtk::decode_text_property(c.property, no_compound);
    EXPECT_EQ(got, c.text) << c.what;
    EXPECT_TRUE(g_utf8_validate_len(got.data(), got.size(), nullptr)) << c.what;
  }
  // Compound text goes through the conversion it is given, whose answer is
  // checked like any other.
  EXPECT_EQ(gtk::decode_text_property(
                {X11TextEncoding::kCompoundText, "x"},
                [](std::string_view) { return std::optional<std::string>("ok \xFF"); }),
            "ok " + kReplaced);
}

TEST(X11Text, TitlePrefersAValidNetWmName) {
  using P = std::optional<X11TextProperty>;
  const P good{{X11TextEncoding::kUtf8, "Net \xC3\xA9"}};
  const P broken{{X11TextEncoding::kUtf8, "Net \xE2\x82"}};
  const P legacy{{X11TextEncoding::kLatin1, "Caf\xE9"}};
  EXPECT_EQ(gtk::window_title(good, legacy, no_compound), "Net \xC3\xA9");
  EXPECT_EQ(gtk::window_title(broken, legacy, no_compound), "Caf\xC3\xA9");
  EXPECT_EQ(gtk::window_title(broken, std::nullopt, no_compound), "Net " + kReplaced + kReplaced);
  EXPECT_EQ(gtk::window_title(std::nullopt, legacy, no_compound), "Caf\xC3\xA9");
  EXPECT_EQ(gtk::window_title(P{{X11TextEncoding::kUtf8, ""}}, legacy, no_compound), "");
  EXPECT_EQ(gtk::window_title(std::nullopt, std::nullopt, no_compound), "");
  // WM_CLASS: two Latin-1 parts.
  EXPECT_EQ(gtk::decode_text_list({X11TextEncoding::kLatin1, std::string("caf\xE9\0Caf\xE9\0", 10)},
                                  no_compound),
            (std::vector<std::string>{"caf\xC3\xA9", "Caf\xC3\xA9"}));
  EXPECT_TRUE(gtk::decode_text_list({X11TextEncoding::kLatin1, ""}, no_compound).empty());
}

std::optional<gtk::X11Client> client(const gtk::X11Desktop& desktop, std::uint32_t window) {
  for (const auto& c : desktop.front_to_back) {
    if (c.window == window) return c;
  }
  return std::nullopt;
}

std::optional<macsim::window_list::WindowInfo> listed(std::uint32_t window) {
  for (const auto& w : macsim::window_list::copy_window_info(macsim::window_list::kOptionAll)) {
    if (w.number == window) return w;
  }
  return std::nullopt;
}

TEST(GuiWorkspace, OddlyNamedWindowsAreReadByTheirPropertyTypesOnlyWhenAsked) {
  GuiSession s(Builder(), fixture_context());
  ASSERT_TRUE(s.built()) << s.build_error.message;
  using Names = ForeignWindow::Names;
  Names latin1;
  latin1.wm_name = "Caf\xE9";
  latin1.wm_class = std::string("caf\xE9\0Caf\xE9\0", 10);
  latin1.pid = 4242;
  Names broken;
  broken.net_wm_name = "Broken \xE2\x82 title";
  Names both;
  both.net_wm_name = "bad \xFF";
  both.wm_name = "Legacy";
  Names compound;
  compound.wm_name_compound = "Compound \xC3\x84rger";
  ForeignWindow a(latin1, 10, 10, 200, 100);
  ForeignWindow b(broken, 220, 10, 200, 100);
  ForeignWindow c(both, 10, 200, 200, 100);
  ForeignWindow d(compound, 220, 200, 200, 100);
  auto ran = s.run([&] {
    gtk::X11Desktop main_read;
    ASSERT_TRUE(
        s.on_main([&] { main_read = gtk::read_x11_desktop(gdk_display_get_default()); }).ok());
    auto reader = gtk::X11DesktopReader::open(nullptr);
    ASSERT_TRUE(reader);
    const gtk::X11Desktop own_read = reader->read();
    for (const gtk::X11Desktop* desktop :
         std::vector<const gtk::X11Desktop*>{&main_read, &own_read}) {
      const auto ca = client(*desktop, a.id());
      const auto cb = client(*desktop, b.id());
      const auto cc = client(*desktop, c.id());
      const auto cd = client(*desktop, d.id());
      ASSERT_TRUE(ca && cb && cc && cd);
      EXPECT_EQ(ca->title, "Caf\xC3\xA9");
      EXPECT_EQ(ca->instance, "caf\xC3\xA9");
      EXPECT_EQ(ca->class_name, "Caf\xC3\xA9");
      EXPECT_EQ(ca->pid, 4242);
      EXPECT_EQ(cb->title, "Broken " + kReplaced + kReplaced + " title");
      EXPECT_EQ(cc->title, "Legacy");
      EXPECT_EQ(cd->title, "Compound \xC3\x84rger");
      EXPECT_EQ((std::vector<int>{ca->x, ca->y, ca->width, ca->height}),
                (std::vector<int>{10, 10, 200, 100}));
    }

    // Nobody reads the workspace: the desktop is not read.
    auto* feed = s.backend->workspace_feed();
    const auto before = feed->reads();
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(feed->reads(), before);
    // A listing reads it once, and finds what is there now.
    a.move_resize(30, 40, 320, 160);
    (void)macsim::running_apps::frontmost_application();
    (void)macsim::running_apps::running_applications();
    const auto w = listed(a.id());
    EXPECT_EQ(feed->reads(), before + 1);
    ASSERT_TRUE(w && w->bounds);
    EXPECT_EQ(w->name, "Caf\xC3\xA9");
    EXPECT_EQ(w->owner_name, "Caf\xC3\xA9");
    EXPECT_EQ(
        (std::vector<double>{w->bounds->x, w->bounds->y, w->bounds->width, w->bounds->height}),
        (std::vector<double>{30, 40, 320, 160}));
    // The next listing, once that one is no longer fresh, reads again.
    std::this_thread::sleep_for(150ms);
    (void)listed(a.id());
    EXPECT_EQ(feed->reads(), before + 2);
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
}

}  // namespace
}  // namespace deskapp::gui_testing

// Fixture of the accessibility guide tests: a main queue of its own, the
// manual clock, one screen with a Dock, the application run from a bundle,
// and fixed text sizes for the English texts.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/native/accessibility_guide.h"
#include "core/native/guide_panel.h"
#include "macsim/bundle.h"
#include "macsim/clock.h"
#include "macsim/displays.h"
#include "macsim/main_queue_thread.h"
#include "macsim/running_apps.h"
#include "macsim/text_metrics.h"
#include "macsim/window_list.h"
#include "native_test_support.h"

namespace native_test {

namespace appkit = macsim::appkit;
namespace guide = curtain_native::guide;

inline const guide::Texts kEnglish{
    "Drag to the list above",
    "Run the packaged HushCurtain Apex.app to drag its icon into Accessibility.",
    "Drag the app into the list and check that Accessibility is on.",
    "Already on? Remove the old entry and drag the icon in again.",
    "Close",
};

inline constexpr const char* kBundlePath = "/Applications/HushCurtain Apex.app";
inline constexpr std::int32_t kSettingsPid = 501;

// 1440 x 900, menu bar 25 points, Dock 70 points.
inline macsim::displays::Screen main_screen() {
  return macsim::displays::Screen{1, "Built-in", {0, 0, 1440, 900}, {0, 70, 1440, 805}};
}

class GuideTest : public MainQueueTest {
 protected:
  void SetUp() override {
    MainQueueTest::SetUp();
    macsim::clock::control::use_manual();
    macsim::displays::control::set_screens({main_screen()});
    macsim::bundle::control::set_main_bundle_path(kBundlePath);
    macsim::bundle::control::set_info({{"CFBundleName", std::string("HushCurtain Apex")}});
    set_text_sizes({200, 15}, {120, 15}, {40, 16});
  }

  void TearDown() override {
    on_main([] { curtain_native::testing::reset_guide_panel(); });
    MainQueueTest::TearDown();
  }

  // Fitted sizes of the detail, primary (bundle mode) and bundle-name labels.
  static void set_text_sizes(macsim::Size detail, macsim::Size primary, macsim::Size name) {
    macsim::text_metrics::control::set_size(kEnglish.detail, detail);
    macsim::text_metrics::control::set_size(kEnglish.instructions, primary);
    macsim::text_metrics::control::set_size("HushCurtain Apex.app", name);
  }

  void on_main(const std::function<void()>& work) {
    main_->post(work);
    ASSERT_TRUE(main_->drain());
  }

  void open(const guide::Texts& t = kEnglish) {
    hush_macos_open_accessibility_guide(t.instructions.c_str(), t.manual.c_str(), t.detail.c_str(),
                                        t.repair.c_str(), t.close.c_str());
    ASSERT_TRUE(main_->drain());
  }

  void close_guide() {
    hush_macos_close_accessibility_guide();
    ASSERT_TRUE(main_->drain());
  }

  std::shared_ptr<guide::CurtainAccessPanel> panel() {
    std::shared_ptr<guide::CurtainAccessPanel> current;
    on_main([&] { current = guide::current_panel(); });
    return current;
  }

  // Moves the manual clock; timer fires it makes due run on the main queue.
  void advance(std::uint64_t ms) {
    macsim::clock::control::advance(ms);
    ASSERT_TRUE(main_->drain());
  }

  // A running settings application with one window (window-server bounds).
  static void show_settings_window(macsim::Rect bounds) {
    macsim::running_apps::control::set_running(
        {{kSettingsPid, guide::kSettingsBundleIdentifier, "System Settings"}});
    macsim::window_list::control::set_windows({{7, kSettingsPid, "System Settings", 0, bounds}});
  }

  static macsim::Point origin(const appkit::Window& w) { return {w.frame().x, w.frame().y}; }
};

// The row (bundle mode: a CurtainBundleRow) and the close button.
inline appkit::View& row_of(const appkit::Window& w) {
  return *w.content_view()->subviews().at(0);
}
inline appkit::Button& close_button_of(const appkit::Window& w) {
  return dynamic_cast<appkit::Button&>(*w.content_view()->subviews().at(1));
}

// The label of the row with that text; null when there is none.
inline appkit::TextField* label_with(const appkit::View& row, const std::string& text) {
  for (const auto& v : row.subviews()) {
    auto* label = dynamic_cast<appkit::TextField*>(v.get());
    if (label && label->text() == text) return label;
  }
  return nullptr;
}

// The image view of the row showing an image of that kind (and name).
inline appkit::ImageView* image_view_with(const appkit::View& row, appkit::Image::Kind kind,
                                          const std::string& name = "") {
  for (const auto& v : row.subviews()) {
    auto* view = dynamic_cast<appkit::ImageView*>(v.get());
    if (view && view->image() && view->image()->kind == kind &&
        (name.empty() || view->image()->name == name)) {
      return view;
    }
  }
  return nullptr;
}

}  // namespace native_test

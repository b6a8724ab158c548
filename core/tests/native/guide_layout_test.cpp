// The guide panel as built: its size and the frames of its parts in bundle
// and manual modes from set text sizes, and the panel's configuration.
#include <gtest/gtest.h>

#include "guide_test_support.h"
#include "macsim/accessibility.h"
#include "macsim/application.h"
#include "macsim/os_version.h"

namespace native_test {
namespace {

using macsim::Rect;
using macsim::Size;

struct BundleCase {
  const char* name;
  Size detail, primary, bundle_name;
  double width, height;
  Rect detail_label, primary_label, name_label, grip, arrow, close;
};

class GuideLayoutTest : public GuideTest {};

TEST_F(GuideLayoutTest, BundleModeSizesFollowTheFittedLabels) {
  // C = 29 + E; E = detail height + 13.
  const BundleCase cases[] = {
      {"short texts keep the 354-point minimum",
       {200, 15},
       {120, 15},
       {40, 16},
       354,
       86,
       {77, 13, 200, 15},
       {190, 50, 120, 15},
       {71, 49, 40, 16},
       {11.5, 37.5, 111, 39},
       {168, 48, 18, 18},
       {320, 45, 24, 24}},
      {"a long detail line widens to its width plus 36, rounded up",
       {400.3, 15},
       {120, 15},
       {40, 16},
       437,
       86,
       {18, 13, 400.3, 15},
       {273, 50, 120, 15},
       {71, 49, 40, 16},
       {11.5, 37.5, 111, 39},
       {251, 48, 18, 18},
       {403, 45, 24, 24}},
      {"name and instruction widen it; halves round away from zero",
       {200, 15},
       {140, 15},
       {150.5, 16},
       457,
       86,
       {129, 13, 200, 15},
       {273, 50, 140, 15},
       {71, 49, 150.5, 16},
       {11.5, 37.5, 222, 39},
       {251, 48, 18, 18},
       {423, 45, 24, 24}},
      {"a two-line detail makes it taller",
       {300, 30},
       {120, 17},
       {40, 16},
       354,
       101,
       {27, 13, 300, 30},
       {190, 64, 120, 17},
       {71, 64, 40, 16},
       {11.5, 52.5, 111, 39},
       {168, 63, 18, 18},
       {320, 60, 24, 24}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_text_sizes(c.detail, c.primary, c.bundle_name);
    open();
    auto p = panel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->frame().width, c.width);
    EXPECT_EQ(p->frame().height, c.height);
    EXPECT_EQ(p->content_view()->frame(), (Rect{0, 0, c.width, c.height}));
    auto* row = dynamic_cast<guide::CurtainBundleRow*>(&row_of(*p));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->frame(), (Rect{0, 0, c.width, c.height}));
    ASSERT_NE(label_with(*row, kEnglish.detail), nullptr);
    EXPECT_EQ(label_with(*row, kEnglish.detail)->frame(), c.detail_label);
    ASSERT_NE(label_with(*row, kEnglish.instructions), nullptr);
    EXPECT_EQ(label_with(*row, kEnglish.instructions)->frame(), c.primary_label);
    ASSERT_NE(label_with(*row, "HushCurtain Apex.app"), nullptr);
    EXPECT_EQ(label_with(*row, "HushCurtain Apex.app")->frame(), c.name_label);
    EXPECT_EQ(row->grip(), c.grip);
    auto* icon = image_view_with(*row, appkit::Image::Kind::kApplicationIcon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->frame(), (Rect{36, c.grip.y + 4.5, 30, 30}));
    auto* arrow = image_view_with(*row, appkit::Image::Kind::kSystemSymbol, "arrow.up.circle.fill");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->frame(), c.arrow);
    EXPECT_EQ(close_button_of(*p).frame(), c.close);
  }
}

TEST_F(GuideLayoutTest, BundleModeLabelsAndControls) {
  open();
  auto p = panel();
  ASSERT_NE(p, nullptr);
  auto& row = dynamic_cast<guide::CurtainBundleRow&>(row_of(*p));
  const auto* detail = label_with(row, kEnglish.detail);
  const auto* primary = label_with(row, kEnglish.instructions);
  const auto* name = label_with(row, "HushCurtain Apex.app");
  ASSERT_TRUE(detail && primary && name);
  EXPECT_EQ(detail->font(), appkit::Font::system(12));
  EXPECT_EQ(detail->text_color(), appkit::Color::system("secondaryLabelColor"));
  EXPECT_EQ(primary->font(), appkit::Font::system(12, appkit::FontWeight::kMedium));
  EXPECT_EQ(primary->text_color(), appkit::Color::system("secondaryLabelColor"));
  EXPECT_EQ(name->font(), appkit::Font::system(13, appkit::FontWeight::kMedium));
  EXPECT_EQ(name->text_color(), appkit::Color::system("labelColor"));
  EXPECT_EQ(label_with(row, kEnglish.manual), nullptr);

  const auto* icon = image_view_with(row, appkit::Image::Kind::kApplicationIcon);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->image_scaling(), appkit::ImageScaling::kProportionallyUpOrDown);
  const auto* arrow = image_view_with(row, appkit::Image::Kind::kSystemSymbol);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->content_tint_color(), appkit::Color::system("controlAccentColor"));

  EXPECT_EQ(row.tool_tip(), kEnglish.repair);
  ASSERT_EQ(row.tracking_areas().size(), 1u);
  EXPECT_EQ(row.tracking_areas()[0].options, 0x281u);
  EXPECT_EQ(row.tracking_areas()[0].owner.lock().get(), &row);

  const auto& close = close_button_of(*p);
  EXPECT_EQ(close.title(), "\u00d7");
  EXPECT_EQ(close.action(), "dismissGuide:");
  EXPECT_EQ(close.target().lock().get(), p.get());
  EXPECT_FALSE(close.is_bordered());
  EXPECT_EQ(close.accessibility_label(), "Close");
  EXPECT_EQ(close.tool_tip(), "Close");
  ASSERT_TRUE(close.image().has_value());
  EXPECT_EQ(close.image()->name, "xmark.circle.fill");
  EXPECT_EQ(close.image()->accessibility_description, "Close");
  EXPECT_EQ(close.image_position(), appkit::ImagePosition::kImageOnly);
  EXPECT_EQ(close.content_tint_color(), appkit::Color::system("secondaryLabelColor"));
}

TEST_F(GuideLayoutTest, ManualModeShowsOnlyTheHintAndTheCloseButton) {
  macsim::bundle::control::set_main_bundle_path("/usr/local/bin");
  open();
  auto p = panel();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->frame().width, 360);
  EXPECT_EQ(p->frame().height, 54);
  appkit::View& row = row_of(*p);
  EXPECT_EQ(dynamic_cast<guide::CurtainBundleRow*>(&row), nullptr);
  EXPECT_EQ(row.frame(), (Rect{0, 0, 360, 54}));
  ASSERT_EQ(row.subviews().size(), 1u);
  const auto* hint = label_with(row, kEnglish.manual);
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->frame(), (Rect{16, 11, 304, 32}));
  EXPECT_EQ(hint->maximum_number_of_lines(), 2);
  EXPECT_EQ(hint->line_break_mode(), appkit::LineBreakMode::kByWordWrapping);
  EXPECT_EQ(hint->text_color(), appkit::Color::system("labelColor"));
  EXPECT_TRUE(row.tracking_areas().empty());
  EXPECT_TRUE(row.tool_tip().empty());
  EXPECT_EQ(close_button_of(*p).frame(), (Rect{326, 15, 24, 24}));

  // No drag handle: pressing and dragging starts nothing.
  on_main([&] {
    appkit::control::mouse_down(*p, {100, 27});
    appkit::control::mouse_dragged(*p, {120, 30});
  });
  EXPECT_EQ(appkit::control::drags_started(), 0u);
}

TEST_F(GuideLayoutTest, PanelConfigurationAndShowingWithoutActivation) {
  open();
  auto p = panel();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->style_mask(), 0x8081u);
  EXPECT_EQ(p->backing(), appkit::Backing::kBuffered);
  EXPECT_FALSE(p->is_deferred());
  EXPECT_EQ(p->title_visibility(), appkit::TitleVisibility::kHidden);
  EXPECT_TRUE(p->titlebar_appears_transparent());
  EXPECT_FALSE(p->is_released_when_closed());
  EXPECT_EQ(p->title(), "HushCurtain Apex");
  EXPECT_EQ(p->level(), 3);
  EXPECT_FALSE(p->hides_on_deactivate());
  EXPECT_FALSE(p->is_movable());
  EXPECT_EQ(p->collection_behavior(), 258u);
  EXPECT_NE(dynamic_cast<guide::CurtainGuideSurface*>(p->content_view().get()), nullptr);
  EXPECT_TRUE(p->is_visible());
  EXPECT_FALSE(p->is_key());
  EXPECT_TRUE(macsim::application::control::activations().empty());
  // No settings window yet: centred on the screen (354 x 86 in 0,70 1440 x 805).
  EXPECT_EQ(origin(*p), (macsim::Point{543, 549}));
  EXPECT_EQ(appkit::control::calls_off_main_thread(), 0u);
}

TEST_F(GuideLayoutTest, FallbacksForOlderSystemsMissingNamesAndBadText) {
  macsim::os_version::control::set_major(10);
  macsim::bundle::control::set_info({{"CFBundleName", std::int64_t{7}}});  // not a text
  macsim::bundle::control::set_process_name("hushcurtain_apex");
  guide::Texts texts = kEnglish;
  texts.detail = "bad \xff text";
  macsim::text_metrics::control::set_size("bad \xef\xbf\xbd text", {210, 15});
  open(texts);
  auto p = panel();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->title(), "hushcurtain_apex");
  EXPECT_EQ(image_view_with(row_of(*p), appkit::Image::Kind::kSystemSymbol), nullptr);
  EXPECT_FALSE(close_button_of(*p).image().has_value());
  EXPECT_EQ(close_button_of(*p).title(), "\u00d7");
  const auto* detail = label_with(row_of(*p), "bad \xef\xbf\xbd text");
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->frame().width, 210);

  // Null texts read as empty.
  hush_macos_open_accessibility_guide(nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(main_->drain());
  p = panel();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(close_button_of(*p).tool_tip(), "");
}

}  // namespace
}  // namespace native_test

// The bundle row: one drag handle, its grip states and cursors, the drag of
// the application's bundle, and what the row and the surface paint.
#include <gtest/gtest.h>

#include "guide_test_support.h"
#include "macsim/application.h"

namespace native_test {
namespace {

using macsim::Point;
using macsim::Rect;

class GuideRowTest : public GuideTest {
 protected:
  void SetUp() override {
    GuideTest::SetUp();
    open();
    panel_ = panel();
    ASSERT_NE(panel_, nullptr);
    row_ = dynamic_cast<guide::CurtainBundleRow*>(&row_of(*panel_));
    ASSERT_NE(row_, nullptr);
  }
  void TearDown() override {
    row_ = nullptr;
    panel_.reset();
    GuideTest::TearDown();
  }

  void mouse(void (*send)(appkit::Window&, Point), Point at) {
    on_main([&] { send(*panel_, at); });
  }

  // Inside the bundle-name label (71, 49, 40 x 16) and outside the panel.
  static constexpr Point kOnName{80, 55};
  static constexpr Point kOutside{500, 55};

  std::shared_ptr<guide::CurtainAccessPanel> panel_;
  guide::CurtainBundleRow* row_ = nullptr;
};

TEST_F(GuideRowTest, TheWholeRowIsOneHandleAndTheCloseButtonTakesItsOwnClicks) {
  appkit::View* root = panel_->content_view().get();
  EXPECT_EQ(root->hit_test(kOnName), row_);
  EXPECT_EQ(root->hit_test({45, 57}), row_);  // on the icon
  EXPECT_EQ(root->hit_test({332, 57}), &close_button_of(*panel_));
  EXPECT_TRUE(row_->accepts_first_mouse(nullptr));
  EXPECT_FALSE(row_->mouse_down_can_move_window());
  ASSERT_EQ(row_->cursor_rects().size(), 1u);
  EXPECT_EQ(row_->cursor_rects()[0], std::make_pair(row_->bounds(), appkit::Cursor::kOpenHand));
}

TEST_F(GuideRowTest, GripStatesFollowThePointerAndTheButton) {
  using appkit::control::mouse_down;
  using appkit::control::mouse_dragged;
  using appkit::control::mouse_moved;
  using appkit::control::mouse_up;
  on_main([&] { row_->display(); });
  EXPECT_FALSE(row_->needs_display());

  mouse(mouse_moved, kOnName);
  EXPECT_EQ(row_->grip_state(), guide::kGripHover);
  EXPECT_TRUE(row_->needs_display());  // every change redraws
  EXPECT_EQ(appkit::current_cursor(), appkit::Cursor::kOpenHand);
  mouse(mouse_moved, kOutside);
  EXPECT_EQ(row_->grip_state(), guide::kGripIdle);
  mouse(mouse_moved, kOnName);

  mouse(mouse_down, kOnName);  // the application is not active: first click counts
  EXPECT_EQ(row_->grip_state(), guide::kGripPressed);
  EXPECT_EQ(appkit::current_cursor(), appkit::Cursor::kClosedHand);
  mouse(mouse_up, kOnName);
  EXPECT_EQ(row_->grip_state(), guide::kGripHover);
  EXPECT_EQ(appkit::current_cursor(), appkit::Cursor::kOpenHand);

  // Leaving while pressed keeps the state; the drag's end makes it idle.
  mouse(mouse_down, kOnName);
  mouse(mouse_dragged, kOutside);
  EXPECT_EQ(row_->grip_state(), guide::kGripPressed);
  ASSERT_TRUE(appkit::control::drag_session().has_value());
  mouse(mouse_up, kOutside);
  EXPECT_EQ(row_->grip_state(), guide::kGripIdle);
  EXPECT_FALSE(macsim::application::control::is_active());
}

TEST_F(GuideRowTest, DraggingOffersTheBundleAsACopyOutsideTheApplicationOnly) {
  using appkit::control::mouse_down;
  using appkit::control::mouse_dragged;
  using appkit::control::mouse_up;
  struct Case {
    appkit::DraggingContext context;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {appkit::DraggingContext::kOutsideApplication, appkit::kDragOperationCopy},
      {appkit::DraggingContext::kWithinApplication, appkit::kDragOperationNone},
  };
  for (const auto& c : cases) {
    mouse(mouse_down, kOnName);
    mouse(mouse_dragged, {90, 60});
    mouse(mouse_dragged, {95, 62});  // the session has the mouse now
    const auto session = appkit::control::drag_session();
    ASSERT_TRUE(session.has_value());
    ASSERT_EQ(session->items.size(), 1u);
    EXPECT_EQ(session->items[0].file_url, "file:///Applications/HushCurtain%20Apex.app/");
    EXPECT_EQ(session->items[0].image, macsim::application::icon_image());
    EXPECT_EQ(session->items[0].frame, (Rect{74, 44, 32, 32}));
    appkit::control::set_drop_target(appkit::control::DropTarget{
        c.context, appkit::kDragOperationCopy | appkit::kDragOperationMove});
    std::optional<std::uint64_t> operation;
    on_main([&] { operation = appkit::control::end_drag(); });
    EXPECT_EQ(operation, std::optional<std::uint64_t>(c.expected));
    EXPECT_EQ(row_->grip_state(), guide::kGripIdle);
    mouse(mouse_up, {95, 62});  // the session had the mouse: the row sees no release
    EXPECT_EQ(row_->grip_state(), guide::kGripIdle);
  }
  EXPECT_EQ(appkit::control::drags_started(), 2u);
}

TEST_F(GuideRowTest, RowPaintsTheGripByStateAndSixHandleDots) {
  const Rect grip = row_->grip();
  ASSERT_EQ(grip, (Rect{11.5, 37.5, 111, 39}));
  const appkit::Color blue = appkit::Color::system("systemBlue");
  struct Case {
    std::int64_t state;
    double fill_alpha;
    double stroke_alpha;
  };
  const Case cases[] = {{guide::kGripIdle, 0.12, 0.5},
                        {guide::kGripHover, 0.22, 1.0},
                        {guide::kGripPressed, 0.32, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    on_main([&] {
      row_->set_grip_state(c.state);
      panel_->display_if_needed();
    });
    const auto& drawn = row_->last_drawing();
    ASSERT_EQ(drawn.size(), 8u);
    const appkit::Path outline = appkit::Path::rounded_rect(grip, 10);
    EXPECT_EQ(drawn[0].kind, appkit::DrawCommand::Kind::kFill);
    EXPECT_EQ(drawn[0].path, outline);
    EXPECT_EQ(drawn[0].color, blue.with_alpha(c.fill_alpha));
    EXPECT_EQ(drawn[1].kind, appkit::DrawCommand::Kind::kStroke);
    EXPECT_EQ(drawn[1].path, outline);
    EXPECT_EQ(drawn[1].color, blue.with_alpha(c.stroke_alpha));
    EXPECT_EQ(drawn[1].line_width, 1);
  }
  // Dot centres 5 points apart around the grip's middle (57).
  const auto& drawn = row_->last_drawing();
  std::vector<Rect> dots;
  for (std::size_t i = 2; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].color, blue);
    ASSERT_EQ(drawn[i].path.elements.size(), 1u);
    EXPECT_EQ(drawn[i].path.elements[0].kind, appkit::PathElement::Kind::kOval);
    dots.push_back(drawn[i].path.elements[0].rect);
  }
  EXPECT_EQ(dots, (std::vector<Rect>{{21.5, 50.5, 3, 3},
                                     {21.5, 55.5, 3, 3},
                                     {21.5, 60.5, 3, 3},
                                     {26.5, 50.5, 3, 3},
                                     {26.5, 55.5, 3, 3},
                                     {26.5, 60.5, 3, 3}}));
}

TEST_F(GuideRowTest, SurfacePaintsOnlyTheGradientRing) {
  on_main([&] { panel_->content_view()->display(); });
  const auto& drawn = panel_->content_view()->last_drawing();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].kind, appkit::DrawCommand::Kind::kGradientFill);
  EXPECT_EQ(drawn[0].path.winding, appkit::WindingRule::kEvenOdd);
  const std::vector<appkit::PathElement> outlines = {
      {appkit::PathElement::Kind::kRoundedRect, {1, 1, 352, 84}, 15},
      {appkit::PathElement::Kind::kRoundedRect, {2, 2, 350, 82}, 14},
  };
  EXPECT_EQ(drawn[0].path.elements, outlines);
  EXPECT_EQ(drawn[0].gradient.start, appkit::Color::srgb(0.44, 0.62, 1.0, 0.26));
  EXPECT_EQ(drawn[0].gradient.end, appkit::Color::srgb(0.44, 0.62, 1.0, 0.88));
  EXPECT_EQ(drawn[0].angle, 90);
}

}  // namespace
}  // namespace native_test

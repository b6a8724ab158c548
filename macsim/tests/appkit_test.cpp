// The view toolkit: hit testing, event routing, target and action, tracking
// areas, cursor rectangles, dragging sessions, window frames and screens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "macsim/application.h"
#include "macsim/displays.h"
#include "macsim/os_version.h"
#include "macsim/text_metrics.h"
#include "macsim/views.h"
#include "macsim/windows.h"
#include "macsim/world.h"

namespace macsim::appkit {
namespace {

// Records what reaches it.
class Probe : public View, public DraggingSource {
 public:
  using View::View;
  std::vector<std::string> log;
  bool first_mouse = false;
  std::uint64_t mask = kDragOperationCopy | kDragOperationMove;
  std::uint64_t ended_with = 99;

  bool accepts_first_mouse(const MouseEvent*) override { return first_mouse; }
  void mouse_down(const MouseEvent&) override { log.push_back("down"); }
  void mouse_up(const MouseEvent&) override { log.push_back("up"); }
  void mouse_dragged(const MouseEvent&) override { log.push_back("dragged"); }
  void mouse_entered(const MouseEvent&) override { log.push_back("entered"); }
  void mouse_exited(const MouseEvent&) override { log.push_back("exited"); }
  bool perform_action(const std::string& action, View*) override {
    log.push_back(action);
    return true;
  }
  std::uint64_t source_operation_mask(DraggingContext context) override {
    log.push_back(context == DraggingContext::kOutsideApplication ? "mask-outside" : "mask-inside");
    return mask;
  }
  void dragging_session_ended(Point, std::uint64_t operation) override { ended_with = operation; }
};

class AppkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    window_ = std::make_shared<Window>(Rect{100, 100, 200, 100}, kStyleBorderless,
                                       Backing::kBuffered, false);
    window_->set_content_view(std::make_shared<View>());
    probe_ = std::make_shared<Probe>(Rect{10, 10, 50, 50});
    window_->content_view()->add_subview(probe_);
    window_->order_front_regardless();
  }
  void TearDown() override { reset(); }

  std::shared_ptr<Window> window_;
  std::shared_ptr<Probe> probe_;
};

TEST_F(AppkitTest, HitTestFindsTheTopmostVisibleView) {
  auto child = std::make_shared<View>(Rect{0, 0, 20, 20});
  auto over = std::make_shared<View>(Rect{5, 5, 20, 20});
  probe_->add_subview(child);
  probe_->add_subview(over);
  View* root = window_->content_view().get();
  EXPECT_EQ(root->hit_test({12, 12}), child.get());  // (2, 2) in the probe
  EXPECT_EQ(root->hit_test({20, 20}), over.get());   // inside both: the later one
  EXPECT_EQ(root->hit_test({40, 40}), probe_.get());
  EXPECT_EQ(root->hit_test({10, 10}), child.get());  // lower left edge counts
  EXPECT_EQ(root->hit_test({60, 30}), root);         // right edge does not
  over->set_hidden(true);
  EXPECT_EQ(root->hit_test({20, 20}), child.get());
  EXPECT_TRUE(over->is_descendant_of(probe_.get()));
  EXPECT_FALSE(probe_->is_descendant_of(over.get()));
}

TEST_F(AppkitTest, ClicksInAnInactiveApplicationNeedTheFirstMouse) {
  control::mouse_down(*window_, {20, 20});
  control::mouse_up(*window_, {20, 20});
  EXPECT_TRUE(probe_->log.empty());
  probe_->first_mouse = true;
  control::mouse_down(*window_, {20, 20});
  control::mouse_dragged(*window_, {150, 20});  // outside: still the same view
  control::mouse_up(*window_, {150, 20});
  EXPECT_EQ(probe_->log, (std::vector<std::string>{"down", "dragged", "up"}));
  probe_->log.clear();
  probe_->first_mouse = false;
  application::activate_ignoring_other_apps(true);
  control::mouse_down(*window_, {20, 20});
  EXPECT_EQ(probe_->log, (std::vector<std::string>{"down"}));
}

TEST_F(AppkitTest, ButtonSendsItsActionOnlyForAClickInsideToALiveTarget) {
  auto button = Button::with_title("x", probe_, "dismissGuide:");
  button->set_frame({150, 10, 20, 20});
  window_->content_view()->add_subview(button);
  control::mouse_down(*window_, {155, 15});
  control::mouse_up(*window_, {190, 90});  // released outside
  EXPECT_TRUE(probe_->log.empty());
  control::mouse_down(*window_, {155, 15});
  control::mouse_up(*window_, {160, 20});
  EXPECT_EQ(probe_->log, (std::vector<std::string>{"dismissGuide:"}));
  probe_->remove_from_superview();
  std::weak_ptr<Probe> gone = probe_;
  probe_.reset();
  EXPECT_TRUE(gone.expired());  // targets are not kept alive
  EXPECT_FALSE(button->perform_click());
}

TEST_F(AppkitTest, TrackingAreasTellTheirOwnerOnEnterAndExit) {
  TrackingArea area;
  area.options = kTrackingMouseEnteredAndExited | kTrackingActiveAlways | kTrackingInVisibleRect;
  area.owner = probe_;
  probe_->add_tracking_area(area);
  TrackingArea inactive = area;  // only while the application is active
  inactive.options = kTrackingMouseEnteredAndExited | kTrackingActiveInActiveApp;
  inactive.rect = probe_->bounds();
  probe_->add_tracking_area(inactive);

  control::mouse_moved(*window_, {5, 5});
  control::mouse_moved(*window_, {20, 20});
  control::mouse_moved(*window_, {30, 30});
  control::mouse_dragged(*window_, {-5, 30});  // drags count too; outside the window
  EXPECT_EQ(probe_->log, (std::vector<std::string>{"entered", "exited"}));
}

TEST_F(AppkitTest, CursorRectanglesApplyWhereThePointerIs) {
  class Handle : public View {
   public:
    using View::View;
    void reset_cursor_rects() override { add_cursor_rect(bounds(), Cursor::kOpenHand); }
  };
  auto handle = std::make_shared<Handle>(Rect{100, 0, 50, 50});
  window_->content_view()->add_subview(handle);
  control::mouse_moved(*window_, {120, 20});
  EXPECT_TRUE(control::cursor_history().empty());  // rectangles not built yet
  window_->invalidate_cursor_rects();
  control::mouse_moved(*window_, {120, 20});
  control::mouse_moved(*window_, {125, 25});
  EXPECT_EQ(current_cursor(), Cursor::kOpenHand);
  EXPECT_EQ(control::cursor_history(), (std::vector<Cursor>{Cursor::kOpenHand}));
}

TEST_F(AppkitTest, DragSessionTakesTheMouseAndEndsOverTheDropTarget) {
  probe_->first_mouse = true;
  const MouseEvent event{EventType::kLeftMouseDragged, {20, 20}, 0, window_.get()};
  EXPECT_FALSE(probe_->begin_dragging_session({}, event, probe_));  // nothing to drag
  ASSERT_TRUE(probe_->begin_dragging_session({{"file:///A.app/", std::nullopt, {0, 0, 32, 32}}},
                                             event, probe_));
  EXPECT_FALSE(probe_->begin_dragging_session({{"file:///B/", std::nullopt, {}}}, event, probe_));
  EXPECT_EQ(control::drags_started(), 1u);

  control::mouse_dragged(*window_, {70, 40});
  ASSERT_TRUE(control::drag_session().has_value());
  EXPECT_EQ(control::drag_session()->location_in_window, (Point{70, 40}));
  EXPECT_EQ(control::drag_session()->items.at(0).file_url, "file:///A.app/");
  control::set_drop_target(
      control::DropTarget{DraggingContext::kOutsideApplication,
                          kDragOperationMove | kDragOperationCopy | kDragOperationLink});
  control::mouse_up(*window_, {80, 40});
  EXPECT_EQ(probe_->ended_with, kDragOperationCopy);
  EXPECT_FALSE(control::drag_session().has_value());
  // The session had the mouse: the view saw neither the drag nor the release.
  EXPECT_EQ(probe_->log, (std::vector<std::string>{"mask-outside"}));
}

TEST_F(AppkitTest, DropOperationIsWhatBothSidesAllow) {
  struct Case {
    std::optional<control::DropTarget> target;
    std::uint64_t source_mask;
    std::uint64_t expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, kDragOperationCopy, kDragOperationNone},  // released over nothing
      {control::DropTarget{DraggingContext::kWithinApplication, kDragOperationCopy}, 0,
       kDragOperationNone},
      {control::DropTarget{DraggingContext::kOutsideApplication,
                           kDragOperationLink | kDragOperationMove},
       kDragOperationCopy | kDragOperationMove | kDragOperationLink, kDragOperationLink},
  };
  const MouseEvent event{EventType::kLeftMouseDragged, {20, 20}, 0, window_.get()};
  for (const auto& c : cases) {
    probe_->mask = c.source_mask;
    control::set_drop_target(c.target);
    ASSERT_TRUE(probe_->begin_dragging_session({{"file:///A/", std::nullopt, {}}}, event, probe_));
    EXPECT_EQ(control::end_drag(), std::optional<std::uint64_t>(c.expected));
    EXPECT_EQ(probe_->ended_with, c.expected);
  }
  EXPECT_FALSE(control::end_drag().has_value());
}

TEST_F(AppkitTest, WindowFramesScreensAndCentring) {
  Window titled({0, 0, 300, 100}, kStyleTitled, Backing::kBuffered, false);
  EXPECT_EQ(titled.frame(), (Rect{0, 0, 300, 128}));
  Window full({0, 0, 300, 100}, kStyleTitled | kStyleFullSizeContentView, Backing::kBuffered,
              false);
  EXPECT_EQ(full.frame(), (Rect{0, 0, 300, 100}));
  full.set_content_view(std::make_shared<View>());
  EXPECT_EQ(full.content_view()->frame(), (Rect{0, 0, 300, 100}));

  full.center();  // no screen: stays
  EXPECT_EQ(full.frame_changes(), 0u);

  displays::Screen left{1, "A", {0, 0, 1000, 800}, {0, 0, 1000, 775}};
  displays::Screen right{2, "B", {1000, 0, 1000, 800}, {1000, 50, 1000, 725}};
  displays::control::set_screens({left, right});
  full.set_frame_origin({960, 10});  // 40 points on the left screen, 260 on the right
  ASSERT_TRUE(full.screen().has_value());
  EXPECT_EQ(full.screen()->screen_number, 2u);
  full.center();
  EXPECT_EQ(full.frame(), (Rect{1350, 467, 300, 100}));  // 50 + 625 * 2 / 3 = 466.67
  full.set_frame_origin({5000, 5000});
  EXPECT_FALSE(full.screen().has_value());
  EXPECT_EQ(full.frame_changes(), 3u);
  EXPECT_EQ(control::windows().size(), 1u);  // only windows owned by a shared pointer
}

TEST_F(AppkitTest, DisplayRecordsWhatTheViewPaints) {
  class Painter : public View {
   public:
    using View::View;
    void draw_rect(const Rect&, GraphicsContext& g) override {
      g.fill(Path::oval({0, 0, 3, 3}), Color::system("systemBlue"));
      g.stroke(Path::rect(bounds()), Color::srgb(1, 0, 0, 0.5), 2);
    }
  };
  auto painter = std::make_shared<Painter>(Rect{0, 0, 10, 10});
  window_->content_view()->add_subview(painter);
  EXPECT_TRUE(painter->needs_display());
  window_->display_if_needed();
  EXPECT_FALSE(painter->needs_display());
  ASSERT_EQ(painter->last_drawing().size(), 2u);
  EXPECT_EQ(painter->last_drawing()[0].kind, DrawCommand::Kind::kFill);
  EXPECT_EQ(to_text(painter->last_drawing()[1].color), "sRGB(1,0,0)@0.5");
  EXPECT_EQ(painter->last_drawing()[1].line_width, 2);
  window_->display_if_needed();
  EXPECT_EQ(painter->draw_count(), 1u);  // nothing marked, nothing drawn
}

TEST(TextMetricsTest, SetSizesComeBeforeTheDefaultRule) {
  reset();
  const Font twelve = Font::system(12);
  const Font medium = Font::system(12, FontWeight::kMedium);
  EXPECT_EQ(text_metrics::measure("abcd", twelve), (Size{24, 15}));
  EXPECT_EQ(text_metrics::measure("\u00e9\u00e9", twelve), (Size{12, 15}));  // code points
  text_metrics::control::set_size("abcd", Size{30, 16});
  text_metrics::control::set_size("abcd", medium, Size{33, 16});
  EXPECT_EQ(text_metrics::measure("abcd", twelve), (Size{30, 16}));
  EXPECT_EQ(text_metrics::measure("abcd", medium), (Size{33, 16}));
  auto label = TextField::label_with_string("abcd");
  EXPECT_EQ(label->frame(), (Rect{0, 0, 30, 16}));
  EXPECT_FALSE(label->is_editable());
  EXPECT_FALSE(label->draws_background());
  reset();
  EXPECT_EQ(text_metrics::measure("abcd", medium), (Size{24, 15}));
}

TEST(SystemSymbolTest, SymbolsNeedMacOS11) {
  reset();
  ASSERT_TRUE(system_symbol("xmark.circle.fill", "Close").has_value());
  EXPECT_EQ(system_symbol("xmark.circle.fill", "Close")->accessibility_description, "Close");
  os_version::control::set_major(10);
  EXPECT_FALSE(system_symbol("xmark.circle.fill", "Close").has_value());
  reset();
}

}  // namespace
}  // namespace macsim::appkit

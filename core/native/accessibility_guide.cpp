// Opening and closing the accessibility guide: the C entry points, the one
// current panel, and the building of a panel on the main thread.
#include "core/native/accessibility_guide.h"

#include "core/native/guide_panel.h"
#include "core/native/main_thread.h"
#include "core/native/services.h"
#include "core/native/utf8.h"
#include "macsim/application.h"
#include "macsim/bundle.h"
#include "macsim/dispatch.h"
#include "macsim/os_version.h"

namespace curtain_native::guide {
namespace {

namespace appkit = macsim::appkit;

// The current panel. Touched only on the main thread (queued work and the
// follow timer's body).
std::shared_ptr<CurtainAccessPanel>& guide_slot() {
  static std::shared_ptr<CurtainAccessPanel> guide;
  return guide;
}

std::shared_ptr<appkit::TextField> make_label(const std::string& text, appkit::Font font,
                                              const appkit::Color& color) {
  auto label = appkit::TextField::label_with_string(text);
  label->set_font(font);
  label->set_text_color(color);
  label->size_to_fit();
  return label;
}

std::string panel_title() {
  if (auto name = macsim::bundle::info_value("CFBundleName")) {
    if (const auto* text = std::get_if<std::string>(&*name)) return *text;
  }
  return macsim::bundle::process_name();
}

void configure(CurtainAccessPanel& panel) {
  panel.set_title_visibility(appkit::TitleVisibility::kHidden);
  panel.set_titlebar_appears_transparent(true);
  panel.set_released_when_closed(false);
  panel.set_title(panel_title());
  panel.set_level(appkit::kFloatingWindowLevel);
  panel.set_hides_on_deactivate(false);
  panel.set_movable(false);
  panel.set_collection_behavior(kPanelCollectionBehavior);
}

// Icon, bundle name, arrow and detail line of the bundle row.
void lay_out_bundle_row(CurtainBundleRow& row, const Layout& layout,
                        const std::shared_ptr<appkit::TextField>& detail,
                        const std::shared_ptr<appkit::TextField>& bundle_name, const Texts& texts) {
  detail->set_frame_origin({layout.detail_label.x, layout.detail_label.y});
  row.add_subview(detail);

  auto icon = std::make_shared<appkit::ImageView>(layout.icon);
  icon->set_image(macsim::application::icon_image());
  icon->set_image_scaling(appkit::ImageScaling::kProportionallyUpOrDown);
  row.add_subview(icon);

  bundle_name->set_frame_origin({layout.bundle_name_label.x, layout.bundle_name_label.y});
  row.add_subview(bundle_name);

  row.set_grip(layout.grip);

  if (macsim::os_version::at_least(11)) {
    auto arrow = std::make_shared<appkit::ImageView>(layout.arrow);
    arrow->set_image(appkit::system_symbol("arrow.up.circle.fill", ""));
    arrow->set_content_tint_color(appkit::Color::system("controlAccentColor"));
    row.add_subview(arrow);
  }

  row.set_tool_tip(texts.repair);
  appkit::TrackingArea area;
  area.rect = row.visible_rect();
  area.options = kRowTrackingOptions;
  area.owner = row.weak_from_this();
  row.add_tracking_area(std::move(area));
}

std::shared_ptr<appkit::Button> make_close_button(const std::shared_ptr<CurtainAccessPanel>& panel,
                                                  const Layout& layout, const std::string& close) {
  auto button = appkit::Button::with_title(kCloseTitle, panel, "dismissGuide:");
  button->set_bordered(false);
  button->set_frame(layout.close_button);
  button->set_accessibility_label(close);
  button->set_tool_tip(close);
  if (auto symbol = appkit::system_symbol("xmark.circle.fill", close)) {
    button->set_image(std::move(symbol));
    button->set_image_position(appkit::ImagePosition::kImageOnly);
    button->set_content_tint_color(appkit::Color::system("secondaryLabelColor"));
  }
  return button;
}

}  // namespace

void open_on_main(bool bundle_mode, const Texts& texts) {
  // Opens the settings at the Accessibility list; trusted: nothing to guide.
  if (hush_macos_check_accessibility(1)) return;

  auto& guide = guide_slot();
  if (guide) guide->close();

  const appkit::Color secondary = appkit::Color::system("secondaryLabelColor");
  const std::string& primary_text = bundle_mode ? texts.instructions : texts.manual;
  auto primary =
      make_label(primary_text, appkit::Font::system(12, appkit::FontWeight::kMedium), secondary);
  std::shared_ptr<appkit::TextField> detail;
  std::shared_ptr<appkit::TextField> bundle_name;
  if (bundle_mode) {
    detail = make_label(texts.detail, appkit::Font::system(12), secondary);
    bundle_name = make_label(macsim::last_path_component(macsim::bundle::main_bundle_path()),
                             appkit::Font::system(13, appkit::FontWeight::kMedium),
                             appkit::Color::system("labelColor"));
  }
  const auto size_of = [](const std::shared_ptr<appkit::TextField>& label) {
    return label ? macsim::Size{label->frame().width, label->frame().height} : macsim::Size{};
  };
  const Layout layout =
      compute_layout(bundle_mode, size_of(detail), size_of(primary), size_of(bundle_name));
  const macsim::Rect content{0, 0, layout.width, layout.height()};

  auto panel = std::make_shared<CurtainAccessPanel>(content);
  guide = panel;  // the previous panel is let go here
  configure(*panel);
  panel->set_content_view(std::make_shared<CurtainGuideSurface>(content));

  std::shared_ptr<appkit::View> row;
  if (bundle_mode) {
    auto bundle_row = std::make_shared<CurtainBundleRow>(content);
    row = bundle_row;
    panel->content_view()->add_subview(row);
    lay_out_bundle_row(*bundle_row, layout, detail, bundle_name, texts);
    primary->set_frame_origin({layout.primary_label.x, layout.primary_label.y});
  } else {
    row = std::make_shared<appkit::View>(content);
    panel->content_view()->add_subview(row);
    primary->set_text_color(appkit::Color::system("labelColor"));
    primary->set_maximum_number_of_lines(2);
    primary->set_line_break_mode(appkit::LineBreakMode::kByWordWrapping);
    primary->set_frame(layout.primary_label);
  }
  row->add_subview(primary);
  // Added last, the close button lies above the row and takes its own clicks.
  panel->content_view()->add_subview(make_close_button(panel, layout, texts.close));

  panel->center();
  panel->follow_settings();
  panel->order_front_regardless();

  panel->set_follow_timer(macsim::timers::schedule(kFollowIntervalSeconds, true, [] {
    if (auto current = guide_slot()) current->follow_settings();
  }));
}

void close_on_main() {
  auto& guide = guide_slot();
  if (guide) guide->close();
  guide.reset();
}

std::shared_ptr<CurtainAccessPanel> current_panel() {
  return guide_slot();
}

}  // namespace curtain_native::guide

namespace {
std::string text_of(const char* text) {
  return text == nullptr ? std::string() : curtain_native::valid_utf8(text);
}
}  // namespace

namespace curtain_native::testing {
void reset_guide_panel() {
  guide::close_on_main();
}
}  // namespace curtain_native::testing

extern "C" void hush_macos_open_accessibility_guide(const char* instructions, const char* manual,
                                                    const char* detail, const char* repair,
                                                    const char* close) {
  // The mode and the texts are settled here, on the calling thread.
  const bool bundle_mode = macsim::path_extension(macsim::bundle::main_bundle_path()) == "app";
  curtain_native::guide::Texts texts{text_of(instructions), text_of(manual), text_of(detail),
                                     text_of(repair), text_of(close)};
  curtain_native::run_on_main([bundle_mode, texts = std::move(texts)] {
    curtain_native::guide::open_on_main(bundle_mode, texts);
  });
}

extern "C" void hush_macos_close_accessibility_guide(void) {
  curtain_native::run_on_main([] { curtain_native::guide::close_on_main(); });
}

// The core content provider: one cover for every display from the default
// cover settings.
#include "core/core_impl/curtain_provider.h"

#include <gtest/gtest.h>

namespace curtain_core::core_impl::curtain_provider {
namespace {

models::PhysicalDisplay display(const char* id, const char* name) {
  return models::PhysicalDisplay{1, id, name, 0, 0, 1440, 900, 2, true, true};
}

TEST(CoreUnifiedCurtainProviderTest, IdentityAndActivity) {
  CoreUnifiedCurtainProvider p;
  EXPECT_EQ(p.id(), "core.unified_curtain_content");
  EXPECT_EQ(p.display_name(), Text("backend:plugin.curtain"));
  EXPECT_EQ(p.source(), "core");
  EXPECT_TRUE(p.is_active(models::CurtainSettings{}));
}

TEST(CoreUnifiedCurtainProviderTest, ModesTheCoreDoesNotDrawFallBack) {
  struct Case {
    std::string mode;
    std::string want;
  };
  const Case cases[] = {
      {"solid_color", "solid_color"},
      {"scene_koi", "scene_koi"},
      {"apex_decoy_terminal", "shader_aurora"},
      {"", "shader_aurora"},
  };
  CoreUnifiedCurtainProvider p;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    models::CurtainSettings s;
    s.default_mode = c.mode;
    auto got = p.resolve_for_screen(display("HW", "Screen"), s);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->mode, c.want);
  }
}

TEST(CoreUnifiedCurtainProviderTest, EveryDisplayGetsTheSameCover) {
  models::CurtainSettings s;
  s.default_solid_color_hex = "#123456";
  s.default_image_fit = "contain";
  s.default_transparent_tint_pct = 200;
  s.default_custom_image_data_url = "data:image/png;base64,AAAA";
  CoreUnifiedCurtainProvider p;
  auto a = p.resolve_for_screen(display("HW-A", "Left"), s);
  auto b = p.resolve_for_screen(display("HW-B", "Right"), s);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->screen_hardware_id, "HW-A");
  EXPECT_EQ(a->screen_name, "Left");
  EXPECT_EQ(a->solid_color_hex, "#123456");
  EXPECT_EQ(a->image_fit, "contain");
  EXPECT_EQ(a->custom_image_data_url, s.default_custom_image_data_url);
  EXPECT_EQ(a->metadata, (nlohmann::json{{"transparentTintPct", 200}}));
  EXPECT_EQ(a->resolved_by, "core");
  b->screen_hardware_id = a->screen_hardware_id;
  b->screen_name = a->screen_name;
  EXPECT_EQ(*a, *b);
}

TEST(CoreUnifiedCurtainProviderTest, NoImageIsWrittenAsNull) {
  CoreUnifiedCurtainProvider p;
  auto c = p.resolve_for_screen(display("HW", "Screen"), models::CurtainSettings{});
  ASSERT_TRUE(c.has_value());
  const auto json = util::json::to_text(*c);
  EXPECT_NE(json.find("\"customImageDataUrl\":null"), std::string::npos) << json;
  EXPECT_NE(json.find("\"metadata\":{\"transparentTintPct\":0}"), std::string::npos) << json;
}

}  // namespace
}  // namespace curtain_core::core_impl::curtain_provider

// The shared web context: ephemeral, and trimming itself without ever
// killing the process that draws the shields.
#include <gtest/gtest.h>

#include "page_context.h"

namespace deskapp::gtk {
namespace {

TEST(PageContext, KeepsNothingOnDisk) {
  WebKitWebContext* context = new_page_context();
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(webkit_web_context_is_ephemeral(context));
  g_object_unref(context);
}

TEST(PageContext, TrimsBeforeACriticalReleaseAndNeverKills) {
  WebKitMemoryPressureSettings* settings = page_memory_pressure();
  const double conservative = webkit_memory_pressure_settings_get_conservative_threshold(settings);
  const double strict = webkit_memory_pressure_settings_get_strict_threshold(settings);
  EXPECT_GT(conservative, 0.0);
  EXPECT_LT(conservative, strict);
  EXPECT_LT(strict, 1.0);
  EXPECT_EQ(webkit_memory_pressure_settings_get_kill_threshold(settings), 0.0);
  EXPECT_GT(webkit_memory_pressure_settings_get_memory_limit(settings), 0u);
  EXPECT_GT(webkit_memory_pressure_settings_get_poll_interval(settings), 0.0);
  webkit_memory_pressure_settings_free(settings);
}

}  // namespace
}  // namespace deskapp::gtk

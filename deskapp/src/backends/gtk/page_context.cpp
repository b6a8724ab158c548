#include "page_context.h"

namespace deskapp::gtk {
namespace {

// WebKit's own limit follows the machine's memory, so on most machines the
// startup garbage of a few small pages (the stills drawn through WebGL, the
// first layouts) is never handed back. Ours follows what the pages need:
// about 200 MiB before the process trims itself, a critical release only
// near a gigabyte.
constexpr guint kLimitMiB = 1024;
constexpr double kConservative = 0.2;
constexpr double kStrict = 0.9;
constexpr double kPollSeconds = 5;

}  // namespace

WebKitMemoryPressureSettings* page_memory_pressure() {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, kLimitMiB);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, kConservative);
  webkit_memory_pressure_settings_set_strict_threshold(settings, kStrict);
  webkit_memory_pressure_settings_set_poll_interval(settings, kPollSeconds);
  return settings;
}

WebKitWebContext* new_page_context() {
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  WebKitMemoryPressureSettings* memory = page_memory_pressure();
  auto* context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                      "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(data);
  return context;
}

}  // namespace deskapp::gtk

#include "page_context.h"

#include <malloc.h>

#include <string>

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

// glibc raises its mmap threshold each time a large block is freed, so the
// drawing buffers of the pages that come and go (a shield per display and
// lock) end up in the heap, where what they leave is rarely handed back. A
// fixed threshold keeps such blocks mapped and gives them back when freed.
constexpr int kMmapThresholdBytes = 128 * 1024;
constexpr const char* kMmapTunable = "glibc.malloc.mmap_threshold";

}  // namespace

WebKitMemoryPressureSettings* page_memory_pressure() {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, kLimitMiB);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, kConservative);
  webkit_memory_pressure_settings_set_strict_threshold(settings, kStrict);
  webkit_memory_pressure_settings_set_poll_interval(settings, kPollSeconds);
  return settings;
}

void keep_big_blocks_mapped() {
  mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
  // The web processes read it when they start (they inherit the environment).
  const char* set = g_getenv("GLIBC_TUNABLES");
  std::string tunables = set != nullptr ? set : "";
  if (tunables.find(kMmapTunable) != std::string::npos) return;  // the user's choice
  if (!tunables.empty()) tunables += ':';
  tunables += std::string(kMmapTunable) + "=" + std::to_string(kMmapThresholdBytes);
  g_setenv("GLIBC_TUNABLES", tunables.c_str(), TRUE);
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

#include <cstdint>
#include <mutex>

#include "core/native/native_testing.h"
#include "core/native/services.h"
#include "macsim/power.h"

namespace {

constexpr std::uint32_t kAssertionLevelOn = 255;
constexpr const char* kDisplayAssertion = "PreventUserIdleDisplaySleep";
constexpr const char* kSystemAssertion = "PreventUserIdleSystemSleep";

// Its callers serialise the calls already; the mutex keeps the three values
// consistent if one ever does not.
std::mutex g_keep_awake_mutex;
bool g_assertions_active = false;
std::uint32_t g_display_assertion = 0;
std::uint32_t g_system_assertion = 0;

bool create(const char* type, std::uint32_t* id) {
  return macsim::power::create_assertion_with_name(type, kAssertionLevelOn,
                                                   HUSH_KEEP_AWAKE_ASSERTION_NAME,
                                                   id) == macsim::power::kReturnSuccess;
}

void release(std::uint32_t* id) {
  if (*id == 0) return;
  macsim::power::release_assertion(*id);
  *id = 0;
}

}  // namespace

extern "C" bool hush_macos_set_keep_awake(bool enable) {
  std::lock_guard<std::mutex> lock(g_keep_awake_mutex);
  if (enable) {
    if (g_assertions_active) return true;
    const bool display = create(kDisplayAssertion, &g_display_assertion);
    const bool system = create(kSystemAssertion, &g_system_assertion);
    g_assertions_active = display || system;
    return g_assertions_active;
  }
  if (!g_assertions_active) return false;
  release(&g_display_assertion);
  release(&g_system_assertion);
  g_assertions_active = false;
  return true;
}

namespace curtain_native::detail {
void reset_keep_awake() {
  std::lock_guard<std::mutex> lock(g_keep_awake_mutex);
  g_assertions_active = false;
  g_display_assertion = 0;
  g_system_assertion = 0;
}
}  // namespace curtain_native::detail

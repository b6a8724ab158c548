#include "macsim/accessibility.h"
#include "core/native/services.h"

extern "C" bool hush_macos_check_accessibility(uint8_t prompt) {
  if (prompt == 0) return macsim::accessibility::is_process_trusted();
  if (macsim::workspace::open_url(HUSH_ACCESSIBILITY_SETTINGS_URL)) {
    return macsim::accessibility::is_process_trusted();
  }
  // The list could not be opened: let the system ask the user itself.
  return macsim::accessibility::is_process_trusted_with_options(true);
}

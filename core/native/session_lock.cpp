#include <variant>

#include "core/native/services.h"
#include "macsim/session.h"

extern "C" bool hush_macos_screen_locked(void) {
  const auto dictionary = macsim::session::copy_current_dictionary();
  if (!dictionary) return false;
  const macsim::PropertyValue* value =
      macsim::find_value(*dictionary, macsim::session::kScreenIsLockedKey);
  if (value == nullptr) return false;
  if (const bool* flag = std::get_if<bool>(value)) return *flag;
  std::int32_t number = 0;
  if (macsim::number_as_int32(*value, &number)) return number != 0;
  return false;  // a text or any other type
}

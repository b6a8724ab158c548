#include "core/engine/password.h"

#include "core/models/secrets.h"
#include "core/util/unicode.h"

namespace curtain_core::password {

bool check_current(std::string_view input, const models::PersistedDiskData& disk) {
  return models::secrets::secret_matches(util::trim_white_space(input), disk.pin_hash);
}

Result<void> change(models::PersistedDiskData& disk, attempts::AttemptLimiter& limiter,
                    const std::optional<std::string>& current, std::string_view new_password,
                    util::MonotonicTime now) {
  const std::string_view trimmed = util::trim_white_space(new_password);
  if (trimmed.size() < kMinPasswordBytes) {
    return util::Err{Text("backend:password.tooShort").with("min", kMinPasswordBytes)};
  }
  if (!disk.pin_hash.empty()) {
    const std::string given = current.value_or(std::string());
    auto checked = limiter.verify(now, [&] { return check_current(given, disk); });
    if (!checked.ok()) return checked;
  }
  disk.pin_hash = models::secrets::hash_secret(trimmed);
  disk.settings.unlock.has_pin_set = true;
  return {};
}

}  // namespace curtain_core::password

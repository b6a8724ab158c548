#include "core/commands/call_values.h"

#include <string>

#include "core/util/json.h"

namespace curtain_core::commands {

models::CurtainSettings CallValues::settings_arg(std::string_view key) {
  auto value = arg<deskapp::Json>(key);
  if (!ok()) return {};
  auto settings = models::settings::read_settings_value(value);
  if (!settings) {
    error_ = deskapp::detail::arg_error(call_.command(), key, settings.error());
    return {};
  }
  return std::move(settings).value();
}

native_texts::NativeTexts CallValues::native_texts_arg(std::string_view key) {
  auto value = arg<deskapp::Json>(key);
  if (!ok()) return {};
  auto texts = util::json::read_value<native_texts::NativeTexts>(value);
  if (!texts) {
    error_ = deskapp::detail::arg_error(call_.command(), key, texts.error());
    return {};
  }
  return std::move(texts).value();
}

void CallValues::reject() const {
  if (error_) (void)call_.reject(*error_);
}

}  // namespace curtain_core::commands

// Reads the values of one IPC call in the order the command lists them:
// first those the framework supplies (the engine, the extension slot), then
// the arguments by key. The first failure is kept and every later read is
// skipped, so a command checks ok() once and answers that failure, which
// names the command and the key (or the parameter).
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "core/commands/registered_extension_rpc.h"
#include "core/engine/shared_curtain_engine.h"
#include "core/models/native_texts.h"
#include "core/models/settings.h"
#include "deskapp/ipc.h"

namespace curtain_core::commands {

class CallValues {
 public:
  explicit CallValues(const deskapp::Invocation& call) : call_(call) {}

  // The managed engine, named `engine` in errors.
  std::shared_ptr<engine::SharedCurtainEngine> engine() {
    return keep(call_.state<engine::SharedCurtainEngine>("engine"));
  }
  // The managed extension slot, named `ext` in errors.
  std::shared_ptr<RegisteredExtensionRpc> extension_rpc() {
    return keep(call_.state<RegisteredExtensionRpc>("ext"));
  }

  template <class T>
  T arg(std::string_view key) {
    if (!ok()) return T{};
    return keep(call_.arg<T>(key));
  }
  // Missing or JSON null: none.
  template <class T>
  std::optional<T> optional_arg(std::string_view key) {
    if (!ok()) return std::nullopt;
    return keep(call_.optional_arg<T>(key));
  }
  // Every key optional, with its default.
  models::CurtainSettings settings_arg(std::string_view key);
  // An object of the six texts or an array of six strings.
  native_texts::NativeTexts native_texts_arg(std::string_view key);

  bool ok() const { return !error_.has_value(); }
  // Answers the call with the first failure.
  void reject() const;

 private:
  template <class T>
  T keep(deskapp::Result<T> result) {
    if (!ok()) return T{};
    if (!result.ok()) {
      error_ = result.error();
      return T{};
    }
    return std::move(result).value();
  }

  const deskapp::Invocation& call_;
  std::optional<deskapp::Error> error_;
};

}  // namespace curtain_core::commands

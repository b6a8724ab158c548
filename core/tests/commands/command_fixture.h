// Fixture of the command tests: the dispatcher installed in a running
// headless app with the engine (core password strategy and core cover) and
// the extension slot as managed state, and two of the windows a command may
// come from: "main" and the tray panel "tray" (lock-screen views open with
// each lock).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "commands/shell_world.h"
#include "core/commands/dispatcher.h"
#include "core/commands/registered_extension_rpc.h"
#include "core/core_impl/curtain_provider.h"
#include "core/core_impl/password_unlock.h"
#include "core/engine/traits.h"
#include "core/platform/shield_windows.h"

namespace command_test {

using namespace shell_world;
using curtain_core::TextOrWords;
namespace traits = curtain_core::traits;

// The lock-screen view of the first display, open while the screens are locked.
inline std::string shield_view() {
  return curtain_core::shield_windows::label(kDisplayA);
}

// An extension handler that answers from a script and logs its calls.
class ScriptedRpc final : public traits::ExtensionRpcHandler {
 public:
  using Answer = curtain_core::util::Result<nlohmann::json, TextOrWords>;

  void on_setup(const deskapp::App&, const SharedCurtainEngine&) override {}
  Answer handle_rpc(const deskapp::App&, const SharedCurtainEngine&, const std::string& method,
                    const nlohmann::json& params) override {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.emplace_back(method, params);
    return answer_;
  }

  void answer(Answer a) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = std::move(a);
  }
  std::vector<std::pair<std::string, nlohmann::json>> calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  Answer answer_ = nlohmann::json(nullptr);
  std::vector<std::pair<std::string, nlohmann::json>> calls_;
};

struct AppShape {
  bool manage_engine = true;
  bool manage_extension_slot = true;
  std::shared_ptr<traits::ExtensionRpcHandler> handler;
};

class CommandTest : public ShellWorld {
 protected:
  void start(AppShape shape = {}) {
    deskapp::Context context;
    context.package.product_name = "HushCurtain";
    for (const char* label : {"main", "tray"}) {
      deskapp::WindowConfig window;
      window.label = label;
      window.visible = false;
      context.windows.push_back(window);
    }
    deskapp::Builder builder;
    builder.plugin_global_shortcut();
    if (shape.manage_engine) {
      auto config = sim_world::engine_config();
      config.strategies.push_back(
          std::make_unique<curtain_core::core_impl::password_unlock::PasswordUnlockStrategy>());
      config.content_providers.push_back(
          std::make_unique<
              curtain_core::core_impl::curtain_provider::CoreUnifiedCurtainProvider>());
      engine_.emplace(SharedCurtainEngine::create(std::move(config)));
      builder.manage(*engine_);
    }
    if (shape.manage_extension_slot) {
      builder.manage(curtain_core::commands::RegisteredExtensionRpc{shape.handler});
    }
    builder.invoke_handler(&curtain_core::commands::dispatch);
    build_and_run(builder, std::move(context));
  }
};

}  // namespace command_test

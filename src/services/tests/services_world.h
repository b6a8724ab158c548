// The application with the edition services: the core runtime on the
// headless backend with ApexRpc around services that see a scripted desktop,
// hidden "main" and "tray" windows, and helpers for "invoke_extension".
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "commands/shell_world.h"
#include "core/runtime/curtain_runtime_builder.h"
#include "src/services/apex_rpc.h"
#include "src/services/services_manager.h"
#include "src/services/tests/fake_desktop.h"

namespace services_test {

using namespace std::chrono_literals;
using deskapp::Json;
using shell_world::text_json;

class ServicesWorld : public shell_world::ShellWorld {
 protected:
  void TearDown() override {
    services_.reset();
    ShellWorld::TearDown();
  }

  // With `with_rpc` the services are the application's extension handler
  // (their setup runs: shortcut and tracker); without, tests drive them.
  void start(bool with_rpc = true) {
    if (!services_) services_.emplace(ApexServicesManager::create(desktop_));
    curtain_core::runtime::CurtainRuntimeBuilder builder;
    builder.app_id = "hushcurtain-apex-test";
    if (with_rpc) {
      builder.with_extension_rpc(std::make_unique<hushcurtain_apex_lib::ApexRpc>(*services_));
    }
    deskapp::Context context;
    context.package.product_name = "HushCurtain Apex";
    for (const char* label : {"main", "tray"}) {
      deskapp::WindowConfig window;
      window.label = label;
      window.visible = false;
      context.windows.push_back(window);
    }
    auto built = std::move(builder).build(std::move(context), sim_->backend());
    ASSERT_TRUE(built.ok()) << built.error().message;
    engine_.emplace(built.value().engine);
    run_app(built.value().app, built.value().on_run_event);
  }

  // "invoke_extension" from the main window.
  deskapp::IpcReply rpc(const std::string& method, Json params = Json::object()) {
    return call_main("invoke_extension", Json{{"method", method}, {"params", std::move(params)}});
  }
  // The services events the main window received, oldest first.
  std::vector<deskapp::ReceivedEvent> service_events() {
    EXPECT_TRUE(sim_->settle().ok());
    return sim_->events_named("main", kServicesEvent);
  }

  std::shared_ptr<FakeDesktop> desktop_ = std::make_shared<FakeDesktop>();
  std::optional<ApexServicesManager> services_;
};

}  // namespace services_test

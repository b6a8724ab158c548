// A running headless app for the tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "deskapp/app.h"
#include "deskapp/headless.h"
#include "recorder.h"

namespace deskapp::testing {

using namespace std::chrono_literals;

inline WindowConfig main_window_config() {
  WindowConfig config;
  config.label = "main";
  config.url = WebviewUrl::app("index.html");
  config.title = "HushCurtain Apex";
  config.inner_size = logical_size(960, 700);
  config.min_inner_size = logical_size(820, 560);
  config.center = true;
  config.title_bar_style = TitleBarStyle::kOverlay;
  config.hidden_title = true;
  config.traffic_light_position = logical_position(18, 26);
  return config;
}

class Harness {
 public:
  std::shared_ptr<HeadlessBackend> sim = HeadlessBackend::create();
  App app;
  std::unique_ptr<MainThreadRunner> runner;

  // Builds and runs the app.
  void start(Builder&& builder, Context context = {}, RunEventHandler hook = {}) {
    start(builder, std::move(context), std::move(hook));
  }
  void start(Builder& builder, Context context = {}, RunEventHandler hook = {}) {
    auto built = builder.backend(sim->backend()).build(std::move(context));
    ASSERT_TRUE(built.ok()) << built.error().message;
    app = built.value();
    runner = std::make_unique<MainThreadRunner>(app, std::move(hook));
    ASSERT_TRUE(runner->ready());
  }

  template <typename F>
  auto on_main(F fn) {
    return app.run_on_main_thread_and_wait(std::move(fn), 5s);
  }

  // Opens a web-view window on the main thread.
  Result<WebviewWindow> open(std::string label, std::string page = "index.html",
                             bool focused = false) {
    auto result = on_main([&] {
      return WebviewWindowBuilder(app, label, WebviewUrl::app(page)).focused(focused).build();
    });
    if (!result.ok()) return result.error();
    return result.value();
  }
};

}  // namespace deskapp::testing

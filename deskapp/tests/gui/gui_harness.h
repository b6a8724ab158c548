// Runs a deskapp app on the GTK backend under a real X server for the GUI
// tests. GTK and WebKit belong to the thread that initialises them, so the
// app runs on the test's own thread and the test's steps run on a driver
// thread that waits for the main loop.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "deskapp/app.h"
#include "deskapp/context.h"
#include "gtk_backend.h"
#include "recorder.h"

namespace deskapp::gui_testing {

using namespace std::chrono_literals;

// The fixture pages, every built-in event command for every view, window
// dragging for "main" only.
Context fixture_context();

using ::deskapp::testing::eventually;
using ::deskapp::testing::Recorder;

class GuiSession {
 public:
  GuiSession(Builder& builder, Context context);
  GuiSession(Builder&& builder, Context context) : GuiSession(builder, std::move(context)) {}

  bool built() const { return app.valid(); }
  // Runs the app on this thread and `steps` on a driver thread, then ends
  // the app. Answers what App::run answered.
  Result<int> run(const std::function<void()>& steps, RunEventHandler hook = {});

  // ---- on the driver thread ----
  template <typename F>
  auto on_main(F fn) {
    return app.run_on_main_thread_and_wait(std::move(fn), 10s);
  }
  // Opens a web-view window (400 x 300, not focused); `shape` adjusts the
  // builder.
  Result<WebviewWindow> open(const std::string& label, const std::string& page = "index.html",
                             const std::function<void(WebviewWindowBuilder&)>& shape = {});
  // Runs `body` as an async function in the view and answers its result as
  // JSON (a rejected promise or a thrown error is an error).
  Result<Json> call(const std::string& label, const std::string& body,
                    std::chrono::milliseconds timeout = 10s);
  // Waits until the view's page has loaded with its bridge.
  Status wait_for_page(const std::string& label, std::chrono::milliseconds timeout = 20s);
  // Polls `body` until it answers true.
  Status wait_until(const std::string& label, const std::string& body,
                    std::chrono::milliseconds timeout = 10s);
  std::string uri(const std::string& label);
  int refused_navigations(const std::string& label);

  std::shared_ptr<gtk::GtkBackend> backend = gtk::GtkBackend::create();
  App app;
  Error build_error;
};

}  // namespace deskapp::gui_testing

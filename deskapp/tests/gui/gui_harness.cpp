#include "gui_harness.h"

#include <future>
#include <thread>

#include "deskapp_gui_tests_assets.h"
#include "gtk_window.h"

namespace deskapp::gui_testing {

Context fixture_context() {
  Context context;
  context.package = {"Deskapp Fixture", "1.2.3", "deskapp-fixture", ""};
  context.assets = deskapp_fixture::web_assets();
  for (const char* command : {"plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit",
                              "plugin:event|emit_to"}) {
    context.grants.allow(command, "*");
  }
  context.grants.allow("plugin:window|start_dragging", "main");
  return context;
}

GuiSession::GuiSession(Builder& builder, Context context) {
  auto result = builder.backend(backend).build(std::move(context));
  if (result.ok()) {
    app = result.value();
  } else {
    build_error = result.error();
  }
}

Result<int> GuiSession::run(const std::function<void()>& steps, RunEventHandler hook) {
  std::thread driver;
  auto result = app.run([&](const App& running, const RunEvent& event) {
    if (event.kind == RunEvent::Kind::kReady) {
      driver = std::thread([&] {
        steps();
        app.exit(0);
      });
    }
    if (hook) hook(running, event);
  });
  if (driver.joinable()) driver.join();
  return result;
}

Result<WebviewWindow> GuiSession::open(const std::string& label, const std::string& page,
                                       const std::function<void(WebviewWindowBuilder&)>& shape) {
  auto built = on_main([&] {
    WebviewWindowBuilder builder(app, label, WebviewUrl::app(page));
    // Tests share one X server: a window takes the focus only when a test
    // asks for it.
    builder.inner_size(400, 300).focused(false);
    if (shape) shape(builder);
    return builder.build();
  });
  if (!built.ok()) return built.error();
  return built.value();
}

namespace {

struct CallSlot {
  std::promise<Result<Json>> promise;
};

void on_called(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<CallSlot>> slot(static_cast<std::shared_ptr<CallSlot>*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  if (value == nullptr) {
    std::string message = error != nullptr ? error->message : "no value";
    g_clear_error(&error);
    (*slot)->promise.set_value(make_error(ErrorCode::kFailed, message));
    return;
  }
  Json json = nullptr;
  if (!jsc_value_is_undefined(value)) {
    gchar* text = jsc_value_to_json(value, 0);
    if (text != nullptr) {
      json = Json::parse(text, nullptr, false);
      g_free(text);
    }
  }
  g_object_unref(value);
  (*slot)->promise.set_value(std::move(json));
}

}  // namespace

Result<Json> GuiSession::call(const std::string& label, const std::string& body,
                              std::chrono::milliseconds timeout) {
  auto slot = std::make_shared<CallSlot>();
  auto future = slot->promise.get_future();
  auto posted = on_main([&]() -> Status {
    auto peer = backend->shared()->peer_labelled(label);
    if (!peer) return make_error(ErrorCode::kNotFound, "no window \"" + label + "\"");
    webkit_web_view_call_async_javascript_function(peer->view(), body.c_str(), -1, nullptr, nullptr,
                                                   nullptr, nullptr, &on_called,
                                                   new std::shared_ptr<CallSlot>(slot));
    return {};
  });
  if (!posted.ok()) return posted.error();
  if (!posted.value().ok()) return posted.value().error();
  if (future.wait_for(timeout) != std::future_status::ready)
    return make_error(ErrorCode::kTimedOut, "the script did not finish: " + body);
  return future.get();
}

Status GuiSession::wait_until(const std::string& label, const std::string& body,
                              std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string last;
  while (std::chrono::steady_clock::now() < deadline) {
    auto answer = call(label, body, 5s);
    if (answer.ok() && answer.value() == Json(true)) return {};
    last = answer.ok() ? answer.value().dump() : answer.error().message;
    std::this_thread::sleep_for(20ms);
  }
  return make_error(ErrorCode::kTimedOut, "never true: " + body + " (last: " + last + ")");
}

Status GuiSession::wait_for_page(const std::string& label, std::chrono::milliseconds timeout) {
  return wait_until(label, "return document.readyState === 'complete' && !!window.__DESKAPP__;",
                    timeout);
}

std::string GuiSession::uri(const std::string& label) {
  auto answer = on_main([&]() -> std::string {
    auto peer = backend->shared()->peer_labelled(label);
    if (!peer) return "";
    const char* text = webkit_web_view_get_uri(peer->view());
    return text != nullptr ? text : "";
  });
  return answer.ok() ? answer.value() : "";
}

int GuiSession::refused_navigations(const std::string& label) {
  auto answer = on_main([&]() -> int {
    auto peer = backend->shared()->peer_labelled(label);
    return peer ? peer->refused_navigations() : -1;
  });
  return answer.ok() ? answer.value() : -1;
}

}  // namespace deskapp::gui_testing

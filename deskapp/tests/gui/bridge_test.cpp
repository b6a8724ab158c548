// Pages, the page bridge, events, grants and the origin policy through a
// real WebKit web view.
#include <gtest/gtest.h>

#include <thread>

#include "deskapp/ipc.h"
#include "gui_harness.h"

namespace deskapp::gui_testing {
namespace {

Builder echo_app(Recorder<std::string>* labels = nullptr) {
  Builder builder;
  builder.invoke_handler([labels](const Invocation& call) {
    if (labels != nullptr) labels->add(call.window_label());
    if (call.command() == "echo") {
      call.resolve(Json{{"label", call.window_label()}, {"args", call.args()}});
      return true;
    }
    if (call.command() == "fail") {
      call.reject(JsonText{R"({"key":"backend:lock.noDisplay","params":{}})"});
      return true;
    }
    return false;
  });
  return builder;
}

TEST(GuiBridge, PagesComeFromTheAppSchemeInASecureContext) {
  GuiSession s(Builder(), fixture_context());
  ASSERT_TRUE(s.built()) << s.build_error.message;
  auto ran = s.run([&] {
    ASSERT_TRUE(s.open("main").ok());
    ASSERT_TRUE(s.wait_for_page("main").ok());
    EXPECT_EQ(s.uri("main"), "deskapp://localhost/index.html");
    auto page = s.call("main", R"(
      return {
        label: window.__DESKAPP__.label,
        secure: window.isSecureContext,
        text: document.getElementById('root').textContent,
        styled: getComputedStyle(document.body).getPropertyValue('margin-top'),
      };)");
    ASSERT_TRUE(page.ok()) << page.error().message;
    EXPECT_EQ(page.value()["label"], "main");
    EXPECT_EQ(page.value()["secure"], true);
    EXPECT_EQ(page.value()["text"], "Grüße — 你好") << "served as UTF-8";

    auto fetched = s.call("main", R"(
      const out = {};
      for (const path of ['/assets/site.css', '/assets/app-3f9a.js', '/assets/dot.png',
                          '/assets/read%20me.txt', '/index.html?view=tray', '/assets/missing.js']) {
        const r = await fetch(path);
        out[path] = { status: r.status, type: r.headers.get('content-type'),
                      size: (await r.arrayBuffer()).byteLength };
      }
      try { await fetch('deskapp://elsewhere/index.html'); out.other = 'fetched'; }
      catch (e) { out.other = 'refused'; }
      return out;)");
    ASSERT_TRUE(fetched.ok()) << fetched.error().message;
    const Json& f = fetched.value();
    EXPECT_EQ(f["/assets/site.css"]["status"], 200);
    EXPECT_EQ(f["/assets/site.css"]["type"], "text/css; charset=utf-8");
    EXPECT_EQ(f["/assets/app-3f9a.js"]["type"], "text/javascript; charset=utf-8");
    EXPECT_EQ(f["/assets/dot.png"]["type"], "image/png");
    EXPECT_EQ(f["/assets/dot.png"]["size"], 67);
    EXPECT_EQ(f["/assets/read%20me.txt"]["status"], 200);
    EXPECT_EQ(f["/index.html?view=tray"]["type"], "text/html; charset=utf-8");
    EXPECT_EQ(f["/assets/missing.js"]["status"], 404);
    EXPECT_NE(f["other"], "fetched") << f.dump();
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
}

TEST(GuiBridge, InvocationsCarryTheLabelOfTheirViewAndReplyThroughTheBridge) {
  Recorder<std::string> labels;
  GuiSession s(echo_app(&labels), fixture_context());
  ASSERT_TRUE(s.built()) << s.build_error.message;
  auto ran = s.run([&] {
    ASSERT_TRUE(s.open("main").ok());
    ASSERT_TRUE(s.open("curtain-shield-A").ok());
    ASSERT_TRUE(s.wait_for_page("main").ok());
    ASSERT_TRUE(s.wait_for_page("curtain-shield-A").ok());

    auto echo = s.call("main", "return await window.__DESKAPP__.invoke('echo', {n: 1, s: 'é'});");
    ASSERT_TRUE(echo.ok()) << echo.error().message;
    EXPECT_EQ(echo.value(), (Json{{"label", "main"}, {"args", {{"n", 1}, {"s", "é"}}}}));
    auto shield = s.call("curtain-shield-A", "return await window.__DESKAPP__.invoke('echo');");
    ASSERT_TRUE(shield.ok()) << shield.error().message;
    EXPECT_EQ(shield.value()["label"], "curtain-shield-A");
    EXPECT_EQ(shield.value()["args"], Json::object());

    auto rejected = s.call("main", R"(
      const out = [];
      for (const command of ['fail', 'nope']) {
        try { await window.__DESKAPP__.invoke(command); out.push('resolved'); }
        catch (e) { out.push(e); }
      }
      return out;)");
    ASSERT_TRUE(rejected.ok()) << rejected.error().message;
    EXPECT_EQ(rejected.value(), Json::parse(R"([{"key":"backend:lock.noDisplay","params":{}},
                              "command `nope` not found"])"));

    // A page cannot pass itself off as another view, and bad messages are
    // dropped without an answer.
    auto forged = s.call("curtain-shield-A", R"(
      const post = (m) => window.webkit.messageHandlers.deskapp.postMessage(m);
      post(JSON.stringify({id: 1e6, command: 'echo', args: {}, label: 'main'}));
      post('not json');
      post({id: 3, command: 'echo'});
      post(JSON.stringify({id: -1, command: 'echo'}));
      return await window.__DESKAPP__.invoke('echo', {after: true});)");
    ASSERT_TRUE(forged.ok()) << forged.error().message;
    EXPECT_EQ(forged.value()["label"], "curtain-shield-A");
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
  std::vector<std::string> seen = labels.values();
  EXPECT_EQ(seen, (std::vector<std::string>{"main", "curtain-shield-A", "main", "main",
                                            "curtain-shield-A", "curtain-shield-A"}));
}

TEST(GuiBridge, EmittedEventsReachTheListenersOfTheirTargets) {
  GuiSession s(Builder(), fixture_context());
  ASSERT_TRUE(s.built()) << s.build_error.message;
  auto ran = s.run([&] {
    for (const char* label : {"main", "tray"}) {
      ASSERT_TRUE(s.open(label).ok());
      ASSERT_TRUE(s.wait_for_page(label).ok());
      auto listening = s.call(label, R"(
        window.__got = [];
        window.__stop = await window.__DESKAPP__.listen('fixture://ping',
            (m) => window.__got.push(JSON.stringify(m)));
        return true;)");
      ASSERT_TRUE(listening.ok()) << listening.error().message;
    }
    ASSERT_TRUE(s.app.emit("fixture://ping", JsonText{R"({"zeta":1,"alpha":[true,null]})"}).ok());
    ASSERT_TRUE(s.app.emit_to("tray", "fixture://ping", Json("tray only")).ok());
    auto from_page = s.call("tray", R"(
      await window.__DESKAPP__.emitTo('main', 'fixture://ping', {from: 'tray'});
      return true;)");
    ASSERT_TRUE(from_page.ok()) << from_page.error().message;

    ASSERT_TRUE(s.wait_until("main", "return window.__got.length >= 2;").ok());
    ASSERT_TRUE(s.wait_until("tray", "return window.__got.length >= 2;").ok());
    auto main_got = s.call("main", "return window.__got;");
    auto tray_got = s.call("tray", "return window.__got;");
    ASSERT_TRUE(main_got.ok() && tray_got.ok());
    const std::string everyone =
        R"({"event":"fixture://ping","payload":{"zeta":1,"alpha":[true,null]}})";
    EXPECT_EQ(main_got.value(),
              (Json{everyone, R"({"event":"fixture://ping","payload":{"from":"tray"}})"}));
    EXPECT_EQ(tray_got.value(),
              (Json{everyone, R"({"event":"fixture://ping","payload":"tray only"})"}));

    // After unlisten the handler hears nothing more.
    ASSERT_TRUE(s.call("main", "await window.__stop(); return true;").ok());
    ASSERT_TRUE(s.app.emit("fixture://ping", Json(3)).ok());
    ASSERT_TRUE(s.wait_until("tray", "return window.__got.length == 3;").ok());
    auto after = s.call("main", "return window.__got.length;");
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after.value(), 2);
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
}

TEST(GuiBridge, BuiltInCommandsAreCheckedAgainstTheGrants) {
  Context context = fixture_context();
  context.grants =
      Grants().allow("plugin:event|emit", "main").allow("plugin:window|start_dragging", "main");
  GuiSession s(Builder(), std::move(context));
  ASSERT_TRUE(s.built()) << s.build_error.message;
  auto ran = s.run([&] {
    ASSERT_TRUE(s.open("main").ok());
    ASSERT_TRUE(s.open("curtain-shield-B").ok());
    ASSERT_TRUE(s.wait_for_page("main").ok());
    ASSERT_TRUE(s.wait_for_page("curtain-shield-B").ok());
    const std::string attempts = R"(
      const out = {};
      const tries = {
        drag: () => window.__DESKAPP__.invoke('plugin:window|start_dragging'),
        emit: () => window.__DESKAPP__.emit('fixture://ping', 1),
        listen: () => window.__DESKAPP__.listen('fixture://ping', () => {}),
      };
      for (const [name, attempt] of Object.entries(tries)) {
        try { await attempt(); out[name] = 'ok'; } catch (e) { out[name] = e; }
      }
      return out;)";
    auto shield = s.call("curtain-shield-B", attempts);
    ASSERT_TRUE(shield.ok()) << shield.error().message;
    EXPECT_EQ(shield.value()["drag"],
              not_allowed_message("plugin:window|start_dragging", "curtain-shield-B"));
    EXPECT_EQ(shield.value()["emit"], not_allowed_message("plugin:event|emit", "curtain-shield-B"));
    EXPECT_EQ(shield.value()["listen"],
              not_allowed_message("plugin:event|listen", "curtain-shield-B"));

    auto main = s.call("main", attempts);
    ASSERT_TRUE(main.ok()) << main.error().message;
    EXPECT_EQ(main.value()["emit"], "ok");
    // Granted, but no mouse button is down: the backend's own refusal.
    EXPECT_NE(main.value()["drag"], not_allowed_message("plugin:window|start_dragging", "main"));
    EXPECT_EQ(main.value()["listen"], not_allowed_message("plugin:event|listen", "main"));
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
}

TEST(GuiBridge, ViewsStayWithinTheAppsOrigin) {
  GuiSession s(echo_app(), fixture_context());
  ASSERT_TRUE(s.built()) << s.build_error.message;
  auto ran = s.run([&] {
    ASSERT_TRUE(s.open("main").ok());
    ASSERT_TRUE(s.wait_for_page("main").ok());
    const std::string page = "deskapp://localhost/index.html";
    // Waits until the view refused one more navigation (or a second passed:
    // WebKit itself stops some, such as file: from our pages, before asking).
    auto refused_after = [&](const std::string& script) {
      int before = s.refused_navigations("main");
      EXPECT_TRUE(s.call("main", script + " return true;").ok()) << script;
      auto deadline = std::chrono::steady_clock::now() + 1s;
      while (s.refused_navigations("main") == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
      return s.refused_navigations("main") - before;
    };
    EXPECT_EQ(refused_after("window.location.href = 'https://example.com/';"), 1);
    EXPECT_EQ(refused_after("window.location.href = 'deskapp://elsewhere/index.html';"), 1);
    EXPECT_EQ(refused_after("window.location.href = 'data:text/html,<p>hi</p>';"), 1);
    EXPECT_EQ(refused_after(R"(
      const frame = document.createElement('iframe');
      frame.src = 'https://example.com/';
      document.body.appendChild(frame);)"),
              1)
        << "frames too";
    refused_after("window.location.href = 'file:///etc/passwd';");
    refused_after("window.open('https://example.com/');");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(s.uri("main"), page);
    EXPECT_EQ(s.app.webview_windows().size(), 1u) << "no window but the app's";

    // Within the origin a view goes where it likes, and keeps its bridge.
    ASSERT_TRUE(
        s.call("main", "window.location.href = '/index.html?view=tray'; return true;").ok());
    ASSERT_TRUE(s.wait_until("main",
                             "return location.search === '?view=tray' && "
                             "document.readyState === 'complete' && !!window.__DESKAPP__;")
                    .ok());
    auto echo = s.call("main", "return await window.__DESKAPP__.invoke('echo');");
    ASSERT_TRUE(echo.ok()) << echo.error().message;
    EXPECT_EQ(echo.value()["label"], "main");

    auto external = s.on_main([&] {
      return WebviewWindowBuilder(s.app, "docs", WebviewUrl::external("https://example.com/"))
          .build();
    });
    ASSERT_TRUE(external.ok());
    ASSERT_FALSE(external.value().ok());
    EXPECT_EQ(external.value().error().code, ErrorCode::kNotAllowed);
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
}

}  // namespace
}  // namespace deskapp::gui_testing

#include "deskapp/window.h"

#include <algorithm>

#include "app_core.h"
#include "deskapp/app.h"
#include "json_text.h"

namespace deskapp {
namespace {

using detail::to_text;

Error app_gone() {
  return make_error(ErrorCode::kNotRunning, "the app has ended");
}

}  // namespace

std::string WebviewUrl::resolved() const {
  if (!is_app_) return value_;
  std::string path = value_;
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  return std::string(kAppOrigin) + path;
}

Status maximize_allowed(const WindowConfig& config) {
  if (config.resizable && config.maximizable && !config.fullscreen) return {};
  return make_error(ErrorCode::kNotAllowed,
                    "the window \"" + config.label + "\" cannot be maximised");
}

bool is_valid_label(std::string_view label) {
  if (label.empty()) return false;
  for (char c : label) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

Size clamp_inner_size(const WindowConfig& config, Size size, double scale) {
  Size out = size.to_logical(scale);
  if (config.min_inner_size) {
    Size min = config.min_inner_size->to_logical(scale);
    out.width = std::max(out.width, min.width);
    out.height = std::max(out.height, min.height);
  }
  if (config.max_inner_size) {
    Size max = config.max_inner_size->to_logical(scale);
    out.width = std::min(out.width, max.width);
    out.height = std::min(out.height, max.height);
  }
  return out;
}

// ---- WindowEvent -----------------------------------------------------------

WindowEvent::WindowEvent(Kind kind, bool focused)
    : kind_(kind), focused_(focused), prevented_(std::make_shared<bool>(false)) {}

WindowEvent WindowEvent::close_requested() {
  return WindowEvent(Kind::kCloseRequested, false);
}
WindowEvent WindowEvent::focused(bool focused) {
  return WindowEvent(Kind::kFocused, focused);
}
WindowEvent WindowEvent::destroyed() {
  return WindowEvent(Kind::kDestroyed, false);
}

void WindowEvent::prevent_close() const {
  if (kind_ == Kind::kCloseRequested) *prevented_ = true;
}

bool WindowEvent::close_prevented() const {
  return *prevented_;
}

// ---- WebviewWindow ---------------------------------------------------------

App WebviewWindow::app() const {
  auto core = core_.lock();
  return core ? core->handle() : App();
}

namespace {

// Runs `op` on the window's peer: `change` operations on the main thread only.
template <typename Op>
auto with_peer(const std::weak_ptr<detail::AppCore>& weak, const std::string& label,
               std::uint64_t id, bool change, Op op) -> decltype(op(std::declval<WindowPeer&>())) {
  auto core = weak.lock();
  if (!core) return app_gone();
  auto peer = core->peer(label, id, change);
  if (!peer.ok()) return peer.error();
  return op(*peer.value());
}

}  // namespace

Status WebviewWindow::show() const {
  return with_peer(core_, label_, id_, true, [](WindowPeer& p) { return p.show(); });
}
Status WebviewWindow::hide() const {
  return with_peer(core_, label_, id_, true, [](WindowPeer& p) { return p.hide(); });
}
Status WebviewWindow::minimize() const {
  return with_peer(core_, label_, id_, true, [](WindowPeer& p) { return p.minimize(); });
}
Status WebviewWindow::unminimize() const {
  return with_peer(core_, label_, id_, true, [](WindowPeer& p) { return p.unminimize(); });
}
Status WebviewWindow::set_focus() const {
  return with_peer(core_, label_, id_, true, [](WindowPeer& p) { return p.set_focus(); });
}
Status WebviewWindow::set_position(Position position) const {
  return with_peer(core_, label_, id_, true,
                   [&](WindowPeer& p) { return p.set_position(position); });
}
Status WebviewWindow::set_size(Size inner_size) const {
  return with_peer(core_, label_, id_, true, [&](WindowPeer& p) { return p.set_size(inner_size); });
}
Status WebviewWindow::set_title(std::string title) const {
  return with_peer(core_, label_, id_, true, [&](WindowPeer& p) { return p.set_title(title); });
}
Status WebviewWindow::set_content_protected(bool on) const {
  return with_peer(core_, label_, id_, true,
                   [&](WindowPeer& p) { return p.set_content_protected(on); });
}
Status WebviewWindow::set_ignore_cursor_events(bool ignore) const {
  return with_peer(core_, label_, id_, true,
                   [&](WindowPeer& p) { return p.set_ignore_cursor_events(ignore); });
}
Status WebviewWindow::set_always_on_top(bool on) const {
  return with_peer(core_, label_, id_, true,
                   [&](WindowPeer& p) { return p.set_always_on_top(on); });
}

Result<bool> WebviewWindow::is_visible() const {
  return with_peer(core_, label_, id_, false, [](WindowPeer& p) { return p.is_visible(); });
}
Result<bool> WebviewWindow::is_minimized() const {
  return with_peer(core_, label_, id_, false, [](WindowPeer& p) { return p.is_minimized(); });
}
Result<bool> WebviewWindow::is_focused() const {
  return with_peer(core_, label_, id_, false, [](WindowPeer& p) { return p.is_focused(); });
}
Result<PhysicalPosition> WebviewWindow::outer_position() const {
  return with_peer(core_, label_, id_, false, [](WindowPeer& p) { return p.outer_position(); });
}
Result<PhysicalSize> WebviewWindow::inner_size() const {
  return with_peer(core_, label_, id_, false, [](WindowPeer& p) { return p.inner_size(); });
}
Result<double> WebviewWindow::scale_factor() const {
  return with_peer(core_, label_, id_, false, [](WindowPeer& p) { return p.scale_factor(); });
}

Status WebviewWindow::close() const {
  auto core = core_.lock();
  if (!core) return app_gone();
  return core->close_window(label_, id_);
}

Status WebviewWindow::destroy() const {
  auto core = core_.lock();
  if (!core) return app_gone();
  return core->destroy_window(label_, id_);
}

Result<macsim::NativeWindowHandle> WebviewWindow::native_window() const {
  auto core = core_.lock();
  if (!core) return app_gone();
  return core->window_registry().native(label_, id_);
}

Result<WebviewUrl> WebviewWindow::url() const {
  auto core = core_.lock();
  if (!core) return app_gone();
  return core->window_registry().url(label_, id_);
}

void WebviewWindow::on_window_event(WindowEventHandler handler) const {
  if (auto core = core_.lock())
    core->window_registry().add_handler(label_, id_, std::move(handler));
}

Status WebviewWindow::emit(std::string_view event, const Json& payload) const {
  auto core = core_.lock();
  if (!core) return app_gone();
  return core->emit(&label_, event, to_text(payload), false);
}

Status WebviewWindow::emit(std::string_view event, const JsonText& payload) const {
  auto core = core_.lock();
  if (!core) return app_gone();
  return core->emit(&label_, event, payload.text, true);
}

// ---- WebviewWindowBuilder --------------------------------------------------

WebviewWindowBuilder::WebviewWindowBuilder(App app, std::string label, WebviewUrl url)
    : core_(std::move(app.core_)) {
  config_.label = std::move(label);
  config_.url = std::move(url);
}

WebviewWindowBuilder::~WebviewWindowBuilder() = default;

WebviewWindowBuilder& WebviewWindowBuilder::title(std::string title) {
  config_.title = std::move(title);
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::position(double x, double y) {
  config_.position = logical_position(x, y);
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::inner_size(double width, double height) {
  config_.inner_size = logical_size(width, height);
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::min_inner_size(double width, double height) {
  config_.min_inner_size = logical_size(width, height);
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::max_inner_size(double width, double height) {
  config_.max_inner_size = logical_size(width, height);
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::center() {
  config_.center = true;
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::resizable(bool on) {
  config_.resizable = on;
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::transparent(bool on) {
  config_.transparent = on;
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::decorations(bool on) {
  config_.decorations = on;
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::shadow(bool on) {
  config_.shadow = on;
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::web_process_group(std::string group) {
  config_.web_process_group = std::move(group);
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::always_on_top(bool on) {
  config_.always_on_top = on;
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::always_on_bottom(bool on) {
  config_.always_on_bottom = on;
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::focused(bool on) {
  config_.focused = on;
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::visible(bool on) {
  config_.visible = on;
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::content_protected(bool on) {
  config_.content_protected = on;
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::skip_taskbar(bool on) {
  config_.skip_taskbar = on;
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::visible_on_all_workspaces(bool on) {
  config_.visible_on_all_workspaces = on;
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::title_bar_style(TitleBarStyle style) {
  config_.title_bar_style = style;
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::hidden_title(bool on) {
  config_.hidden_title = on;
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::traffic_light_position(double x, double y) {
  config_.traffic_light_position = logical_position(x, y);
  return *this;
}
WebviewWindowBuilder& WebviewWindowBuilder::on_window_event(WindowEventHandler handler) {
  if (handler) handlers_.push_back(std::move(handler));
  return *this;
}

Result<WebviewWindow> WebviewWindowBuilder::build() {
  if (!core_) return make_error(ErrorCode::kNotRunning, "the app handle is empty");
  return core_->build_window(config_, handlers_);
}

}  // namespace deskapp

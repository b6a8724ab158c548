#include "deskapp/app.h"

#include <set>

#include "app_core.h"
#include "json_text.h"
#include "main_wait.h"

namespace deskapp {
namespace {

using detail::to_text;

Error no_app() {
  return make_error(ErrorCode::kNotRunning, "the app handle is empty");
}

}  // namespace

namespace detail {

Status post_and_wait(const std::shared_ptr<AppCore>& core, std::function<void()> job,
                     std::chrono::milliseconds timeout) {
  if (!core) return no_app();
  if (core->is_main_thread()) {
    job();
    return {};
  }
  return post_job_and_wait(
      [&core](std::function<void()> work) { return core->post_raw(std::move(work)); },
      std::move(job), timeout);
}

}  // namespace detail

// ---- App -------------------------------------------------------------------

bool App::is_main_thread() const {
  return core_ && core_->is_main_thread();
}

Status App::run_on_main_thread(std::function<void()> work) const {
  if (!core_) return no_app();
  return core_->post(std::move(work));
}

Status App::spawn(std::function<void()> task) const {
  if (!core_) return no_app();
  return core_->spawn(std::move(task));
}

std::shared_ptr<void> App::find_state(const std::type_info& type) const {
  return core_ ? core_->find_state(type) : nullptr;
}

bool App::add_state(const std::type_info& type, std::shared_ptr<void> value) const {
  return core_ && core_->add_state(type, std::move(value));
}

std::optional<WebviewWindow> App::get_webview_window(std::string_view label) const {
  if (!core_) return std::nullopt;
  return core_->find_window(label);
}

std::vector<WebviewWindow> App::webview_windows() const {
  if (!core_) return {};
  return core_->windows();
}

Result<std::vector<Monitor>> App::available_monitors() const {
  if (!core_) return no_app();
  return core_->monitors();
}

Result<std::optional<Monitor>> App::primary_monitor() const {
  if (!core_) return no_app();
  return core_->primary_monitor();
}

Status App::emit(std::string_view event, const Json& payload) const {
  if (!core_) return no_app();
  return core_->emit(nullptr, event, to_text(payload), false);
}

Status App::emit(std::string_view event, const JsonText& payload) const {
  if (!core_) return no_app();
  return core_->emit(nullptr, event, payload.text, true);
}

Status App::emit_to(std::string_view label, std::string_view event, const Json& payload) const {
  if (!core_) return no_app();
  std::string target(label);
  return core_->emit(&target, event, to_text(payload), false);
}

Status App::emit_to(std::string_view label, std::string_view event, const JsonText& payload) const {
  if (!core_) return no_app();
  std::string target(label);
  return core_->emit(&target, event, payload.text, true);
}

std::optional<TrayIcon> App::tray_by_id(std::string_view id) const {
  if (!core_) return std::nullopt;
  return core_->find_tray(id);
}

GlobalShortcuts App::global_shortcut() const {
  return GlobalShortcuts(core_);
}

const PackageInfo& App::package_info() const {
  static const PackageInfo kNone;
  return core_ ? core_->context().package : kNone;
}

std::optional<Image> App::default_window_icon() const {
  if (!core_) return std::nullopt;
  return core_->context().default_window_icon;
}

Result<ServedAsset> App::serve_asset(std::string_view path) const {
  if (!core_) return no_app();
  return core_->asset_requested("", std::string(path));
}

Result<int> App::run(RunEventHandler on_run_event) const {
  if (!core_) return no_app();
  return core_->run(std::move(on_run_event));
}

void App::exit(int code) const {
  if (core_) core_->exit(code);
}

// ---- Builder ---------------------------------------------------------------

struct Builder::Parts {
  detail::AppParts app;
  std::optional<std::string> repeated_state;
};

Builder::Builder() : parts_(std::make_unique<Parts>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

Builder& Builder::backend(std::shared_ptr<Backend> backend) {
  parts_->app.backend = std::move(backend);
  return *this;
}

Builder& Builder::add_state(const std::type_info& type, std::shared_ptr<void> value) {
  if (!parts_->app.states.emplace(std::type_index(type), std::move(value)).second &&
      !parts_->repeated_state) {
    parts_->repeated_state = type.name();
  }
  return *this;
}

Builder& Builder::plugin_global_shortcut() {
  parts_->app.shortcut_plugin = true;
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  parts_->app.setup = std::move(hook);
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  parts_->app.invoke_handler = std::move(handler);
  return *this;
}

Builder& Builder::on_window_event(WindowEventHandler handler) {
  parts_->app.window_hook = std::move(handler);
  return *this;
}

Builder& Builder::pool_threads(std::size_t count) {
  parts_->app.pool_threads = count;
  return *this;
}

Result<App> Builder::build(Context context) {
  Parts parts = std::move(*parts_);
  parts_ = std::make_unique<Parts>();
  if (parts.repeated_state) {
    return make_error(ErrorCode::kAlreadyExists,
                      "state of type " + *parts.repeated_state + " is managed twice");
  }
  std::set<std::string> labels;
  for (const auto& window : context.windows) {
    if (!is_valid_label(window.label)) {
      return make_error(ErrorCode::kInvalidArgument,
                        "invalid window label \"" + window.label + "\"");
    }
    if (!labels.insert(window.label).second) {
      return make_error(ErrorCode::kAlreadyExists,
                        "the window \"" + window.label + "\" is declared twice");
    }
  }
  if (auto problem = context.assets.problem())
    return make_error(ErrorCode::kInvalidArgument, *problem);
  for (const auto& [command, patterns] : context.grants.table()) {
    if (command.rfind("plugin:", 0) != 0 || command.find('|') == std::string::npos) {
      return make_error(ErrorCode::kInvalidArgument, "invalid grant key \"" + command + "\"");
    }
  }
  if (!parts.app.backend) parts.app.backend = make_default_backend();
  if (!parts.app.backend) return make_error(ErrorCode::kUnsupported, "no backend can run here");
  parts.app.context = std::move(context);
  auto core = std::make_shared<detail::AppCore>(std::move(parts.app));
  if (auto status = core->start(); !status.ok()) return status.error();
  return App(std::move(core));
}

}  // namespace deskapp

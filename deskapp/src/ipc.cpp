#include "deskapp/ipc.h"

#include "app_core.h"
#include "json_text.h"

namespace deskapp {
namespace {

using detail::to_text;

}  // namespace

std::string unknown_command_message(std::string_view command) {
  return "command `" + std::string(command) + "` not found";
}

std::string not_allowed_message(std::string_view command, std::string_view label) {
  return "`" + std::string(command) + "` is not allowed for the window \"" + std::string(label) +
         "\"";
}

namespace detail {

Error arg_error(std::string_view command, std::string_view key, std::string_view reason) {
  return make_error(ErrorCode::kInvalidArgument, "invalid args `" + std::string(key) +
                                                     "` for command `" + std::string(command) +
                                                     "`: " + std::string(reason));
}

}  // namespace detail

const std::string& Invocation::command() const {
  return data_->command;
}
const Json& Invocation::args() const {
  return data_->args;
}
const std::string& Invocation::window_label() const {
  return data_->label;
}

std::optional<WebviewWindow> Invocation::window() const {
  return data_->core->find_window(data_->label);
}

App Invocation::app() const {
  return data_->core->handle();
}

const Json* Invocation::find(std::string_view key) const {
  const Json& args = data_->args;
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

std::shared_ptr<void> Invocation::find_state(const std::type_info& type) const {
  return data_->core->find_state(type);
}

bool Invocation::resolve(const Json& value) const {
  return data_->answer(true, to_text(value));
}

bool Invocation::resolve(const JsonText& value) const {
  if (!Json::accept(value.text)) {
    return data_->answer(
        false, to_text(Json("command `" + data_->command + "` replied with invalid JSON")));
  }
  return data_->answer(true, value.text);
}

bool Invocation::reject(const Json& error) const {
  return data_->answer(false, to_text(error));
}

bool Invocation::reject(const JsonText& error) const {
  if (!Json::accept(error.text)) {
    return data_->answer(
        false, to_text(Json("command `" + data_->command + "` failed with invalid JSON")));
  }
  return data_->answer(false, error.text);
}

bool Invocation::reject(const Error& error) const {
  return reject(Json(error.message));
}

bool Invocation::replied() const {
  std::lock_guard<std::mutex> lock(data_->mutex);
  return data_->replied;
}

}  // namespace deskapp

// IPC invocations: one call of a page's __DESKAPP__.invoke(command, args).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "deskapp/json.h"
#include "deskapp/result.h"
#include "deskapp/window.h"

namespace deskapp {

class App;

// Error message of a command nobody handles: "command `name` not found".
std::string unknown_command_message(std::string_view command);
// Error message of a built-in command the grants refuse for a window.
std::string not_allowed_message(std::string_view command, std::string_view label);

namespace detail {
class AppCore;
struct InvocationData;
Error arg_error(std::string_view command, std::string_view key, std::string_view reason);
template <typename T>
struct is_vector : std::false_type {};
template <typename T, typename A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <typename T>
Result<T> convert_arg(const Json& value, std::string_view command, std::string_view key);
}  // namespace detail

// A cheap copyable handle on one call. The call carries the command name,
// its JSON arguments, the label of the web view that sent it (taken from the
// web view itself, never from the message) and a one-shot reply. The first
// resolve or reject answers the page's promise; later ones are ignored and
// return false. When the last copy goes without any reply, the page gets the
// error "command `name` did not reply".
class Invocation {
 public:
  const std::string& command() const;
  const Json& args() const;  // a JSON object (empty when the page sent none)
  const std::string& window_label() const;
  std::optional<WebviewWindow> window() const;
  App app() const;

  // A required argument. Errors name the command and the key:
  // "invalid args `key` for command `cmd`: missing required key".
  // T: std::string, bool, an integer type (range-checked), a floating type,
  // Json (any value), std::vector of these, or any type nlohmann can read.
  template <typename T>
  Result<T> arg(std::string_view key) const;
  // An optional argument: missing or null is none.
  template <typename T>
  Result<std::optional<T>> optional_arg(std::string_view key) const;
  // Managed state for a parameter the framework supplies; the error names
  // the command and the parameter when that state was never managed.
  template <typename T>
  Result<std::shared_ptr<T>> state(std::string_view param) const;

  bool resolve(const Json& value) const;
  bool resolve(const JsonText& value) const;
  bool reject(const Json& error) const;
  bool reject(const JsonText& error) const;
  bool reject(const Error& error) const;  // the message as a JSON string
  bool replied() const;

 private:
  friend class detail::AppCore;
  explicit Invocation(std::shared_ptr<detail::InvocationData> data) : data_(std::move(data)) {}
  const Json* find(std::string_view key) const;
  std::shared_ptr<void> find_state(const std::type_info& type) const;

  std::shared_ptr<detail::InvocationData> data_;
};

// ---- implementation of the templates --------------------------------------

namespace detail {

template <typename T>
Result<T> convert_arg(const Json& value, std::string_view command, std::string_view key) {
  if constexpr (std::is_same_v<T, Json>) {
    return value;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) return arg_error(command, key, "expected a string");
    return value.get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) return arg_error(command, key, "expected a boolean");
    return value.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (!value.is_number_integer()) return arg_error(command, key, "expected an integer");
    if (value.is_number_unsigned()) {
      auto v = value.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        return arg_error(
            command, key,
            "integer out of range (at most " + std::to_string(std::numeric_limits<T>::max()) + ")");
      }
      return static_cast<T>(v);
    }
    auto v = value.get<std::int64_t>();
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (v > 0 && static_cast<std::uint64_t>(v) >
                      static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
      return arg_error(
          command, key,
          "integer out of range (at least " + std::to_string(std::numeric_limits<T>::min()) + ")");
    }
    return static_cast<T>(v);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!value.is_number()) return arg_error(command, key, "expected a number");
    return value.get<T>();
  } else if constexpr (is_vector<T>::value) {
    if (!value.is_array()) return arg_error(command, key, "expected an array");
    T out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
      std::string item_key = std::string(key) + "[" + std::to_string(i) + "]";
      auto item = convert_arg<typename T::value_type>(value[i], command, item_key);
      if (!item.ok()) return item.error();
      out.push_back(std::move(item).value());
    }
    return out;
  } else {
    try {
      return value.get<T>();
    } catch (const std::exception& e) {
      return arg_error(command, key, e.what());
    }
  }
}

}  // namespace detail

template <typename T>
Result<T> Invocation::arg(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr) return detail::arg_error(command(), key, "missing required key");
  return detail::convert_arg<T>(*value, command(), key);
}

template <typename T>
Result<std::optional<T>> Invocation::optional_arg(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr || value->is_null()) return std::optional<T>();
  auto converted = detail::convert_arg<T>(*value, command(), key);
  if (!converted.ok()) return converted.error();
  return std::optional<T>(std::move(converted).value());
}

template <typename T>
Result<std::shared_ptr<T>> Invocation::state(std::string_view param) const {
  auto found = find_state(typeid(T));
  if (!found) {
    return make_error(ErrorCode::kNotFound, "state not managed for field `" + std::string(param) +
                                                "` on command `" + command() +
                                                "`; it must be managed before the command runs");
  }
  return std::static_pointer_cast<T>(found);
}

}  // namespace deskapp

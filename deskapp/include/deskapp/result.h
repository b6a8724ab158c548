// Results as values: every deskapp operation that can fail answers a
// Result<T> (or a Status) instead of throwing.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace deskapp {

enum class ErrorCode {
  kFailed,           // the backend could not do it
  kInvalidArgument,  // a bad label, event name, menu, command argument...
  kNotFound,         // no window, tray icon, asset or item by that name
  kAlreadyExists,    // a label or id already taken
  kWrongThread,      // main-thread work called from another thread
  kTimedOut,         // a bounded wait ran out
  kNotRunning,       // the event loop has ended (or the app was never built)
  kInUse,            // a global shortcut held by this or another program
  kUnsupported,      // a key, feature or plugin this app or backend lacks
  kNotAllowed,       // a built-in command refused by the grants
  kUnknownCommand,   // an IPC command nobody handles
  kAlreadyRunning,   // another instance of the app runs (and was asked to reopen)
};

struct Error {
  ErrorCode code = ErrorCode::kFailed;
  std::string message;
};

inline Error make_error(ErrorCode code, std::string message) {
  return Error{code, std::move(message)};
}

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T value_or(T fallback) const { return ok() ? std::get<0>(v_) : std::move(fallback); }

  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), ok_(false) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const Error& error() const { return error_; }

 private:
  Error error_;
  bool ok_ = true;
};

using Status = Result<void>;

}  // namespace deskapp

// Errors as values: Result<T, E> holds either a value or an error.
//
//   util::Result<int, std::string> parse(...) {
//     if (bad) return util::Err{"bad input"};   // error
//     return 42;                                // value
//   }
//   util::Result<void, Text> save() { ...; return {}; }
//
// Accessing the wrong alternative is a programming error and aborts.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace curtain_core::util {

// Wraps an error so that Result can tell it from a value, also when T and E
// are the same type.
template <class E>
struct Err {
  E error;
};
template <class E>
Err(E) -> Err<E>;

template <class E>
Err<std::decay_t<E>> err(E&& e) {
  return Err<std::decay_t<E>>{std::forward<E>(e)};
}

namespace detail {
[[noreturn]] inline void result_misuse(const char* what) {
  std::fprintf(stderr, "fatal: %s\n", what);
  std::abort();
}
template <class X>
struct is_err : std::false_type {};
template <class X>
struct is_err<Err<X>> : std::true_type {};
}  // namespace detail

template <class T, class E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  template <class U = T>
  requires(std::is_constructible_v<T, U&&> && !detail::is_err<std::remove_cvref_t<U>>::value &&
           !std::is_same_v<std::remove_cvref_t<U>, Result>) Result(U&& value)
      : v_(std::in_place_index<0>, std::forward<U>(value)) {}

  template <class G>
  requires std::is_constructible_v<E, G&&> Result(Err<G> e)
      : v_(std::in_place_index<1>, std::move(e.error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return check_value(), std::get<0>(v_); }
  const T& value() const& { return check_value(), std::get<0>(v_); }
  T&& value() && { return check_value(), std::get<0>(std::move(v_)); }

  E& error() & { return check_error(), std::get<1>(v_); }
  const E& error() const& { return check_error(), std::get<1>(v_); }
  E&& error() && { return check_error(), std::get<1>(std::move(v_)); }

  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  template <class U>
  T value_or(U&& fallback) const& {
    return ok() ? std::get<0>(v_) : static_cast<T>(std::forward<U>(fallback));
  }

  // Converts the error, keeping a value as it is.
  template <class F>
  auto map_error(F&& f) const& -> Result<T, std::invoke_result_t<F, const E&>> {
    if (ok()) return std::get<0>(v_);
    return Err{std::forward<F>(f)(std::get<1>(v_))};
  }

 private:
  void check_value() const {
    if (!ok()) detail::result_misuse("Result::value() called on an error");
  }
  void check_error() const {
    if (ok()) detail::result_misuse("Result::error() called on a value");
  }

  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  Result() = default;

  template <class G>
  requires std::is_constructible_v<E, G&&> Result(Err<G> e) : error_(std::move(e.error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  void value() const {
    if (!ok()) detail::result_misuse("Result::value() called on an error");
  }

  E& error() & { return check_error(), *error_; }
  const E& error() const& { return check_error(), *error_; }
  E&& error() && { return check_error(), *std::move(error_); }

  template <class F>
  auto map_error(F&& f) const& -> Result<void, std::invoke_result_t<F, const E&>> {
    if (ok()) return {};
    return Err{std::forward<F>(f)(*error_)};
  }

 private:
  void check_error() const {
    if (ok()) detail::result_misuse("Result::error() called on a value");
  }

  std::optional<E> error_;
};

}  // namespace curtain_core::util

#include "macsim/session.h"

#include <mutex>

#include "internal.h"

namespace macsim::session {
namespace {
struct State {
  std::mutex mutex;
  std::optional<Dictionary> dictionary = Dictionary{};
};
State& state() {
  static State s;
  return s;
}
}  // namespace

std::optional<Dictionary> copy_current_dictionary() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.dictionary;
}

namespace control {
void set_dictionary(std::optional<Dictionary> dictionary) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.dictionary = std::move(dictionary);
}
void set_screen_locked_value(std::optional<PropertyValue> value) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.dictionary) s.dictionary = Dictionary{};
  if (value) {
    (*s.dictionary)[kScreenIsLockedKey] = *value;
  } else {
    s.dictionary->erase(kScreenIsLockedKey);
  }
}
}  // namespace control
}  // namespace macsim::session

namespace macsim::detail {
void reset_session() {
  auto& s = session::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.dictionary = Dictionary{};
}
}  // namespace macsim::detail

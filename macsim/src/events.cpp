#include <algorithm>

#include "macsim/event_tap.h"

namespace macsim::events {

std::int64_t integer_field(const Event* event, Field field) {
  if (event == nullptr) return 0;
  switch (field) {
    case Field::kMouseButtonNumber:
      return event->button;
    case Field::kMouseDeltaX:
      return static_cast<std::int64_t>(event->delta_x);
    case Field::kMouseDeltaY:
      return static_cast<std::int64_t>(event->delta_y);
    case Field::kKeyboardAutorepeat:
      return event->autorepeat;
    case Field::kKeyboardKeycode:
      return event->key_code;
    case Field::kSourceUnixProcessId:
      return event->source_pid;
    case Field::kSourceUserData:
      return event->source_user_data;
  }
  return 0;
}

double double_field(const Event* event, Field field) {
  if (event == nullptr) return 0;
  switch (field) {
    case Field::kMouseDeltaX:
      return event->delta_x;
    case Field::kMouseDeltaY:
      return event->delta_y;
    default:
      return static_cast<double>(integer_field(event, field));
  }
}

std::uint64_t flags(const Event* event) {
  return event ? event->flags : 0;
}

Point location(const Event* event) {
  return event ? event->location : Point{};
}

std::size_t unicode_string(const Event* event, std::size_t max_length, char16_t* out) {
  if (event == nullptr || out == nullptr) return 0;
  const std::size_t n = std::min(max_length, event->text.size());
  std::copy_n(event->text.data(), n, out);
  return n;
}

SystemDefinedInfo system_defined_info(const Event* event) {
  if (event == nullptr) return {};
  return {event->subtype, event->data1};
}

}  // namespace macsim::events

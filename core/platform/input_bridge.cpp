#include "core/platform/input_bridge.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "core/native/input_tap.h"
#include "core/native/services.h"
#include "core/native/tap_bridge.h"
#include "core/native/utf8.h"
#include "core/util/unicode.h"

namespace curtain_core::platform {

std::atomic<std::uint64_t> AGENT_PASSTHROUGH_COUNTER{0};

namespace {

// The sender the tap callback feeds. Sending happens under the slot's mutex,
// so that once set_hid_channel returns no event goes through an old sender.
struct HidChannelSlot {
  std::mutex mutex;
  std::optional<HidSender> sender;
};

HidChannelSlot& hid_channel_slot() {
  static HidChannelSlot slot;
  return slot;
}

std::string text_of(const char* text) {
  if (text == nullptr) return {};
  std::string bytes(text);
  if (util::is_valid_utf8(bytes)) return bytes;
  return curtain_native::valid_utf8(bytes);
}

}  // namespace

void set_hid_channel(std::optional<HidSender> sender) {
  auto& slot = hid_channel_slot();
  std::optional<HidSender> previous;
  {
    std::lock_guard<std::mutex> lock(slot.mutex);
    previous = std::exchange(slot.sender, std::move(sender));
  }
  // `previous` goes here, outside the lock: the last sender closes its channel.
}

bool sync_agent_whitelist(bool strict, const std::vector<std::string>& names) {
  return curtain_native::push_agent_whitelist(strict, names);
}

void sync_locked_display_rects(bool partial, const std::vector<models::PhysicalDisplay>& displays) {
  std::vector<HushRect> rects;
  rects.reserve(displays.size());
  for (const auto& d : displays) rects.push_back(HushRect{d.x, d.y, d.width, d.height});
  hush_macos_set_locked_rects(partial ? 1 : 0, rects.empty() ? nullptr : rects.data(),
                              static_cast<std::uint64_t>(rects.size()));
}

bool start_input_tap() {
  return hush_macos_start_hid_tap(&macos::on_macos_physical_hid,
                                  &macos::on_macos_agent_passthrough);
}

bool input_tap_supported() {
  return hush_macos_input_tap_supported();
}

bool input_tap_lost() {
  return hush_macos_hid_tap_lost();
}

bool stop_input_tap(std::chrono::milliseconds timeout) {
  const auto ms = std::clamp<std::chrono::milliseconds::rep>(
      timeout.count(), 0, std::numeric_limits<std::uint32_t>::max());
  return hush_macos_stop_hid_tap(static_cast<std::uint32_t>(ms));
}

RawPhysicalHidEvent make_raw_physical_hid_event(std::uint32_t kind, std::int32_t button,
                                                std::int32_t key_code, std::uint64_t flags,
                                                const char* text, double x, double y) {
  using E = RawPhysicalHidEvent;
  switch (kind) {
    case HUSH_INPUT_POINTER_MOVED:
      return E::MouseMove{x, y};
    case HUSH_INPUT_MOUSE_DOWN:
      return E::MouseDown{button, x, y};
    case HUSH_INPUT_CLICK_AT:
      return E::ClickAt{button, x, y};
    case HUSH_INPUT_SCROLL:
      return E::Scroll{x, y};
    case HUSH_INPUT_KEY_DOWN:
      return E::Key{macos::macos_key_code_to_dom(key_code), text_of(text), flags};
    default:  // system keys and kinds this build does not know
      return E::Other{};
  }
}

namespace macos {

void on_macos_physical_hid(std::uint32_t kind, std::int32_t button, std::int32_t key_code,
                           std::uint64_t flags, const char* text, double x, double y) {
  RawPhysicalHidEvent event =
      make_raw_physical_hid_event(kind, button, key_code, flags, text, x, y);
  auto& slot = hid_channel_slot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  // No lock running, or its input thread is gone: the event is dropped.
  if (slot.sender) slot.sender->send(std::move(event));
}

void on_macos_agent_passthrough(std::uint32_t, std::int32_t, const char*) {
  AGENT_PASSTHROUGH_COUNTER.fetch_add(1, std::memory_order_relaxed);
}

std::string macos_key_code_to_dom(std::int32_t code) {
  return curtain_native::macos_key_code_to_dom(code);
}

}  // namespace macos
}  // namespace curtain_core::platform

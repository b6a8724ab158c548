#include "core/platform/shield_windows.h"

#include <algorithm>
#include <map>
#include <set>
#include <thread>

#include "core/native/shield_window.h"

namespace curtain_core::shield_windows {
namespace {

bool is_ascii_alnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Length in bytes of the UTF-8 character at the start of `rest`; a byte that
// starts no well-formed sequence counts as a character of its own.
std::size_t char_length(std::string_view rest) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  std::size_t n = 1;
  if ((lead & 0xE0) == 0xC0) {
    n = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4;
  }
  if (n > rest.size()) return 1;
  for (std::size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

bool is_shield_label(std::string_view label) {
  return label.starts_with(kLabelPrefix);
}

bool kept(const std::vector<std::string>& keep_labels, const std::string& label) {
  return std::find(keep_labels.begin(), keep_labels.end(), label) != keep_labels.end();
}

std::vector<std::string> closable_shields(const deskapp::App& app,
                                          const std::vector<std::string>& keep_labels) {
  std::vector<std::string> out;
  for (const auto& window : app.webview_windows()) {
    if (is_shield_label(window.label()) && !kept(keep_labels, window.label())) {
      out.push_back(window.label());
    }
  }
  return out;
}

// One label per display. Labels keep only 40 characters of the id, so two
// long ids can meet in one label; the later display then gets its display id
// appended, so that every display has a shield of its own. A display listed
// twice keeps its one shield.
std::vector<std::string> distinct_labels(const std::vector<models::PhysicalDisplay>& displays) {
  std::set<std::string> plain;
  for (const auto& d : displays) plain.insert(label(d.hardware_id));
  std::vector<std::string> labels;
  std::set<std::string> taken;
  std::map<std::string, std::string> by_id;
  for (const auto& d : displays) {
    if (auto it = by_id.find(d.hardware_id); it != by_id.end()) {
      labels.push_back(it->second);
      continue;
    }
    std::string l = label(d.hardware_id);
    const std::string suffix = std::string("-").append(std::to_string(d.display_id));
    if (taken.count(l) != 0) {
      // Nor take the plain label of a display further down the list.
      do {
        l += suffix;
      } while (taken.count(l) != 0 || plain.count(l) != 0);
    }
    taken.insert(l);
    by_id.emplace(d.hardware_id, l);
    labels.push_back(std::move(l));
  }
  return labels;
}

bool shows_page(const deskapp::WebviewWindow& window, const std::string& wanted) {
  auto url = window.url();
  return url.ok() && url.value().is_app() && url.value().value() == wanted;
}

bool show_labelled(const deskapp::App& app, const models::PhysicalDisplay& display,
                   const std::string& window_label, bool passive) {
  const std::string wanted = page(display.hardware_id);
  if (auto existing = app.get_webview_window(window_label)) {
    if (shows_page(*existing, wanted)) {
      // Move and resize failures leave the shield where it was; still ours.
      (void)existing->set_position(deskapp::logical_position(display.x, display.y));
      (void)existing->set_size(deskapp::logical_size(display.width, display.height));
      platform::configure_shield_window(*existing, display.display_id, passive);
      // A shield that becomes active (the lock lost its tap) needs the keys.
      if (!passive) (void)existing->set_focus();
      return true;
    }
    // Colliding labels were handed out in another order: this window shows
    // another display's page, so it makes way for a new one.
    if (!existing->destroy().ok()) return false;
  }
  auto built = deskapp::WebviewWindowBuilder(app, window_label, deskapp::WebviewUrl::app(wanted))
                   .title(std::string(kTitle))
                   .position(display.x, display.y)
                   .inner_size(display.width, display.height)
                   .resizable(false)
                   .transparent(true)
                   .decorations(false)
                   .always_on_top(true)
                   .always_on_bottom(false)
                   .focused(!passive)
                   .build();
  if (!built.ok()) return false;
  platform::configure_shield_window(built.value(), display.display_id, passive);
  return true;
}

}  // namespace

std::string label(std::string_view hardware_id) {
  std::string out(kLabelPrefix);
  std::size_t chars = 0;
  for (std::size_t i = 0; i < hardware_id.size() && chars < kLabelIdLength; ++chars) {
    const std::size_t n = char_length(hardware_id.substr(i));
    const auto c = static_cast<unsigned char>(hardware_id[i]);
    out += (n == 1 && is_ascii_alnum(c)) ? static_cast<char>(c) : '-';
    i += n;
  }
  return out;
}

std::string escape_hardware_id(std::string_view hardware_id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(hardware_id.size());
  for (const char ch : hardware_id) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_ascii_alnum(c) || c == '_' || c == '-') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string page(std::string_view hardware_id) {
  return std::string("index.html?view=shield&hwId=").append(escape_hardware_id(hardware_id));
}

bool show_one(const deskapp::App& app, const models::PhysicalDisplay& display, bool passive) {
  return show_labelled(app, display, label(display.hardware_id), passive);
}

bool show(const deskapp::App& app, const std::vector<models::PhysicalDisplay>& displays,
          bool passive) {
  return show(app, displays, passive, Waits{});
}

bool show(const deskapp::App& app, const std::vector<models::PhysicalDisplay>& displays,
          bool passive, const Waits& waits) {
  const std::vector<std::string> labels = distinct_labels(displays);
  if (!close_except(app, labels, waits)) return false;
  auto shown = app.run_on_main_thread_and_wait(
      [app, displays, labels, passive] {
        bool all = true;
        for (std::size_t i = 0; i < displays.size(); ++i) {
          all = show_labelled(app, displays[i], labels[i], passive) && all;
        }
        return all;
      },
      waits.main_thread);
  return shown.ok() && shown.value();
}

bool close_except(const deskapp::App& app, const std::vector<std::string>& keep_labels) {
  return close_except(app, keep_labels, Waits{});
}

bool close_except(const deskapp::App& app, const std::vector<std::string>& keep_labels,
                  const Waits& waits) {
  const auto deadline = std::chrono::steady_clock::now() + waits.close_deadline;
  auto asked = app.run_on_main_thread_and_wait(
      [app, keep_labels] {
        for (const auto& window : app.webview_windows()) {
          if (is_shield_label(window.label()) && !kept(keep_labels, window.label())) {
            (void)window.close();
          }
        }
      },
      waits.main_thread);
  if (!asked.ok()) return false;
  // On the main thread the closes happen on a later turn of this very loop,
  // so waiting here could only run out: answer what is true now.
  if (app.is_main_thread()) return closable_shields(app, keep_labels).empty();
  while (!closable_shields(app, keep_labels).empty()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(waits.poll_interval);
  }
  return true;
}

std::vector<std::string> open_shield_labels(const deskapp::App& app) {
  return closable_shields(app, {});
}

}  // namespace curtain_core::shield_windows

namespace curtain_core::platform {

void configure_shield_window(const deskapp::WebviewWindow& window, std::uint32_t display_id,
                             bool passive) {
  (void)window.set_content_protected(true);
  (void)window.set_ignore_cursor_events(passive);
  (void)window.set_always_on_top(true);
  auto native = window.native_window();
  if (!native.ok() || !native.value()) return;
  hush_macos_configure_shield_window(native.value().get(), display_id, passive);
}

void set_fallback_kiosk_mode(bool on) {
  hush_macos_set_fallback_kiosk_mode(on);
}

}  // namespace curtain_core::platform

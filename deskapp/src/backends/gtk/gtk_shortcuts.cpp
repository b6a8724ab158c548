#include "gtk_shortcuts.h"

#include <gdk/gdk.h>
#include <keybinder.h>

#include <string_view>

namespace deskapp::gtk {
namespace {

struct KeyName {
  std::string_view code;
  std::string_view keysym;
};

constexpr KeyName kKeysyms[] = {
    {"Space", "space"},
    {"Enter", "Return"},
    {"Tab", "Tab"},
    {"Escape", "Escape"},
    {"Backspace", "BackSpace"},
    {"Delete", "Delete"},
    {"Insert", "Insert"},
    {"Home", "Home"},
    {"End", "End"},
    {"PageUp", "Page_Up"},
    {"PageDown", "Page_Down"},
    {"ArrowUp", "Up"},
    {"ArrowDown", "Down"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"Minus", "minus"},
    {"Equal", "equal"},
    {"BracketLeft", "bracketleft"},
    {"BracketRight", "bracketright"},
    {"Backslash", "backslash"},
    {"Semicolon", "semicolon"},
    {"Quote", "apostrophe"},
    {"Backquote", "grave"},
    {"Comma", "comma"},
    {"Period", "period"},
    {"Slash", "slash"},
    {"NumpadAdd", "KP_Add"},
    {"NumpadSubtract", "KP_Subtract"},
    {"NumpadMultiply", "KP_Multiply"},
    {"NumpadDivide", "KP_Divide"},
    {"NumpadDecimal", "KP_Decimal"},
    {"NumpadEnter", "KP_Enter"},
    {"NumpadEqual", "KP_Equal"},
    {"CapsLock", "Caps_Lock"},
    {"PrintScreen", "Print"},
    {"ScrollLock", "Scroll_Lock"},
    {"Pause", "Pause"},
    {"NumLock", "Num_Lock"},
    {"AudioVolumeUp", "XF86AudioRaiseVolume"},
    {"AudioVolumeDown", "XF86AudioLowerVolume"},
    {"AudioVolumeMute", "XF86AudioMute"},
    {"MediaPlayPause", "XF86AudioPlay"},
    {"MediaStop", "XF86AudioStop"},
    {"MediaTrackNext", "XF86AudioNext"},
    {"MediaTrackPrevious", "XF86AudioPrev"},
    {"IntlBackslash", "less"},
    {"ContextMenu", "Menu"},
};

std::optional<std::string> keysym_for(const std::string& code) {
  if (code.size() == 4 && code.starts_with("Key")) {
    return std::string(1, static_cast<char>(code[3] - 'A' + 'a'));
  }
  if (code.size() == 6 && code.starts_with("Digit")) return code.substr(5);
  if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9')
    return "KP_" + code.substr(6);
  if (code.size() >= 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') return code;
  for (const auto& name : kKeysyms) {
    if (name.code == code) return std::string(name.keysym);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> x11_accelerator(const Shortcut& shortcut) {
  if (!is_supported_key(shortcut.key)) return std::nullopt;
  auto keysym = keysym_for(shortcut.key);
  if (!keysym) return std::nullopt;
  std::string out;
  if (shortcut.mods & modifiers::kShift) out += "<Shift>";
  if (shortcut.mods & modifiers::kControl) out += "<Control>";
  if (shortcut.mods & modifiers::kAlt) out += "<Alt>";
  if (shortcut.mods & modifiers::kSuper) out += "<Super>";
  return out + *keysym;
}

GtkShortcuts::GtkShortcuts(std::shared_ptr<GtkShared> shared) : shared_(std::move(shared)) {
  static bool initialised = false;
  if (!initialised) {
    keybinder_init();
    // Raw accelerators compare the key and the modifiers as pressed; the
    // "cooked" ones would read Shift+L as "L" and miss "<Shift>l".
    keybinder_set_use_cooked_accelerators(FALSE);
    initialised = true;
  }
}

GtkShortcuts::~GtkShortcuts() {
  for (const auto& [accelerator, shortcut] : grabbed_)
    keybinder_unbind(accelerator.c_str(), &on_key);
}

Status GtkShortcuts::grab(const Shortcut& shortcut) {
  auto accelerator = x11_accelerator(shortcut);
  if (!accelerator) {
    return make_error(ErrorCode::kUnsupported, "X11 has no key for \"" + shortcut.key + "\"");
  }
  std::string keysym = accelerator->substr(accelerator->rfind('>') + 1);
  guint keyval = gdk_keyval_from_name(keysym.c_str());
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  if (keyval == GDK_KEY_VoidSymbol || keymap == nullptr ||
      !gdk_keymap_get_entries_for_keyval(keymap, keyval, &keys, &count) || count == 0) {
    g_free(keys);
    return make_error(ErrorCode::kUnsupported,
                      "the keyboard has no key for \"" + shortcut.key + "\"");
  }
  g_free(keys);
  if (grabbed_.count(*accelerator) != 0) {
    return make_error(ErrorCode::kInUse, shortcut.to_string() + " is already grabbed");
  }
  if (!keybinder_bind(accelerator->c_str(), &on_key, this)) {
    return make_error(ErrorCode::kInUse, shortcut.to_string() + " is held by another program");
  }
  grabbed_[*accelerator] = shortcut;
  return {};
}

Status GtkShortcuts::release(const Shortcut& shortcut) {
  auto accelerator = x11_accelerator(shortcut);
  if (!accelerator || grabbed_.erase(*accelerator) == 0) {
    return make_error(ErrorCode::kNotFound, shortcut.to_string() + " is not grabbed");
  }
  keybinder_unbind(accelerator->c_str(), &on_key);
  return {};
}

void GtkShortcuts::on_key(const char* keystring, void* self) {
  auto* shortcuts = static_cast<GtkShortcuts*>(self);
  auto it = shortcuts->grabbed_.find(keystring);
  if (it == shortcuts->grabbed_.end()) return;
  shortcuts->shared_->post_host([shortcut = it->second](BackendHost& host) {
    host.shortcut_event(shortcut, ShortcutState::kPressed);
  });
}

}  // namespace deskapp::gtk

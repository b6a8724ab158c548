// Global shortcuts on X11 through keybinder (key grabs on the root window).
// The app's own registry (which combinations it holds) is the App's; this
// part only grabs and releases. A grab another program holds is "in use".
// X11 tells presses only, so handlers never see a release.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "deskapp/result.h"
#include "deskapp/shortcuts.h"
#include "gtk_shared.h"

namespace deskapp::gtk {

// The keybinder accelerator of a combination ("<Shift><Control>l"), or none
// for a key X11 has no name for.
std::optional<std::string> x11_accelerator(const Shortcut& shortcut);

class GtkShortcuts {
 public:
  explicit GtkShortcuts(std::shared_ptr<GtkShared> shared);  // main thread, GTK initialised
  ~GtkShortcuts();                                           // releases every grab
  GtkShortcuts(const GtkShortcuts&) = delete;
  GtkShortcuts& operator=(const GtkShortcuts&) = delete;

  Status grab(const Shortcut& shortcut);
  Status release(const Shortcut& shortcut);

 private:
  static void on_key(const char* keystring, void* self);

  std::shared_ptr<GtkShared> shared_;
  std::map<std::string, Shortcut> grabbed_;  // by accelerator
};

}  // namespace deskapp::gtk

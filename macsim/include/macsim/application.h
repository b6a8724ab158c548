// The running application: its presentation options (Dock, menu bar, process
// switching) and its activation.
#pragma once

#include <cstdint>
#include <vector>

#include "macsim/graphics.h"

namespace macsim::application {

// System face.

void set_presentation_options(std::uint64_t options);
std::uint64_t presentation_options();
void activate_ignoring_other_apps(bool ignoring);
// The application's icon (128 x 128 points).
appkit::Image icon_image();

namespace control {

struct Change {
  std::uint64_t options = 0;
  bool on_main_thread = false;
};
// Every presentation-options change in order.
std::vector<Change> presentation_history();

struct Activation {
  bool ignoring_other_apps = false;
  bool on_main_thread = false;
};
std::vector<Activation> activations();
bool is_active();

}  // namespace control
}  // namespace macsim::application

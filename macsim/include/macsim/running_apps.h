// Running applications as the workspace lists them, looked up by bundle
// identifier.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace macsim::running_apps {

struct RunningApplication {
  std::int32_t pid = 0;
  std::string bundle_identifier;
  std::string localized_name;
};

// System face: the running applications with that bundle identifier, in
// launch order.
std::vector<RunningApplication> with_bundle_identifier(const std::string& bundle_identifier);

namespace control {

// Every running application, in launch order.
void set_running(std::vector<RunningApplication> applications);

}  // namespace control
}  // namespace macsim::running_apps

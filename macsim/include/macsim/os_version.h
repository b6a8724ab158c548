// The version of the running system, for code that checks what the system
// offers (system symbol images came with macOS 11).
#pragma once

namespace macsim::os_version {

// System face: the major version (for example 14 for macOS 14).
int major();
// True when the system is at least that major version.
bool at_least(int major_version);

namespace control {

void set_major(int major_version);

}  // namespace control
}  // namespace macsim::os_version

// Processes: the own process id and the executable path of other processes,
// as the posting process of a synthetic input event is looked up.
#pragma once

#include <cstdint>
#include <string>

namespace macsim::processes {

// System face.

std::int32_t own_pid();

// Writes the executable path of pid, zero-terminated, into buf and answers its
// length; 0 when the process is unknown or the path does not fit. Every call
// counts as one lookup.
int path_of_pid(std::int32_t pid, char* buf, std::uint32_t size);

namespace control {

void set_own_pid(std::int32_t pid);
void set_path(std::int32_t pid, std::string path);
void forget(std::int32_t pid);
// Number of path lookups since the last reset.
std::uint64_t path_lookups();

}  // namespace control
}  // namespace macsim::processes

// Processes: the own process id and the executable path of other processes,
// as the posting process of a synthetic input event is looked up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace macsim::processes {

// System face.

std::int32_t own_pid();

// Writes the executable path of pid, zero-terminated, into buf and answers its
// length; 0 when the process is unknown or the path does not fit. Every call
// counts as one lookup.
int path_of_pid(std::int32_t pid, char* buf, std::uint32_t size);

// The system's responsible-process function, looked up by name at run time:
// none when this system has no such function; else the process that answers
// for `pid` (for an application started on its own, itself).
std::optional<std::int32_t> responsible_pid_for(std::int32_t pid);

namespace control {

void set_own_pid(std::int32_t pid);
void set_path(std::int32_t pid, std::string path);
void forget(std::int32_t pid);
// Gives the system the responsible-process function, answering `pid` for
// every process; none takes the function away.
void set_responsible_pid(std::optional<std::int32_t> pid);
// Number of path lookups since the last reset.
std::uint64_t path_lookups();

}  // namespace control
}  // namespace macsim::processes

// The system commands the sleep guards start (caffeinate, pmset,
// osascript), and the process id they pass on. Programs are named by their
// full path in /usr/bin so that the search path plays no part.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace curtain_core::core_impl::system {

inline constexpr const char* kCaffeinate = "/usr/bin/caffeinate";
inline constexpr const char* kPmset = "/usr/bin/pmset";
inline constexpr const char* kOsascript = "/usr/bin/osascript";

struct CommandOutput {
  std::optional<std::string> start_error;  // the system's text when it could not start
  int exit_status = 0;
  std::string stdout_text;
  std::string stderr_text;

  bool started() const { return !start_error.has_value(); }
};

// Runs argv (argv[0] is the program) with standard input connected to
// nothing, waits for it to end and collects its output.
CommandOutput run_command(const std::vector<std::string>& argv);

// A child process started with standard input, output and error connected
// to nothing. Ending the handle kills the child and waits for it.
class ChildProcess {
 public:
  ChildProcess(ChildProcess&&) noexcept;
  ChildProcess& operator=(ChildProcess&&) noexcept;
  ~ChildProcess();

  // Kills the child (if it still runs) and waits for it; errors are ignored.
  void terminate();

 private:
  struct Handle;
  friend std::optional<ChildProcess> spawn_silent(const std::vector<std::string>& argv);
  explicit ChildProcess(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

// Starts argv without waiting; none when it could not be started.
std::optional<ChildProcess> spawn_silent(const std::vector<std::string>& argv);

// This application's process id.
std::uint32_t own_process_id();

}  // namespace curtain_core::core_impl::system

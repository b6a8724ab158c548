// The command runner stand-in: system commands (caffeinate, pmset, osascript)
// are started through it. It records every argument vector exactly and
// answers with what the test scripted: an exit status with standard output
// and error, a child that keeps running until killed, or a failure to start.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace macsim::commands {

// System face.

struct RunResult {
  // Set when the program could not be started (the system's error text).
  std::optional<std::string> spawn_error;
  int exit_status = 0;
  std::string stdout_text;
  std::string stderr_text;

  bool started() const { return !spawn_error.has_value(); }
};

// Runs argv (argv[0] is the program) with standard input connected to nothing,
// waits for it and collects its output.
RunResult run(const std::vector<std::string>& argv);

struct ChildState;

// A started child process. Dropping the handle neither kills nor waits.
class Child {
 public:
  explicit Child(std::shared_ptr<ChildState> state) : state_(std::move(state)) {}

  std::uint32_t pid() const;
  // Kills the child; false when it had already ended.
  bool kill();
  // Waits until the child ends; its exit status, or none when a signal ended it.
  std::optional<int> wait();

 private:
  std::shared_ptr<ChildState> state_;
};

struct SpawnResult {
  std::optional<Child> child;  // none when the program could not be started
  std::string error;           // the system's error text when it could not
};

// Starts argv with standard input, output and error connected to nothing.
SpawnResult spawn(const std::vector<std::string>& argv);

namespace control {

struct Response {
  std::optional<std::string> spawn_error;  // the program cannot be started
  int exit_status = 0;
  std::string stdout_text;
  std::string stderr_text;
  bool keeps_running = false;  // a spawned child runs until it is killed
};

// Queues a one-shot answer for the program (argv[0], matched exactly, else by
// its last path component). One-shot answers are used first, in order.
void script(const std::string& program, Response response);
// The answer used when no one-shot answer is queued for the program.
void script_default(const std::string& program, Response response);

struct Invocation {
  std::vector<std::string> argv;
  bool spawned = false;  // spawn() rather than run()
};
// Every invocation in call order, also those that failed to start.
std::vector<Invocation> invocations();

// Spawned children that neither ended nor were killed.
std::size_t running_children();
// Pids of the children killed, in kill order.
std::vector<std::uint32_t> killed_pids();

}  // namespace control
}  // namespace macsim::commands

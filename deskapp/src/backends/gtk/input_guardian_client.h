// The application's side of the input guardian (deskapp/tools/
// input_guardian.cpp), a process of its own that attaches floated input
// devices to their masters again when the application ends without doing
// so: it is told each device as it floats and, once its input ends (this
// process closed it, or died), attaches every told device that still
// floats, unless it was released first. It never floats anything itself,
// so it cannot strand a device by outliving the application.
//
// Protocol on the guardian's standard input: "float <slave> <master>" per
// device, "release" to end without touching anything. It writes "ready" on
// its standard output once it holds its X connection.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace deskapp::gtk {

class InputGuardianClient {
 public:
  // Starts the guardian (in a session of its own, so that signals to this
  // process group leave it be) and waits for its "ready"; none when it does
  // not come in time. `floated` (slave to master) is told at once, before
  // the wait: a guardian taking over from one that died knows the devices
  // from its first moment, so this process may die at any point after the
  // spawn without stranding them.
  static std::optional<InputGuardianClient> start(const std::string& path,
                                                  std::chrono::milliseconds ready_within,
                                                  const std::map<int, int>& floated = {});
  InputGuardianClient(InputGuardianClient&& other) noexcept;
  InputGuardianClient& operator=(InputGuardianClient&&) = delete;
  // Without release(): the guardian attaches the told devices and ends.
  ~InputGuardianClient();

  // Tells the guardian a floated device; false when it is gone.
  bool watch(int slave, int master);
  // The devices are attached again: the guardian ends without acting.
  void release();

  pid_t pid() const { return pid_; }
  // Readable (at its end) once the guardian is gone: poll it for POLLIN.
  int gone_fd() const { return input_; }

 private:
  InputGuardianClient(pid_t pid, int input) : pid_(pid), input_(input) {}
  void finish();

  pid_t pid_ = -1;
  int input_ = -1;
};

// Where the guardian is: beside the running executable when it is there,
// else where the build put it.
std::string input_guardian_path();

}  // namespace deskapp::gtk

// Termination signals (SIGTERM, SIGINT, SIGHUP) turned into an orderly quit:
// a session manager, `kill` or Ctrl+C in a terminal should end a lock and
// close the shields the way the tray's Quit does, not leave the process to
// die with the screens covered.
//
// The signal handler only writes the signal's number into a pipe; a thread
// of the watch reads it and calls the callback there, where any work is
// allowed. The first signal disarms the watch (the previous actions come
// back), so a second signal ends a quit that hangs.
#pragma once

#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/util/result.h"

namespace curtain_core::runtime {

class TerminationSignalWatch {
 public:
  // The signals watched, in the order they are installed.
  static const std::vector<int>& watched_signals();

  // Installs the handlers and starts the watch thread. `on_signal` runs at
  // most once, on that thread, with the number of the first signal. One
  // watch at a time per process; a second install while one is armed fails,
  // as does a failing pipe, handler or thread.
  static util::Result<std::unique_ptr<TerminationSignalWatch>, std::string> install(
      std::function<void(int)> on_signal);

  // Puts the previous actions back (unless a signal already did), then stops
  // and joins the watch thread; a callback in progress finishes first.
  ~TerminationSignalWatch();

  TerminationSignalWatch(const TerminationSignalWatch&) = delete;
  TerminationSignalWatch& operator=(const TerminationSignalWatch&) = delete;

 private:
  struct Previous {
    int signal;
    struct sigaction action;
  };
  TerminationSignalWatch(std::function<void(int)> on_signal, std::vector<Previous> previous);
  void watch_loop();
  void restore_previous();

  std::function<void(int)> on_signal_;
  std::mutex restore_mutex_;  // the watch thread and the destructor both restore
  std::vector<Previous> previous_;
  bool restored_ = false;
  std::thread thread_;
};

}  // namespace curtain_core::runtime

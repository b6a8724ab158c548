// A private Xvfb for one test, made the process's DISPLAY while it lives:
// tests that float the server's input devices must not take the keyboard
// and mouse away from the tests that share the suite's server.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

extern char** environ;

namespace deskapp::gui_testing {

class PrivateXServer {
 public:
  PrivateXServer() {
    if (const char* saved = std::getenv("DISPLAY")) saved_display_ = saved;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server writes its display number on descriptor 3.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      posix_spawn_file_actions_adddup2(&actions, null, STDOUT_FILENO);
      posix_spawn_file_actions_adddup2(&actions, null, STDERR_FILENO);
    }
    std::string program = "Xvfb";
    std::string displayfd = "-displayfd", three = "3", screen = "-screen", zero = "0",
                geometry = "640x480x24", nolisten = "-nolisten", tcp = "tcp";
    char* argv[] = {program.data(),  displayfd.data(), three.data(), screen.data(), zero.data(),
                    geometry.data(), nolisten.data(),  tcp.data(),   nullptr};
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (null >= 0) close(null);
    close(fds[1]);
    if (spawned != 0) {
      pid_ = -1;
      close(fds[0]);
      return;
    }
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.empty() || number.back() != '\n') {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fds[0], POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char c;
      if (read(fds[0], &c, 1) != 1) break;
      number.push_back(c);
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') return;
    number.pop_back();
    display_ = ":" + number;
    setenv("DISPLAY", display_->c_str(), 1);
  }

  ~PrivateXServer() {
    if (saved_display_) {
      setenv("DISPLAY", saved_display_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // ":N" once the server runs, else none.
  const std::optional<std::string>& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::optional<std::string> display_;
  std::optional<std::string> saved_display_;
};

}  // namespace deskapp::gui_testing

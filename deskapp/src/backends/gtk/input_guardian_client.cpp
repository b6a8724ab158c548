#include "input_guardian_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

extern char** environ;

namespace deskapp::gtk {
namespace {

constexpr const char* kGuardianName = "deskapp-input-guardian";

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // A guardian that is gone must not raise SIGPIPE in this process.
    const ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads until "ready\n" or the deadline; true when it came.
bool wait_ready(int fd, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  std::string got;
  while (got.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[16];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got == "ready\n";
}

}  // namespace

std::optional<InputGuardianClient> InputGuardianClient::start(
    const std::string& path, std::chrono::milliseconds ready_within,
    const std::map<int, int>& floated) {
  int to_guardian[2];
  int from_guardian[2];
  // Close-on-exec: no other child may hold the guardian's input open, or
  // its end would never come. A socket, so that writes can refuse SIGPIPE.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, to_guardian) != 0) return std::nullopt;
  if (pipe2(from_guardian, O_CLOEXEC) != 0) {
    close(to_guardian[0]);
    close(to_guardian[1]);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_guardian[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_guardian[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string program = path;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(to_guardian[0]);
  close(from_guardian[1]);
  if (spawned != 0) {
    close(to_guardian[1]);
    close(from_guardian[0]);
    return std::nullopt;
  }
  InputGuardianClient client(pid, to_guardian[1]);
  // Written into the socket's buffer before the guardian reads anything:
  // it takes them in even if this process dies before "ready" comes.
  bool told = true;
  for (const auto& [slave, master] : floated) told = told && client.watch(slave, master);
  const bool ready = told && wait_ready(from_guardian[0], ready_within);
  close(from_guardian[0]);
  if (!ready) {
    client.release();  // ends it without acting: nothing floats yet
    return std::nullopt;
  }
  return client;
}

InputGuardianClient::InputGuardianClient(InputGuardianClient&& other) noexcept
    : pid_(other.pid_), input_(other.input_) {
  other.pid_ = -1;
  other.input_ = -1;
}

InputGuardianClient::~InputGuardianClient() {
  finish();
}

bool InputGuardianClient::watch(int slave, int master) {
  if (input_ < 0) return false;
  return write_all(input_, "float " + std::to_string(slave) + " " + std::to_string(master) + "\n");
}

void InputGuardianClient::release() {
  if (input_ >= 0) (void)write_all(input_, "release\n");
  finish();
}

void InputGuardianClient::finish() {
  if (input_ >= 0) close(input_);
  input_ = -1;
  if (pid_ > 0) {
    // It ends as soon as it has read its input's end.
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
}

std::string input_guardian_path() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string dir(self, static_cast<std::size_t>(n));
    dir.erase(dir.rfind('/') + 1);
    const std::string beside = dir + kGuardianName;
    if (access(beside.c_str(), X_OK) == 0) return beside;
  }
#ifdef DESKAPP_INPUT_GUARDIAN
  return DESKAPP_INPUT_GUARDIAN;
#else
  return kGuardianName;
#endif
}

}  // namespace deskapp::gtk

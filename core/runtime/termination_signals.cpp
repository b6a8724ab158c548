#include "core/runtime/termination_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace curtain_core::runtime {
namespace {

// Byte that tells the watch thread to end; signal numbers are never 0.
constexpr unsigned char kStopByte = 0;

// The pipe lives as long as the process: a handler that runs late (on
// another thread, while a watch goes) must never write into a descriptor
// that was closed and handed out again.
std::atomic<int> g_read_fd{-1};
std::atomic<int> g_write_fd{-1};
std::atomic<bool> g_armed{false};

extern "C" void on_termination_signal(int signal_number) {
  const int saved_errno = errno;
  const int fd = g_write_fd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(signal_number);
    // Non-blocking: with the pipe full a signal is already pending.
    (void)!write(fd, &byte, 1);
  }
  errno = saved_errno;
}

std::string errno_text(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

util::Result<void, std::string> open_pipe_once() {
  static std::once_flag once;
  static std::string failure;
  std::call_once(once, [] {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
      failure = errno_text("termination signals: pipe");
      return;
    }
    g_read_fd.store(fds[0]);
    g_write_fd.store(fds[1]);
  });
  if (!failure.empty()) return util::Err{failure};
  return {};
}

// Drops bytes a signal left after the previous watch ended.
void drain(int fd) {
  unsigned char buffer[64];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

const std::vector<int>& TerminationSignalWatch::watched_signals() {
  static const std::vector<int> signals = {SIGTERM, SIGINT, SIGHUP};
  return signals;
}

util::Result<std::unique_ptr<TerminationSignalWatch>, std::string> TerminationSignalWatch::install(
    std::function<void(int)> on_signal) {
  if (auto opened = open_pipe_once(); !opened.ok()) return util::Err{opened.error()};
  if (g_armed.exchange(true)) {
    return util::Err{std::string("termination signals: a watch is already installed")};
  }
  drain(g_read_fd.load());

  std::vector<Previous> previous;
  struct sigaction action {};
  action.sa_handler = &on_termination_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : watched_signals()) {
    Previous old{signal_number, {}};
    if (sigaction(signal_number, &action, &old.action) != 0) {
      std::string failure = errno_text("termination signals: sigaction");
      for (const auto& done : previous) sigaction(done.signal, &done.action, nullptr);
      g_armed.store(false);
      return util::Err{failure};
    }
    previous.push_back(old);
  }

  std::unique_ptr<TerminationSignalWatch> watch(
      new TerminationSignalWatch(std::move(on_signal), std::move(previous)));
  try {
    watch->thread_ = std::thread([raw = watch.get()] { raw->watch_loop(); });
  } catch (const std::system_error& error) {
    watch->restore_previous();
    g_armed.store(false);
    return util::Err{std::string("termination signals: thread: ") + error.what()};
  }
  return watch;
}

TerminationSignalWatch::TerminationSignalWatch(std::function<void(int)> on_signal,
                                               std::vector<Previous> previous)
    : on_signal_(std::move(on_signal)), previous_(std::move(previous)) {}

TerminationSignalWatch::~TerminationSignalWatch() {
  // Signals from here on take their previous action; only then does the
  // thread that would have read them go.
  restore_previous();
  if (thread_.joinable()) {
    const unsigned char stop = kStopByte;
    (void)!write(g_write_fd.load(), &stop, 1);
    thread_.join();
  }
  g_armed.store(false);
}

void TerminationSignalWatch::restore_previous() {
  std::lock_guard<std::mutex> lock(restore_mutex_);
  if (restored_) return;
  for (const auto& old : previous_) sigaction(old.signal, &old.action, nullptr);
  restored_ = true;
}

void TerminationSignalWatch::watch_loop() {
  const int fd = g_read_fd.load();
  for (;;) {
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    unsigned char byte = kStopByte;
    const ssize_t got = read(fd, &byte, 1);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got != 1 || byte == kStopByte) return;
    restore_previous();
    if (on_signal_) on_signal_(byte);
    return;
  }
}

}  // namespace curtain_core::runtime

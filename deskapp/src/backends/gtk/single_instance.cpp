#include "single_instance.h"

#include <errno.h>
#include <glib-unix.h>
#include <glib/gstdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace deskapp::gtk {
namespace {

constexpr std::size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

std::string hex_digest(const std::string& text) {
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, text.c_str(), -1);
  std::string out(digest, 16);
  g_free(digest);
  return out;
}

std::string safe_name(const std::string& identifier) {
  std::string out;
  for (char c : identifier) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '.' || c == '-' || c == '_';
    out.push_back(plain ? c : '_');
  }
  return out.substr(0, 48);
}

sockaddr_un address_of(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// 0: connected (another instance runs); otherwise the errno of the attempt.
int try_connect(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  sockaddr_un address = address_of(path);
  int result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  int error = result == 0 ? 0 : errno;
  close(fd);
  return error;
}

Error failure(const std::string& what) {
  return make_error(ErrorCode::kFailed, "single instance: " + what + ": " + std::strerror(errno));
}

}  // namespace

std::string SingleInstance::socket_path(const std::string& identifier) {
  // The runtime folder ($XDG_RUNTIME_DIR, else the cache folder) is the
  // user's own; HOME is part of the name so that an app started with
  // another home folder (a test's) is an instance of its own.
  const char* home = g_get_home_dir();
  std::string tag = hex_digest(std::string(home != nullptr ? home : "") + "\n" + identifier);
  std::string folder = g_get_user_runtime_dir();
  std::string path = folder + "/deskapp-" + safe_name(identifier) + "-" + tag + ".sock";
  if (path.size() > kMaxSocketPath) path = folder + "/deskapp-" + tag + ".sock";
  if (path.size() > kMaxSocketPath)
    path = std::string(g_get_tmp_dir()) + "/deskapp-" + tag + ".sock";
  return path;
}

Result<std::unique_ptr<SingleInstance>> SingleInstance::claim(const std::string& identifier,
                                                              const std::string& product_name,
                                                              std::function<void()> on_reopen) {
  std::string path = socket_path(identifier);
  gchar* folder = g_path_get_dirname(path.c_str());
  int made = g_mkdir_with_parents(folder, 0700);
  g_free(folder);
  if (made != 0) return failure("cannot create the folder of " + path);

  Error running = make_error(ErrorCode::kAlreadyRunning,
                             (product_name.empty() ? identifier : product_name) +
                                 " is already running; it was asked to show itself");
  // Two tries: a launch racing ours may bind between our connect and bind.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int connected = try_connect(path);
    if (connected == 0) return running;
    // Nobody listens: a socket left by a process that died goes.
    if (connected == ECONNREFUSED) g_unlink(path.c_str());

    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return failure("socket");
    sockaddr_un address = address_of(path);
    mode_t old_mask = umask(0077);  // the socket file is the user's alone
    int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    umask(old_mask);
    if (bound != 0) {
      int error = errno;
      close(fd);
      if (error == EADDRINUSE) continue;
      errno = error;
      return failure("bind " + path);
    }
    if (listen(fd, 8) != 0) {
      int error = errno;
      close(fd);
      g_unlink(path.c_str());
      errno = error;
      return failure("listen");
    }
    return std::unique_ptr<SingleInstance>(new SingleInstance(fd, path, std::move(on_reopen)));
  }
  return running;
}

SingleInstance::SingleInstance(int fd, std::string path, std::function<void()> on_reopen)
    : fd_(fd), path_(std::move(path)), on_reopen_(std::move(on_reopen)) {
  watch_ = g_unix_fd_add(fd_, G_IO_IN, &SingleInstance::on_incoming, this);
}

SingleInstance::~SingleInstance() {
  if (watch_ != 0) g_source_remove(watch_);
  if (fd_ >= 0) close(fd_);
  g_unlink(path_.c_str());
}

gboolean SingleInstance::on_incoming(gint fd, GIOCondition, gpointer self) {
  auto* instance = static_cast<SingleInstance*>(self);
  // A connection is the whole request: a later launch wants the app back.
  for (;;) {
    int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) break;
    close(client);
    if (instance->on_reopen_) instance->on_reopen_();
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace deskapp::gtk

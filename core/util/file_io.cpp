#include "core/util/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace curtain_core::util {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

Result<std::string, IoError> read_file(const std::filesystem::path& path, std::size_t max_bytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return Err{IoError::from_errno(errno, "cannot open " + path.string())};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    return Err{IoError::from_errno(errno, "cannot read " + path.string())};
  }
  if (!S_ISREG(st.st_mode)) {
    return Err{IoError{std::make_error_code(std::errc::invalid_argument),
                       "cannot read " + path.string() + ": not a regular file"}};
  }
  const auto too_large = [&] {
    return Err{IoError{
        std::make_error_code(std::errc::file_too_large),
        "cannot read " + path.string() + ": larger than " + std::to_string(max_bytes) + " bytes"}};
  };
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return too_large();

  std::string data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Err{IoError::from_errno(errno, "cannot read " + path.string())};
    }
    if (n == 0) break;
    // The file may have grown since fstat.
    if (static_cast<std::size_t>(n) > max_bytes - data.size()) return too_large();
    data.append(buf, static_cast<std::size_t>(n));
  }
  return data;
}

Result<void, IoError> rename_file_no_replace(const std::filesystem::path& from,
                                             const std::filesystem::path& to) {
  const auto failed = [&](int err) {
    return Err{IoError::from_errno(err, "cannot rename " + from.string() + " to " + to.string())};
  };
#if defined(__linux__)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return failed(errno);
    // The file system cannot refuse to replace: a hard link can, for files.
#elif defined(__APPLE__)
  if (::renamex_np(from.c_str(), to.c_str(), RENAME_EXCL) == 0) return {};
  if (errno != ENOTSUP) return failed(errno);
#endif
  if (::link(from.c_str(), to.c_str()) != 0) return failed(errno);
  if (::unlink(from.c_str()) != 0) {
    const int err = errno;
    ::unlink(to.c_str());
    return failed(err);
  }
  return {};
}

}  // namespace curtain_core::util

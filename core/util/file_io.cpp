#include "core/util/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace curtain_core::util {

Result<std::string, IoError> read_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Err{IoError::from_errno(errno, "cannot open " + path.string())};
  std::string data;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return Err{IoError::from_errno(e, "cannot read " + path.string())};
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

Result<void, IoError> rename_file(const std::filesystem::path& from,
                                  const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    return Err{IoError::from_errno(errno, "cannot rename " + from.string() + " to " + to.string())};
  }
  return {};
}

}  // namespace curtain_core::util

#include "core/models/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

#include "core/util/env.h"
#include "core/util/random.h"

namespace curtain_core::private_file {

using util::Err;
using util::IoError;

util::Result<void, IoError> check_private_folder(const std::filesystem::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    return Err{IoError::from_errno(errno, "cannot use folder " + folder.string())};
  }
  if (!S_ISDIR(st.st_mode)) {
    return Err{IoError::from_errno(ENOTDIR, "cannot use folder " + folder.string())};
  }
  if (st.st_uid != util::env().effective_uid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return Err{IoError{std::make_error_code(std::errc::permission_denied),
                       "refusing to keep private files in " + folder.string() +
                           ": the folder is not private to this user"}};
  }
  return {};
}

namespace {

util::Result<void, IoError> write_all(int fd, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Err{IoError::from_errno(errno, "cannot write " + what)};
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

namespace {

constexpr std::size_t kTempRandomLength = 16;
constexpr std::string_view kTempSuffix = ".tmp";

bool is_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

util::WallTime modified_at(const struct stat& st) {
  using namespace std::chrono;
#if defined(__APPLE__)
  const timespec& t = st.st_mtimespec;
#else
  const timespec& t = st.st_mtim;
#endif
  return util::WallTime(
      duration_cast<system_clock::duration>(seconds(t.tv_sec) + nanoseconds(t.tv_nsec)));
}

}  // namespace

bool is_temp_file_name(std::string_view name) {
  if (name.size() != 1 + kTempRandomLength + kTempSuffix.size()) return false;
  if (name.front() != '.' || !name.ends_with(kTempSuffix)) return false;
  for (char c : name.substr(1, kTempRandomLength)) {
    if (!is_alphanumeric(c)) return false;
  }
  return true;
}

std::size_t remove_leftover_temp_files(const std::filesystem::path& folder,
                                       util::WallTime older_than) {
  if (!check_private_folder(folder)) return 0;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_temp_file_name(entry->d_name)) continue;
    struct stat st {};
    // lstat: a link of that name is not ours to follow.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != util::env().effective_uid()) continue;
    if (modified_at(st) >= older_than) continue;
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

util::Result<void, IoError> write(const std::filesystem::path& target, std::string_view bytes) {
  const auto folder = target.parent_path();
  if (folder.empty() || !target.has_filename()) {
    return Err{IoError{std::make_error_code(std::errc::invalid_argument),
                       "cannot write " + target.string() + ": the path has no containing folder"}};
  }
  if (auto ok = check_private_folder(folder); !ok) return ok;

  std::string temp_leaf = ".";
  temp_leaf.append(util::random_from_alphabet(util::kAlphanumeric, kTempRandomLength))
      .append(kTempSuffix);
  const auto temp = folder / temp_leaf;
  const std::string temp_name = temp.string();
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Err{IoError::from_errno(errno, "cannot create " + temp_name)};

  auto fail = [&](IoError e) -> util::Result<void, IoError> {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return Err{std::move(e)};
  };

  // The mode asked of open() is reduced by the umask; set it exactly.
  if (::fchmod(fd, 0600) != 0)
    return fail(IoError::from_errno(errno, "cannot protect " + temp_name));
  if (auto w = write_all(fd, bytes, temp_name); !w) return fail(std::move(w).error());
  if (::fdatasync(fd) != 0) return fail(IoError::from_errno(errno, "cannot sync " + temp_name));
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(IoError::from_errno(errno, "cannot close " + temp_name));
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    return fail(IoError::from_errno(errno, "cannot replace " + target.string()));
  }
  return {};
}

}  // namespace curtain_core::private_file

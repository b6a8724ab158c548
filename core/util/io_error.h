// The error of a file or folder operation: the system's error code plus a
// message that names the operation and the path.
#pragma once

#include <cerrno>
#include <string>
#include <system_error>

namespace curtain_core::util {

struct IoError {
  std::error_code code;
  std::string message;  // for example "cannot open /a/b: Permission denied"

  static IoError from_errno(int err, const std::string& what) {
    std::error_code code(err, std::generic_category());
    return IoError{code, what + ": " + code.message()};
  }
  static IoError from_code(std::error_code code, const std::string& what) {
    return IoError{code, what + ": " + code.message()};
  }
  bool not_found() const { return code == std::errc::no_such_file_or_directory; }
  bool too_large() const { return code == std::errc::file_too_large; }
};

}  // namespace curtain_core::util

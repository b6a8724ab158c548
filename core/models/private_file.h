// The owner-only atomic file writer for the files of the data folder: the
// bytes go to a fresh temporary file (mode 0600) that is synced and then
// renamed onto the target, so the target always holds either its old or
// its complete new contents.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/util/io_error.h"
#include "core/util/result.h"

namespace curtain_core::private_file {

// Writes `bytes` to `target`. Fails without writing when the target has no
// containing folder (invalid argument) or when that folder is not private
// to this user (see check_private_folder).
util::Result<void, util::IoError> write(const std::filesystem::path& target,
                                        std::string_view bytes);

// Succeeds when the folder exists, is owned by the current user and cannot
// be written by group or others: only then can nobody else replace what
// we keep there.
util::Result<void, util::IoError> check_private_folder(const std::filesystem::path& folder);

}  // namespace curtain_core::private_file

// The owner-only atomic file writer for the files of the data folder: the
// bytes go to a fresh temporary file (mode 0600) that is synced and then
// renamed onto the target, so the target always holds either its old or
// its complete new contents.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "core/util/clock.h"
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

// True for the writer's temporary names: "." + 16 letters or digits + ".tmp".
bool is_temp_file_name(std::string_view name);

// Removes the writer's temporary files that an interrupted save left in
// `folder`: names of the writer's pattern, regular files owned by this
// user, last changed before `older_than` (so a save still running in this
// process is left alone). Does nothing in a folder that is not private.
// Returns how many were removed.
std::size_t remove_leftover_temp_files(const std::filesystem::path& folder,
                                       util::WallTime older_than);

}  // namespace curtain_core::private_file

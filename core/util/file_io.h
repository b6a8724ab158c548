// Small file helpers that report errors as values.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>

#include "core/util/io_error.h"
#include "core/util/result.h"

namespace curtain_core::util {

// The whole contents of a regular file of at most `max_bytes`. The file is
// opened without blocking, so a FIFO or a device is refused instead of
// waited on: anything but a regular file fails (errc::invalid_argument), and
// a larger file fails with errc::file_too_large before it is read.
Result<std::string, IoError> read_file(
    const std::filesystem::path& path,
    std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

// Renames in one step, but fails with errc::file_exists instead of
// replacing an existing target.
Result<void, IoError> rename_file_no_replace(const std::filesystem::path& from,
                                             const std::filesystem::path& to);

}  // namespace curtain_core::util

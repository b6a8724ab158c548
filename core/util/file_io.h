// Small file helpers that report errors as values.
#pragma once

#include <filesystem>
#include <string>

#include "core/util/io_error.h"
#include "core/util/result.h"

namespace curtain_core::util {

// The whole contents of a regular file.
Result<std::string, IoError> read_file(const std::filesystem::path& path);

// Renames in one step, replacing an existing target.
Result<void, IoError> rename_file(const std::filesystem::path& from,
                                  const std::filesystem::path& to);

}  // namespace curtain_core::util

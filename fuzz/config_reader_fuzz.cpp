// The config file reader on arbitrary bytes: it must refuse or read, never
// crash, and what it reads must write and read back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/models/disk.h"
#include "core/util/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace json = curtain_core::util::json;
  using curtain_core::models::PersistedDiskData;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = json::read_text<PersistedDiskData>(text);
  if (!read) return 0;
  const std::string written = json::to_text(read.value(), json::Style::kIndented);
  auto again = json::read_text<PersistedDiskData>(written);
  if (!again || !(again.value() == read.value())) std::abort();
  return 0;
}

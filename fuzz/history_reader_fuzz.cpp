// The away-history reader on arbitrary bytes: refuse or read, never crash;
// what it reads writes and reads back to the same sessions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/models/session.h"
#include "core/util/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace json = curtain_core::util::json;
  using Sessions = std::vector<curtain_core::models::AwaySessionSummary>;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = json::read_text<Sessions>(text);
  if (!read) return 0;
  auto again = json::read_text<Sessions>(json::to_text(read.value()));
  if (!again || !(again.value() == read.value())) std::abort();
  return 0;
}

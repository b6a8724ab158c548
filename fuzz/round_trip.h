// What the file-reader fuzzers check: the reader refuses or reads, never
// crashes, and what it reads writes and reads back to the same record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/util/json.h"

namespace hush_fuzz {

template <class Record>
int read_and_round_trip(const std::uint8_t* data, std::size_t size,
                        curtain_core::util::json::Style style) {
  namespace json = curtain_core::util::json;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = json::read_text<Record>(text);
  if (!read) return 0;
  const std::string written = json::to_text(read.value(), style);
  auto again = json::read_text<Record>(written);
  if (!again || !(again.value() == read.value())) std::abort();
  return 0;
}

}  // namespace hush_fuzz

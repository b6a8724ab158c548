// The away-history reader on arbitrary bytes.
#include <vector>

#include "core/models/session.h"
#include "fuzz/round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return hush_fuzz::read_and_round_trip<std::vector<curtain_core::models::AwaySessionSummary>>(
      data, size, curtain_core::util::json::Style::kCompact);
}

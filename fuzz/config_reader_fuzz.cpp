// The config file reader on arbitrary bytes.
#include "core/models/disk.h"
#include "fuzz/round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return hush_fuzz::read_and_round_trip<curtain_core::models::PersistedDiskData>(
      data, size, curtain_core::util::json::Style::kIndented);
}

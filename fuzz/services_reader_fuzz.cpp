// The edition's services file reader on arbitrary bytes.
#include "fuzz/round_trip.h"
#include "src/services/persisted_services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return hush_fuzz::read_and_round_trip<hushcurtain_apex_lib::apex_services::PersistedApexServices>(
      data, size, curtain_core::util::json::Style::kIndented);
}

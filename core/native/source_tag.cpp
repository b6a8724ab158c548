#include <chrono>
#include <cstdint>
#include <random>

#include "core/native/input_tap.h"

namespace {

std::uint32_t draw_source_tag() {
  std::uint32_t tag = 0;
  try {
    std::random_device device;
    while (tag == 0) tag = device();
  } catch (...) {
    // No system random source: mix the clock with an address. Weaker, but the
    // tag only has to be unknown to other processes, not secret.
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::seed_seq seed{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32),
                       static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&tag))};
    std::mt19937 mix(seed);
    while (tag == 0) tag = mix();
  }
  return tag;
}

}  // namespace

extern "C" uint32_t hush_macos_own_source_tag(void) {
  // Drawn once per run; 0 is excluded since untagged events carry 0.
  static const std::uint32_t tag = draw_source_tag();
  return tag;
}

// The tap's filter state: agent whitelist, strict flag, locked rectangles and
// the verdict cache of posting processes, all behind one mutex. The tap
// callback holds that mutex only for a cache lookup with its classification,
// or for the rectangle test; never while calling back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace curtain_native::tap_filter {

enum Verdict : std::int32_t {
  kEmpty = 0,
  kAgent = 1,     // passes
  kPhysical = 2,  // an input-device utility: handled like hardware input
  kBlocked = 3,   // dropped
};

inline constexpr std::size_t kNameCapacity = 64;  // 63 characters and a zero
inline constexpr std::size_t kCacheSlots = 32;
inline constexpr std::size_t kMaxLockedRects = 16;
inline constexpr std::size_t kWhitelistCapacity = 2048;
inline constexpr const char* kDefaultWhitelist =
    "antigravity,agy,claude,cursor,codex,windsurf,peekaboo,cliclick,osascript,shortcuts,"
    "automator,python,python3,node,bun,deno,playwright";

// The verdict on a posting process: from the cache, or classified and stored
// on a miss. Copies the process name (at most 63 characters) into name.
Verdict verdict_for(std::int32_t pid, char (&name)[kNameCapacity]);

struct LockView {
  bool partial = false;        // only some displays are locked
  bool inside_locked = false;  // the point lies in a locked rectangle
};
LockView lock_view_at(double x, double y);

// Back to the start values (default whitelist, strict, no rectangles, empty
// cache, counter 0).
void reset();

}  // namespace curtain_native::tap_filter

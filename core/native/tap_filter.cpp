#include "core/native/tap_filter.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/native/input_tap.h"
#include "macsim/geometry.h"
#include "macsim/processes.h"

namespace curtain_native::tap_filter {
namespace {

constexpr std::size_t kPathCapacity = 4096;
constexpr std::size_t kClassifyNameLength = 127;
constexpr std::size_t kEntryLength = 63;

// Names of input-device utilities: their synthetic input is the user's own
// hardware input, re-posted.
constexpr const char* kInputDeviceWords[] = {
    "karabiner",  "logioptions",    "logi",         "linearmouse", "mos", "bettertouchtool", "btt",
    "steermouse", "scrollreverser", "usboverdrive", "wacom",       "hid", "windowserver",
};

struct PidSlot {
  std::int32_t pid = 0;
  std::int32_t verdict = kEmpty;
  char name[kNameCapacity] = {};
};

struct FilterState {
  std::uint8_t strict = 1;
  char whitelist_csv[kWhitelistCapacity] = {};
  std::uint8_t partial = 0;
  std::uint64_t rect_count = 0;
  HushRect rects[kMaxLockedRects] = {};
  PidSlot cache[kCacheSlots] = {};
  std::uint32_t cache_idx = 0;
};

std::mutex g_wl_mutex;
FilterState g_filter;

char lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

void copy_truncated(char* out, std::size_t capacity, const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0' && n + 1 < capacity) {
    out[n] = text[n];
    ++n;
  }
  out[n] = '\0';
}

// Does any whitelist entry occur in name? Entries: leading blanks skipped,
// letters lowered, cut at the first blank or after 63 characters.
bool whitelisted_locked(const char* name) {
  char csv[kWhitelistCapacity];
  std::memcpy(csv, g_filter.whitelist_csv, sizeof(csv));
  csv[sizeof(csv) - 1] = '\0';
  const char* p = csv;
  while (true) {
    const char* end = std::strchr(p, ',');
    const std::size_t len = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
    std::size_t i = 0;
    while (i < len && is_blank(p[i])) ++i;
    char entry[kEntryLength + 1];
    std::size_t n = 0;
    while (i < len && n < kEntryLength && !is_blank(p[i])) entry[n++] = lower_ascii(p[i++]);
    entry[n] = '\0';
    if (n > 0 && std::strstr(name, entry) != nullptr) return true;
    if (!end) return false;
    p = end + 1;
  }
}

// Classifies a posting process by the name of its executable.
Verdict classify_locked(std::int32_t pid, char (&name)[kClassifyNameLength + 1]) {
  char path[kPathCapacity];
  const int length = macsim::processes::path_of_pid(pid, path, sizeof(path));
  const char* base = "unknown";
  if (length > 0) {
    path[std::min<std::size_t>(static_cast<std::size_t>(length), sizeof(path) - 1)] = '\0';
    const char* slash = std::strrchr(path, '/');
    base = slash ? slash + 1 : path;
  }
  std::size_t n = 0;
  for (; base[n] != '\0' && n < kClassifyNameLength; ++n) name[n] = lower_ascii(base[n]);
  name[n] = '\0';

  // Before the whitelist: a whitelisted name with one of these words is still
  // a device utility.
  for (const char* word : kInputDeviceWords) {
    if (std::strstr(name, word) != nullptr) return kPhysical;
  }
  if (g_filter.strict != 1) return kAgent;
  return whitelisted_locked(name) ? kAgent : kBlocked;
}

}  // namespace

Verdict verdict_for(std::int32_t pid, char (&name)[kNameCapacity]) {
  std::lock_guard<std::mutex> lock(g_wl_mutex);
  for (const PidSlot& slot : g_filter.cache) {
    if (slot.pid == pid && slot.verdict != kEmpty) {
      copy_truncated(name, kNameCapacity, slot.name);
      return static_cast<Verdict>(slot.verdict);
    }
  }
  char full_name[kClassifyNameLength + 1];
  const Verdict verdict = classify_locked(pid, full_name);
  PidSlot& slot = g_filter.cache[g_filter.cache_idx % kCacheSlots];
  slot.pid = pid;
  slot.verdict = verdict;
  copy_truncated(slot.name, kNameCapacity, full_name);
  ++g_filter.cache_idx;  // unsigned: wraps around
  copy_truncated(name, kNameCapacity, slot.name);
  return verdict;
}

LockView lock_view_at(double x, double y) {
  std::lock_guard<std::mutex> lock(g_wl_mutex);
  LockView view;
  view.partial = g_filter.partial == 1;
  if (!view.partial) return view;
  const macsim::Point point{x, y};
  for (std::uint64_t i = 0; i < g_filter.rect_count; ++i) {
    const HushRect& r = g_filter.rects[i];
    if (macsim::rect_contains_point({r.x, r.y, r.width, r.height}, point)) {
      view.inside_locked = true;
      break;
    }
  }
  return view;
}

void reset() {
  std::lock_guard<std::mutex> lock(g_wl_mutex);
  g_filter = FilterState{};
  copy_truncated(g_filter.whitelist_csv, kWhitelistCapacity, kDefaultWhitelist);
}

namespace {
// The filter starts with the default whitelist.
const bool g_initialised = [] {
  reset();
  return true;
}();
}  // namespace

}  // namespace curtain_native::tap_filter

using curtain_native::tap_filter::g_filter;
using curtain_native::tap_filter::g_wl_mutex;

extern "C" void hush_macos_set_locked_rects(uint8_t partial, const HushRect* rects,
                                            uint64_t count) {
  namespace tf = curtain_native::tap_filter;
  const std::uint64_t kept = rects ? std::min<std::uint64_t>(count, tf::kMaxLockedRects) : 0;
  std::lock_guard<std::mutex> lock(g_wl_mutex);
  g_filter.partial = partial != 0 ? 1 : 0;
  g_filter.rect_count = kept;
  std::copy_n(rects, kept, g_filter.rects);
}

extern "C" void hush_macos_set_agent_whitelist(uint8_t strict, const char* csv) {
  namespace tf = curtain_native::tap_filter;
  std::lock_guard<std::mutex> lock(g_wl_mutex);
  // Any non-zero flag is strict: a stray value must not open the filter.
  g_filter.strict = strict != 0 ? 1 : 0;
  if (csv != nullptr) tf::copy_truncated(g_filter.whitelist_csv, tf::kWhitelistCapacity, csv);
  for (auto& slot : g_filter.cache) slot = tf::PidSlot{};
}

#include "macsim/os_version.h"

#include <atomic>

#include "internal.h"

namespace macsim::os_version {
namespace {
constexpr int kStartMajor = 14;
std::atomic<int> g_major{kStartMajor};
}  // namespace

int major() {
  return g_major.load();
}

bool at_least(int major_version) {
  return g_major.load() >= major_version;
}

namespace control {
void set_major(int major_version) {
  g_major.store(major_version);
}
}  // namespace control
}  // namespace macsim::os_version

namespace macsim::detail {
void reset_os_version() {
  os_version::g_major.store(os_version::kStartMajor);
}
}  // namespace macsim::detail

// Power management: idle-sleep assertions, and the power sources with their
// descriptions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "macsim/values.h"

namespace macsim::power {

// System face.

inline constexpr std::int32_t kReturnSuccess = 0;
inline constexpr std::int32_t kReturnError = -536870212;  // the kernel's generic error

// Creates an assertion of the given type; answers kReturnSuccess and writes its
// id (never 0), or an error code leaving id untouched.
std::int32_t create_assertion_with_name(const std::string& type, std::uint32_t level,
                                        const std::string& name, std::uint32_t* id);
std::int32_t release_assertion(std::uint32_t id);

// The power-source information and its list; none stands for a copy that the
// system could not make. Source references index into the description list.
struct SourcesInfo {
  std::vector<std::optional<Dictionary>> descriptions;
};
std::optional<SourcesInfo> copy_power_sources_info();
std::optional<std::vector<std::size_t>> copy_power_sources_list(const SourcesInfo& info);
// The description of one source; none when the source has none.
const Dictionary* get_power_source_description(const SourcesInfo& info, std::size_t source);

namespace control {

// Creation of this assertion type fails from now on.
void fail_assertion_type(const std::string& type);

struct Assertion {
  std::uint32_t id = 0;
  std::string type;
  std::uint32_t level = 0;
  std::string name;
};
// Assertions held now, in creation order.
std::vector<Assertion> held_assertions();
std::uint64_t assertions_created();

// None: there is no power-source information at all. list_missing: the
// information exists but its list cannot be copied.
void set_power_sources(std::optional<std::vector<std::optional<Dictionary>>> descriptions,
                       bool list_missing = false);

}  // namespace control
}  // namespace macsim::power

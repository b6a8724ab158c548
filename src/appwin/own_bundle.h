// The reverse-domain prefix shared by the product's applications: their
// windows and processes never appear among other applications'.
#pragma once

namespace hushcurtain_apex_lib::apex_platform {

inline constexpr const char* kOwnBundlePrefix = "com.hushcurtain.";

}  // namespace hushcurtain_apex_lib::apex_platform

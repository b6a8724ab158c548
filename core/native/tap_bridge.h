// C++ helpers for the callers of the input tap: the DOM key-code names of
// macOS virtual key codes, and the whitelist push from a list of names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace curtain_native {

// The DOM `code` name of a macOS virtual key code of the ANSI layout, so that
// keys from the tap and keys forwarded by a web view have the same names.
// Unknown codes: "KeyCode" followed by the code in decimal.
std::string macos_key_code_to_dom(std::int32_t code);

// Joins the names with "," (no blanks) and pushes them with the strict flag.
// A name with a zero character would cut the list short: then nothing is
// pushed, the tap keeps its list and flag, and the answer is false.
bool push_agent_whitelist(bool strict, const std::vector<std::string>& names);

}  // namespace curtain_native

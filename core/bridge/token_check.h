// The per-run token every bridge request must carry in X-Curtain-Token.
#pragma once

#include <optional>
#include <string_view>

namespace curtain_core::bridge {

inline constexpr std::string_view kTokenHeader = "X-Curtain-Token";

// True when a token was presented and it equals `token` in length and in
// every byte, letter case included. The bytes are compared in constant
// time, so the time taken tells nothing about how much of a guess was right.
bool token_matches(std::optional<std::string_view> presented, std::string_view token);

}  // namespace curtain_core::bridge

// The discovery record that tells agents where the bridge listens and which
// token to send, written to two files of the data folder: the build's own
// bridge file name and "active-bridge.json" (whichever bridge started last).
// Both are owner-only (0600) and hold the same bytes; they are never removed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/util/json.h"

namespace curtain_core::bridge {

inline constexpr const char* kActiveBridgeFileName = "active-bridge.json";

struct BridgeDiscoveryFile {
  std::uint16_t port = 0;
  std::string token;
  std::uint32_t pid = 0;
  std::string app_id;
};

void write_json(util::json::Stream& out, const BridgeDiscoveryFile& file);

// Indented by two spaces, keys port, token, pid, appId, no final line break.
std::string discovery_text(const BridgeDiscoveryFile& file);

// Writes the record to `bridge_file_name` and then to "active-bridge.json"
// in the data folder, each through the private writer. A file that cannot
// be written is left out; the other one is still written.
void write_discovery_files(const BridgeDiscoveryFile& file, std::string_view bridge_file_name);

}  // namespace curtain_core::bridge

#include "core/bridge/discovery_file.h"

#include <exception>

#include "core/models/disk.h"
#include "core/models/private_file.h"

namespace curtain_core::bridge {

namespace json = util::json;

void write_json(json::Stream& out, const BridgeDiscoveryFile& file) {
  json::ObjectStream(out)
      .field("port", file.port)
      .field("token", file.token)
      .field("pid", file.pid)
      .field("appId", file.app_id);
}

std::string discovery_text(const BridgeDiscoveryFile& file) {
  return json::to_text(file, json::Style::kIndented);
}

void write_discovery_files(const BridgeDiscoveryFile& file, std::string_view bridge_file_name) {
  std::string text;
  try {
    text = discovery_text(file);
  } catch (const std::exception&) {
    return;  // no record, no files; the bridge serves all the same
  }
  // The data folder is resolved for each file: resolving creates it
  // owner-only when it has gone missing.
  (void)private_file::write(models::curtain_data_dir() / bridge_file_name, text);
  (void)private_file::write(models::curtain_data_dir() / kActiveBridgeFileName, text);
}

}  // namespace curtain_core::bridge

// The embedded asset table: the files of the web build, stored
// Brotli-compressed in the executable and served decompressed under the
// app's origin. The table is generated at build time by deskapp_embed_assets
// (cmake/DeskappAssets.cmake).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "deskapp/result.h"

namespace deskapp {

struct EmbeddedAsset {
  std::string_view key;                // "/" + the file's path in the folder: "/assets/index.js"
  const std::uint8_t* data = nullptr;  // Brotli stream
  std::size_t size = 0;                // bytes stored
  std::size_t original_size = 0;       // bytes served
  std::string_view mime;               // "text/html; charset=utf-8"
};

struct ServedAsset {
  std::vector<std::uint8_t> bytes;
  std::string mime;
  std::optional<std::string> csp;  // Content-Security-Policy of a page, when configured
};

// Decompresses one Brotli stream that must yield exactly `expected_size`
// bytes.
Result<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stored,
                                                    std::size_t expected_size);

// A view on an asset array with static storage (the generated one).
class AssetTable {
 public:
  AssetTable() = default;
  explicit AssetTable(std::span<const EmbeddedAsset> assets) : assets_(assets) {}

  std::span<const EmbeddedAsset> entries() const { return assets_; }
  const EmbeddedAsset* find(std::string_view key) const;

  // The asset for a request path: the query and fragment are dropped, "/"
  // (or nothing) means "/index.html", a missing leading "/" is added.
  Result<ServedAsset> serve(std::string_view path) const;

  // Why the table cannot be served (an empty, relative or repeated key), or none.
  std::optional<std::string> problem() const;

 private:
  std::span<const EmbeddedAsset> assets_;
};

// The key a request path maps to ("index.html?view=tray" -> "/index.html").
std::string asset_key_for_path(std::string_view path);

}  // namespace deskapp

#include "deskapp/assets.h"

#include <set>

#include <brotli/decode.h>

namespace deskapp {
namespace {

// A table entry larger than this is taken for damage, not allocated.
constexpr std::size_t kLargestAsset = std::size_t{1} << 30;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_value(text[i + 1]);
      int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

Result<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stored,
                                                    std::size_t expected_size) {
  if (expected_size > kLargestAsset) {
    return make_error(ErrorCode::kFailed,
                      "the recorded size " + std::to_string(expected_size) + " is too large");
  }
  std::vector<std::uint8_t> out(expected_size == 0 ? 1 : expected_size);
  std::size_t decoded = expected_size;
  BrotliDecoderResult result =
      BrotliDecoderDecompress(stored.size(), stored.data(), &decoded, out.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS) {
    return make_error(ErrorCode::kFailed, "the Brotli stream is damaged or longer than recorded");
  }
  if (decoded != expected_size) {
    return make_error(ErrorCode::kFailed, "the Brotli stream holds " + std::to_string(decoded) +
                                              " bytes, not the " + std::to_string(expected_size) +
                                              " recorded");
  }
  out.resize(decoded);
  return out;
}

std::string asset_key_for_path(std::string_view path) {
  std::size_t end = path.find_first_of("?#");
  std::string key = percent_decoded(path.substr(0, end));
  if (key.empty() || key.front() != '/') key.insert(key.begin(), '/');
  if (key == "/") key = "/index.html";
  return key;
}

const EmbeddedAsset* AssetTable::find(std::string_view key) const {
  for (const auto& asset : assets_) {
    if (asset.key == key) return &asset;
  }
  return nullptr;
}

Result<ServedAsset> AssetTable::serve(std::string_view path) const {
  std::string key = asset_key_for_path(path);
  const EmbeddedAsset* asset = find(key);
  if (asset == nullptr) return make_error(ErrorCode::kNotFound, "no asset \"" + key + "\"");
  auto bytes = brotli_decompress({asset->data, asset->size}, asset->original_size);
  if (!bytes.ok()) {
    return make_error(ErrorCode::kFailed,
                      "the asset \"" + key + "\" is damaged: " + bytes.error().message);
  }
  return ServedAsset{std::move(bytes).value(), std::string(asset->mime), std::nullopt};
}

std::optional<std::string> AssetTable::problem() const {
  std::set<std::string_view> keys;
  for (const auto& asset : assets_) {
    if (asset.key.empty() || asset.key.front() != '/') {
      return "the asset key \"" + std::string(asset.key) + "\" does not start with \"/\"";
    }
    if (!keys.insert(asset.key).second)
      return "the asset key \"" + std::string(asset.key) + "\" is used twice";
    if (asset.data == nullptr && asset.size != 0) {
      return "the asset \"" + std::string(asset.key) + "\" has no bytes";
    }
  }
  return std::nullopt;
}

}  // namespace deskapp

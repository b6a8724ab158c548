// deskapp_asset_tool <folder> <out.cpp> <out.h> <namespace::function>
//
// Reads every regular file under <folder>, compresses it with Brotli and
// writes a C++ source with the asset table (key "/" + the file's path in the
// folder, compressed bytes, served size, mime type) and a header that
// declares the function returning it. Keys come out sorted, so the output
// depends only on the files.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Asset {
  std::string key;
  std::string mime;
  std::size_t original_size = 0;
  std::vector<std::uint8_t> compressed;
};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return text;
}

std::string mime_for(const fs::path& path) {
  struct Entry {
    std::string_view extension;
    std::string_view mime;
  };
  static constexpr Entry kTable[] = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".avif", "image/avif"},
      {".ico", "image/vnd.microsoft.icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wasm", "application/wasm"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
      {".mp4", "video/mp4"},
      {".webm", "video/webm"},
  };
  std::string extension = lower(path.extension().string());
  for (const auto& entry : kTable) {
    if (entry.extension == extension) return std::string(entry.mime);
  }
  return "application/octet-stream";
}

BrotliEncoderMode mode_for(std::string_view mime) {
  if (mime.rfind("font/", 0) == 0) return BROTLI_MODE_FONT;
  if (mime.rfind("text/", 0) == 0 || mime == "application/json" || mime == "image/svg+xml")
    return BROTLI_MODE_TEXT;
  return BROTLI_MODE_GENERIC;
}

std::optional<std::vector<std::uint8_t>> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<std::vector<std::uint8_t>> compress(const std::vector<std::uint8_t>& input,
                                                  BrotliEncoderMode mode) {
  std::size_t size = std::max<std::size_t>(BrotliEncoderMaxCompressedSize(input.size()), 64);
  std::vector<std::uint8_t> out(size);
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, mode, input.size(),
                             input.data(), &size, out.data())) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

// A C++ string literal that holds exactly `text` (octal escapes are bounded
// to three digits, so they never swallow a following character).
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out.push_back(static_cast<char>(c));
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    }
  }
  return out + "\"";
}

bool valid_identifier(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// "a::b::fn" -> {"a", "b"}, "fn".
std::optional<std::pair<std::vector<std::string>, std::string>> split_name(
    std::string_view qualified) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = qualified.find("::", start);
    parts.emplace_back(qualified.substr(
        start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (!valid_identifier(parts.back())) return std::nullopt;
    if (at == std::string_view::npos) break;
    start = at + 2;
  }
  std::string function = parts.back();
  parts.pop_back();
  return std::make_pair(parts, function);
}

std::string open_namespaces(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) out += "namespace " + name + " {\n";
  return out;
}

std::string close_namespaces(const std::vector<std::string>& names) {
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) out += "}  // namespace " + *it + "\n";
  return out;
}

bool write_file(const fs::path& path, const std::string& text) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  fs::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    if (!out.flush()) return false;
  }
  fs::rename(temporary, path, error);
  return !error;
}

std::string source_text(const std::vector<Asset>& assets,
                        const std::vector<std::string>& namespaces, const std::string& function,
                        const fs::path& folder) {
  std::ostringstream out;
  out << "// Generated by deskapp_asset_tool from " << folder.filename().string()
      << "; do not edit.\n"
      << "#include <cstdint>\n\n#include \"deskapp/assets.h\"\n\nnamespace {\n\n";
  for (std::size_t i = 0; i < assets.size(); ++i) {
    out << "alignas(16) const std::uint8_t kAsset" << i << "[] = {";
    const auto& bytes = assets[i].compressed;
    for (std::size_t j = 0; j < bytes.size(); ++j) {
      if (j % 16 == 0) out << "\n   ";
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, " 0x%02x,", bytes[j]);
      out << buffer;
    }
    out << "\n};\n\n";
  }
  if (!assets.empty()) {
    out << "const deskapp::EmbeddedAsset kAssets[] = {\n";
    for (std::size_t i = 0; i < assets.size(); ++i) {
      out << "    {" << literal(assets[i].key) << ", kAsset" << i << ", sizeof(kAsset" << i << "), "
          << assets[i].original_size << "u, " << literal(assets[i].mime) << "},\n";
    }
    out << "};\n\n";
  }
  out << "}  // namespace\n\n"
      << open_namespaces(namespaces) << "\ndeskapp::AssetTable " << function << "() {\n"
      << (assets.empty() ? "  return deskapp::AssetTable();\n"
                         : "  return deskapp::AssetTable(kAssets);\n")
      << "}\n\n"
      << close_namespaces(namespaces);
  return out.str();
}

std::string header_text(const std::vector<std::string>& namespaces, const std::string& function) {
  return "// Generated by deskapp_asset_tool; do not edit.\n#pragma once\n\n#include "
         "\"deskapp/assets.h\"\n\n" +
         open_namespaces(namespaces) + "\n// The embedded asset table.\ndeskapp::AssetTable " +
         function + "();\n\n" + close_namespaces(namespaces);
}

int fail(const std::string& message) {
  std::cerr << "deskapp_asset_tool: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5)
    return fail("usage: deskapp_asset_tool <folder> <out.cpp> <out.h> <namespace::function>");
  fs::path folder = argv[1];
  std::error_code error;
  if (!fs::is_directory(folder, error)) return fail(folder.string() + " is not a folder");
  auto name = split_name(argv[4]);
  if (!name) return fail(std::string("invalid function name \"") + argv[4] + "\"");

  std::vector<fs::path> files;
  fs::recursive_directory_iterator walk(folder, error);
  if (error) return fail("cannot read " + folder.string() + ": " + error.message());
  for (auto it = fs::begin(walk); it != fs::end(walk); it.increment(error)) {
    if (error) return fail("cannot read " + folder.string() + ": " + error.message());
    if (it->is_regular_file(error)) files.push_back(it->path());
  }

  std::vector<Asset> assets;
  for (const auto& path : files) {
    Asset asset;
    asset.key = "/" + fs::relative(path, folder).generic_string();
    asset.mime = mime_for(path);
    auto bytes = read_file(path);
    if (!bytes) return fail("cannot read " + path.string());
    asset.original_size = bytes->size();
    auto compressed = compress(*bytes, mode_for(asset.mime));
    if (!compressed) return fail("cannot compress " + path.string());
    asset.compressed = std::move(*compressed);
    assets.push_back(std::move(asset));
  }
  std::sort(assets.begin(), assets.end(),
            [](const Asset& a, const Asset& b) { return a.key < b.key; });

  if (!write_file(argv[2], source_text(assets, name->first, name->second, folder))) {
    return fail(std::string("cannot write ") + argv[2]);
  }
  if (!write_file(argv[3], header_text(name->first, name->second))) {
    return fail(std::string("cannot write ") + argv[3]);
  }
  return 0;
}

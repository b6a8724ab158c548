// The embedded asset table, generated from tests/fixtures/web at build time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "deskapp_tests_assets.h"
#include "harness.h"

namespace deskapp::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> fixture_bytes(const std::string& relative) {
  std::ifstream in(fs::path(DESKAPP_FIXTURE_DIR) / relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Assets, EveryFixtureFileIsServedDecompressedByteForByte) {
  AssetTable table = deskapp_fixture::web_assets();
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(DESKAPP_FIXTURE_DIR)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::string key = "/" + fs::relative(entry.path(), DESKAPP_FIXTURE_DIR).generic_string();
    auto served = table.serve(key);
    ASSERT_TRUE(served.ok()) << key << ": " << served.error().message;
    EXPECT_EQ(served.value().bytes, fixture_bytes(key.substr(1))) << key;
  }
  EXPECT_EQ(table.entries().size(), files);

  const EmbeddedAsset* page = table.find("/index.html");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->original_size, fixture_bytes("index.html").size());
  EXPECT_NE(std::vector<std::uint8_t>(page->data, page->data + page->size),
            fixture_bytes("index.html"))
      << "stored compressed";
}

TEST(Assets, RequestPathsMapToKeys) {
  AssetTable table = deskapp_fixture::web_assets();
  struct Case {
    const char* path;
    const char* file;  // nullptr: not found
    const char* mime;
  };
  const Case cases[] = {
      {"/index.html", "index.html", "text/html; charset=utf-8"},
      {"/", "index.html", "text/html; charset=utf-8"},
      {"", "index.html", "text/html; charset=utf-8"},
      {"index.html?view=shield&hwId=A%2FB#top", "index.html", "text/html; charset=utf-8"},
      {"/assets/app-3f9a.js", "assets/app-3f9a.js", "text/javascript; charset=utf-8"},
      {"/assets/read%20me.txt", "assets/read me.txt", "text/plain; charset=utf-8"},
      {"/assets/dot.png", "assets/dot.png", "image/png"},
      {"/assets/missing.js", nullptr, nullptr},
      {"/Index.html", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    auto served = table.serve(c.path);
    if (c.file == nullptr) {
      ASSERT_FALSE(served.ok()) << c.path;
      EXPECT_EQ(served.error().code, ErrorCode::kNotFound);
      continue;
    }
    ASSERT_TRUE(served.ok()) << c.path;
    EXPECT_EQ(served.value().bytes, fixture_bytes(c.file)) << c.path;
    EXPECT_EQ(served.value().mime, c.mime) << c.path;
  }
}

TEST(Assets, DamagedEntriesAreRefusedNotServed) {
  AssetTable good = deskapp_fixture::web_assets();
  const EmbeddedAsset* page = good.find("/index.html");
  ASSERT_NE(page, nullptr);
  const EmbeddedAsset damaged[] = {
      {"/truncated.html", page->data, page->size / 2, page->original_size, "text/html"},
      {"/short.html", page->data, page->size, page->original_size + 1, "text/html"},
      {"/long.html", page->data, page->size, page->original_size - 1, "text/html"},
      {"/huge.html", page->data, page->size, std::size_t{1} << 40, "text/html"},
  };
  AssetTable table(damaged);
  for (const auto& asset : damaged) {
    auto served = table.serve(asset.key);
    ASSERT_FALSE(served.ok()) << asset.key;
    EXPECT_EQ(served.error().code, ErrorCode::kFailed) << asset.key;
  }
  const EmbeddedAsset twice[] = {*page, *page};
  EXPECT_TRUE(AssetTable(twice).problem().has_value());
  EXPECT_FALSE(good.problem().has_value());
}

TEST(Assets, WebViewsFetchUnderTheAppOriginWithThePolicyOnPagesOnly) {
  Harness h;
  Context context;
  context.assets = deskapp_fixture::web_assets();
  context.csp = "default-src 'self'";
  h.start(Builder(), std::move(context));
  ASSERT_TRUE(h.open("tray", "index.html?view=tray").ok());
  auto page = h.sim->fetch("tray", "/index.html");
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(page.value().bytes, fixture_bytes("index.html"));
  EXPECT_EQ(page.value().csp, "default-src 'self'");
  auto script = h.app.serve_asset("/assets/app-3f9a.js");
  ASSERT_TRUE(script.ok());
  EXPECT_FALSE(script.value().csp.has_value());
  EXPECT_EQ(h.sim->fetch("nobody", "/index.html").error().code, ErrorCode::kNotFound);
}

TEST(Assets, BrotliRoundTripOfAnEmptyFileAndGarbage) {
  static const std::uint8_t kEmptyStream[] = {0x06};  // the Brotli stream of zero bytes
  auto empty = brotli_decompress(kEmptyStream, 0);
  ASSERT_TRUE(empty.ok()) << empty.error().message;
  EXPECT_TRUE(empty.value().empty());
  static const std::uint8_t kGarbage[] = {0xde, 0xad, 0xbe, 0xef};
  EXPECT_FALSE(brotli_decompress(kGarbage, 4).ok());
  EXPECT_FALSE(brotli_decompress({}, 0).ok());
}

}  // namespace
}  // namespace deskapp::testing

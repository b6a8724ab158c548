// The streaming writer gives the bytes the tree writer gave: the same
// member order, number forms, escapes and replacements, compact and
// indented. The golden files were written by the tree writer before the
// records streamed themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/util/file_io.h"
#include "core/util/json.h"
#include "support/rich_records.h"

namespace curtain_core::models {
namespace {

namespace json = util::json;

std::string golden(const std::string& name) {
  const auto path = std::filesystem::path(CURTAIN_TESTS_DIR) / "models" / "golden" / name;
  auto text = util::read_file(path);
  EXPECT_TRUE(text.ok()) << path;
  return text.ok() ? text.value() : std::string();
}

TEST(JsonStream, RichRecordsKeepTheBytesOfTheTreeWriter) {
  EXPECT_EQ(json::to_text(rich_records::snapshot()), golden("rich_snapshot.json"));
  EXPECT_EQ(to_json_compact(rich_records::snapshot()), golden("rich_snapshot.json"));
  EXPECT_EQ(json::to_text(rich_records::history()), golden("rich_history.json"));
  EXPECT_EQ(json::to_text(rich_records::config(), json::Style::kIndented),
            golden("rich_config.json"));
}

TEST(JsonStream, StreamedTextEqualsTheDumpedValue) {
  for (const auto style : {json::Style::kCompact, json::Style::kIndented}) {
    const auto snapshot = rich_records::snapshot();
    EXPECT_EQ(json::to_text(snapshot, style), json::dump(json::write(snapshot), style));
    const auto history = rich_records::history();
    EXPECT_EQ(json::to_text(history, style), json::dump(json::write(history), style));
    const nlohmann::json free = {rich_records::free_value(),
                                 nlohmann::json::array(),
                                 {{"k", {nlohmann::json::object(), {1, {2}}}}}};
    EXPECT_EQ(json::to_text(free, style), json::dump(json::write(free), style));
    const std::vector<std::vector<std::string>> nested = {{}, {"a", rich_records::kAwkward}, {}};
    EXPECT_EQ(json::to_text(nested, style), json::dump(json::write(nested), style));
  }
}

}  // namespace
}  // namespace curtain_core::models

// The asset tool as the build runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

int run_tool(const std::string& args) {
  std::string command = std::string(DESKAPP_ASSET_TOOL) + " " + args + " 2>/dev/null";
  return std::system(command.c_str());
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class AssetTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("deskapp-asset-tool-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "web" / "nested");
    std::ofstream(dir_ / "web" / "a\"b.txt") << "quote";
    std::ofstream(dir_ / "web" / "nested" / "z.css") << "body{}";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string outputs(const std::string& function) {
    return quoted(dir_ / "out.cpp") + " " + quoted(dir_ / "out.h") + " " + function;
  }

  fs::path dir_;
};

TEST_F(AssetTool, WritesSortedEscapedKeysAndTheDeclaredFunction) {
  ASSERT_EQ(run_tool(quoted(dir_ / "web") + " " + outputs("app::web::table")), 0);
  std::string source = read_text(dir_ / "out.cpp");
  std::string header = read_text(dir_ / "out.h");
  EXPECT_NE(header.find("namespace app {"), std::string::npos);
  EXPECT_NE(header.find("namespace web {"), std::string::npos);
  EXPECT_NE(header.find("deskapp::AssetTable table();"), std::string::npos);
  auto quote_key = source.find(R"("/a\042b.txt")");
  auto nested_key = source.find(R"("/nested/z.css")");
  ASSERT_NE(quote_key, std::string::npos);
  ASSERT_NE(nested_key, std::string::npos);
  EXPECT_LT(quote_key, nested_key);
  EXPECT_NE(source.find(R"("text/css; charset=utf-8")"), std::string::npos);
}

TEST_F(AssetTool, RefusesBadInput) {
  EXPECT_NE(run_tool(quoted(dir_ / "missing") + " " + outputs("table")), 0);
  EXPECT_NE(run_tool(quoted(dir_ / "web") + " " + outputs("9table")), 0);
  EXPECT_NE(run_tool(quoted(dir_ / "web") + " " + outputs("a::::b")), 0);
  EXPECT_NE(run_tool(quoted(dir_ / "web")), 0);
  EXPECT_FALSE(fs::exists(dir_ / "out.cpp")) << "nothing is written on bad input";
}

}  // namespace

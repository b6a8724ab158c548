#include "core/models/native_texts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace curtain_core::native_texts {
namespace {

namespace json = util::json;

const char kEnglish[] =
    R"({"trayLock":"Lock all screens","trayPreview":"Preview for 15 s","trayOpen":"Open HushCurtain",)"
    R"("trayQuit":"Quit HushCurtain","unlockScreenPrompt":"unlock your screens",)"
    R"("unlockWindowPrompt":"unlock this window"})";

TEST(NativeTextsRead, ObjectAndArrayForms) {
  auto texts = json::read_text<NativeTexts>(kEnglish);
  ASSERT_TRUE(texts.ok()) << texts.error();
  EXPECT_EQ(texts->tray_lock, "Lock all screens");
  EXPECT_EQ(texts->unlock_window_prompt, "unlock this window");
  EXPECT_EQ(json::to_text(*texts), kEnglish);

  auto array = json::read_value<NativeTexts>(nlohmann::json::array({"a", "b", "c", "d", "e", "f"}));
  ASSERT_TRUE(array.ok()) << array.error();
  EXPECT_EQ(array->tray_quit, "d");
  EXPECT_EQ(array->unlock_screen_prompt, "e");

  struct Case {
    std::string json;
    const char* error;
  };
  const Case cases[] = {
      {R"(["a","b","c","d","e"])", "invalid length 5"},
      {R"(["a","b","c","d","e","f","g"])", "invalid length 7"},
      {R"({"trayLock":"","trayPreview":"","trayOpen":"","trayQuit":"","unlockScreenPrompt":""})",
       "missing field `unlockWindowPrompt`"},
      {std::string(kEnglish).insert(1, R"("trayLock":"x",)"), "duplicate field `trayLock`"},
      {std::string(kEnglish).insert(1, R"("trayQuit":1,)"), "expected a string"},
  };
  for (const auto& c : cases) {
    auto r = json::read_text<NativeTexts>(c.json);
    ASSERT_FALSE(r.ok()) << c.json;
    EXPECT_THAT(r.error(), ::testing::HasSubstr(c.error)) << c.json;
  }
  EXPECT_TRUE(
      json::read_text<NativeTexts>(std::string(kEnglish).insert(1, R"("extra":[1],)")).ok());
}

class SetNativeTextsTest : public ::testing::Test {
 protected:
  util::Result<void, std::string> call(std::string_view label, NativeTexts texts) {
    return set_native_texts(
        label, std::move(texts),
        [this](const NativeTexts& t) -> util::Result<void, std::string> {
          if (tray_fails) return util::Err{std::string("menu item failed")};
          tray = t;
          return {};
        },
        [this](NativeTexts t) { stored = std::move(t); });
  }

  bool tray_fails = false;
  NativeTexts tray;
  NativeTexts stored;
};

TEST_F(SetNativeTextsTest, OnlyTheMainWindowSetsThem) {
  NativeTexts first{"Lock", "Preview", "Open", "Quit", "screens", "window"};
  ASSERT_TRUE(call("main", first).ok());
  EXPECT_EQ(tray, first);
  EXPECT_EQ(stored, first);

  NativeTexts second{"L2", "P2", "O2", "Q2", "s2", "w2"};
  auto refused = call("tray", second);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "only the main window sets these");
  EXPECT_EQ(tray, first);
  EXPECT_EQ(stored, first);

  ASSERT_TRUE(call("main", second).ok());
  EXPECT_EQ(stored, second);  // replaced whole
}

TEST_F(SetNativeTextsTest, TrayFailureKeepsTheStoredRecord) {
  tray_fails = true;
  auto r = call("main", NativeTexts{"a", "b", "c", "d", "e", "f"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "menu item failed");
  EXPECT_EQ(stored, NativeTexts{});
}

TEST_F(SetNativeTextsTest, NoTrayYetStillStores) {
  NativeTexts t{"a", "b", "c", "d", "e", "f"};
  auto r = set_native_texts("main", t, nullptr, [this](NativeTexts n) { stored = std::move(n); });
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(stored, t);
}

}  // namespace
}  // namespace curtain_core::native_texts

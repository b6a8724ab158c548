#include "core/models/disk.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <vector>

#include "core/models/private_file.h"
#include "core/models/secrets.h"
#include "core/util/clock.h"
#include "models/temp_home.h"

namespace curtain_core::models::disk {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::TempHome;

void write_raw(const fs::path& p, const std::string& data, mode_t mode = 0644) {
  std::ofstream(p, std::ios::binary) << data;
  ::chmod(p.c_str(), mode);
}

std::size_t count_temp_files(const fs::path& dir) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".tmp") ++n;
  }
  return n;
}

using DataDirTest = TempHome;

TEST_F(DataDirTest, PrefersHomeThenUserProfileThenTemp) {
  EXPECT_EQ(curtain_data_dir(), home() / ".hushcurtain");
  EXPECT_EQ(mode_of(data_dir()), 0700u);

  env_.unset_var("HOME").set_var("USERPROFILE", (home() / "profile").string());
  EXPECT_EQ(curtain_data_dir(), home() / "profile" / ".hushcurtain");
  EXPECT_TRUE(fs::is_directory(home() / "profile" / ".hushcurtain"));

  env_.set_var("HOME", "").set_var("USERPROFILE", "\xff\xfe");  // empty, not UTF-8
  EXPECT_EQ(curtain_data_dir(), home() / "tmp" / ".hushcurtain");
  EXPECT_EQ(mode_of(home() / "tmp" / ".hushcurtain"), 0700u);
}

TEST_F(DataDirTest, TightensAnExistingFolder) {
  fs::create_directories(data_dir());
  ::chmod(data_dir().c_str(), 0755);
  curtain_data_dir();
  EXPECT_EQ(mode_of(data_dir()), 0700u);
}

TEST_F(DataDirTest, RefusesAFolderOfAnotherUser) {
  env_.unset_var("HOME");
  fs::create_directories(home() / "tmp" / ".hushcurtain");
  ::chmod((home() / "tmp" / ".hushcurtain").c_str(), 0777);
  env_.set_effective_uid(::geteuid() + 1000);  // the folder now belongs to "someone else"

  auto dir = curtain_data_dir();
  EXPECT_EQ(mode_of(dir), 0777u);  // not ours to change
  auto w = private_file::write(dir / "config.json", "{}");
  ASSERT_FALSE(w.ok());
  EXPECT_THAT(w.error().message, HasSubstr("not private to this user"));
  EXPECT_FALSE(fs::exists(dir / "config.json"));

  auto d = PersistedDiskData::load("config.json", {});
  EXPECT_TRUE(d.save_blocked.has_value());
  EXPECT_FALSE(fs::exists(dir / "config.json"));
  auto saved = d.save();
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().key(), "backend:settings.saveFailed");
}

using PrivateFileTest = TempHome;

TEST_F(PrivateFileTest, WritesOwnerOnlyWhateverTheUmask) {
  auto dir = curtain_data_dir();
  write_raw(dir / "f.json", "old", 0666);
  mode_t old_mask = ::umask(0277);  // would leave 0400 without the explicit mode
  auto w = private_file::write(dir / "f.json", "new contents");
  ::umask(old_mask);
  ASSERT_TRUE(w.ok()) << w.error().message;
  EXPECT_EQ(contents(dir / "f.json"), "new contents");
  EXPECT_EQ(mode_of(dir / "f.json"), 0600u);
  EXPECT_EQ(count_temp_files(dir), 0u);
}

TEST_F(PrivateFileTest, PathWithoutFolderFailsAsInvalidArgument) {
  auto w = private_file::write("config.json", "{}");
  ASSERT_FALSE(w.ok());
  EXPECT_EQ(w.error().code, std::errc::invalid_argument);
  EXPECT_FALSE(fs::exists("config.json"));
}

TEST_F(PrivateFileTest, FailedRenameLeavesNothingBehind) {
  auto dir = curtain_data_dir();
  fs::create_directories(dir / "target" / "child");  // a full folder cannot be replaced
  auto w = private_file::write(dir / "target", "x");
  ASSERT_FALSE(w.ok());
  EXPECT_TRUE(fs::is_directory(dir / "target" / "child"));
  EXPECT_EQ(count_temp_files(dir), 0u);
}

TEST_F(PrivateFileTest, StartUpRemovesOnlyOwnLeftoverTempFiles) {
  auto dir = curtain_data_dir();
  const auto started = util::process_start_time();
  const auto at = [](const fs::path& p, std::chrono::system_clock::time_point t) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch());
    const timespec times[2] = {{ns.count() / 1'000'000'000, ns.count() % 1'000'000'000},
                               {ns.count() / 1'000'000'000, ns.count() % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
  };
  const std::string leftover_a = ".Ab3dEfGh1jKlMn0p.tmp", leftover_b = ".0000000000000000.tmp";
  const std::string in_flight = ".zzzzzzzzzzzzzzzz.tmp";  // a save of this run
  const std::vector<std::string> not_ours = {"config.json", ".short.tmp", ".Ab3dEfGh1jKlMn0p.tmpx",
                                             ".Ab3dEfGh1jKl-n0p.tmp", "xAb3dEfGh1jKlMn0p.tmp"};
  for (const auto& name : not_ours) write_raw(dir / name, "keep");
  for (const auto& name : {leftover_a, leftover_b, in_flight}) write_raw(dir / name, "secret");
  for (const auto& name : not_ours) at(dir / name, started - std::chrono::hours(1));
  at(dir / leftover_a, started - std::chrono::hours(1));
  at(dir / leftover_b, started - std::chrono::seconds(1));
  at(dir / in_flight, started + std::chrono::seconds(1));
  fs::create_directory(dir / ".dddddddddddddddd.tmp");  // not a file
  fs::create_symlink(dir / "config.json", dir / ".llllllllllllllll.tmp");
  std::string foreign;
  if (::geteuid() == 0) {  // only root can give a file away
    foreign = ".ffffffffffffffff.tmp";
    write_raw(dir / foreign, "theirs");
    at(dir / foreign, started - std::chrono::hours(1));
    ASSERT_EQ(::chown((dir / foreign).c_str(), 4242, 4242), 0);
  }

  EXPECT_EQ(private_file::remove_leftover_temp_files(dir, started), 2u);
  EXPECT_FALSE(fs::exists(dir / leftover_a));
  EXPECT_FALSE(fs::exists(dir / leftover_b));
  EXPECT_TRUE(fs::exists(dir / in_flight));
  for (const auto& name : not_ours) EXPECT_EQ(contents(dir / name), "keep") << name;
  EXPECT_TRUE(fs::is_directory(dir / ".dddddddddddddddd.tmp"));
  EXPECT_TRUE(fs::is_symlink(dir / ".llllllllllllllll.tmp"));
  if (!foreign.empty()) {
    EXPECT_TRUE(fs::exists(dir / foreign));
  }

  // A folder that is not private is not touched at all.
  at(dir / in_flight, started - std::chrono::hours(1));
  ::chmod(dir.c_str(), 0777);
  EXPECT_EQ(private_file::remove_leftover_temp_files(dir, started), 0u);
  EXPECT_TRUE(fs::exists(dir / in_flight));
}

using ConfigTest = TempHome;

TEST_F(ConfigTest, FirstRunCreatesThePrivateConfig) {
  settings::ExtensionMap defaults{{"apex.hotspot", {{"enabled", false}}}};
  auto d = PersistedDiskData::load("config.json", defaults);
  EXPECT_EQ(mode_of(data_dir()), 0700u);
  const auto file = data_dir() / "config.json";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(mode_of(file), 0600u);

  EXPECT_TRUE(d.password_optional);
  EXPECT_EQ(d.pin_hash, "");
  EXPECT_FALSE(d.settings.unlock.has_pin_set);
  EXPECT_EQ(d.emergency_recovery_code.size(), 19u);
  EXPECT_EQ(d.settings.extensions, defaults);

  auto text = contents(file);
  EXPECT_EQ(text.substr(0, 17), "{\n  \"settings\": {");
  EXPECT_THAT(text, HasSubstr("\n    \"globalShortcut\": \"CommandOrControl+Shift+L\","));
  EXPECT_THAT(text, HasSubstr("\n  \"pinHash\": \"\",\n  \"emergencyRecoveryCode\": \"" +
                              d.emergency_recovery_code + "\",\n  \"passwordOptional\": true\n}"));
  EXPECT_EQ(text.back(), '}');

  // The next start reads the same record back.
  auto again = PersistedDiskData::load("config.json", defaults);
  EXPECT_EQ(again, d);
}

TEST_F(ConfigTest, LegacyDefaultPasswordIsRemovedOnce) {
  fs::create_directories(data_dir());
  const std::string legacy = secrets::hash_secret(secrets::kLegacyDefaultPassword);
  const std::string other = secrets::hash_secret("correct horse");
  struct Case {
    std::string hash;
    const char* marker;  // the passwordOptional member, or empty for none
    std::string expected_hash;
  };
  const Case cases[] = {
      {legacy, "", ""},
      {legacy, R"(,"passwordOptional":false)", ""},
      {legacy, R"(,"passwordOptional":true)", legacy},
      {other, "", other},
  };
  for (const auto& c : cases) {
    write_raw(data_dir() / "config.json",
              R"({"settings":{"unlock":{"hasPinSet":true}},"pinHash":")" + c.hash +
                  R"(","emergencyRecoveryCode":"AAAA-BBBB-CCCC-DDDD")" + c.marker + "}");
    auto d = PersistedDiskData::load("config.json", {});
    EXPECT_EQ(d.pin_hash, c.expected_hash) << c.marker;
    EXPECT_EQ(d.settings.unlock.has_pin_set, !c.expected_hash.empty()) << c.marker;
    EXPECT_EQ(d.emergency_recovery_code, "AAAA-BBBB-CCCC-DDDD");
    EXPECT_TRUE(d.password_optional);
  }
}

TEST_F(ConfigTest, ExtensionDefaultsFillOnlyMissingKeys) {
  fs::create_directories(data_dir());
  write_raw(
      data_dir() / "config.json",
      R"({"settings":{"extensions":{"a":{"mine":1},"z":2}},"pinHash":"","emergencyRecoveryCode":"C","unknownTop":[1]})");
  auto d = PersistedDiskData::load("config.json", {{"a", {{"default", 0}}}, {"b", true}});
  EXPECT_EQ(d.settings.extensions.at("a"), nlohmann::json({{"mine", 1}}));
  EXPECT_EQ(d.settings.extensions.at("b"), true);
  EXPECT_EQ(d.settings.extensions.at("z"), 2);
  // Loading changes nothing on disk by itself.
  EXPECT_THAT(contents(data_dir() / "config.json"), ::testing::Not(HasSubstr("\"b\"")));
}

TEST_F(ConfigTest, ArrayFormWithOrWithoutMarker) {
  fs::create_directories(data_dir());
  write_raw(data_dir() / "config.json", R"([{},"h","CODE"])");
  auto d = PersistedDiskData::load("config.json", {});
  EXPECT_EQ(d.pin_hash, "h");
  EXPECT_EQ(d.emergency_recovery_code, "CODE");
}

TEST_F(ConfigTest, UnparseableFileIsMovedAsideNotLost) {
  fs::create_directories(data_dir());
  const std::string broken = R"({"settings":{},"pinHash":"precious"})";  // no recovery code
  unsigned copy = 0;
  for (const std::string& text :
       {broken, std::string("not json"), std::string("{\"settings\":{},\"settings\":{}}")}) {
    write_raw(data_dir() / "config-apex.json", text);
    auto d = PersistedDiskData::load("config-apex.json", {});
    EXPECT_EQ(d.pin_hash, "") << text;
    EXPECT_EQ(d.emergency_recovery_code.size(), 19u);
    const fs::path kept = unreadable_path(data_dir() / "config-apex.json", ++copy);
    EXPECT_EQ(contents(kept), text);
    EXPECT_EQ(mode_of(kept), 0600u);  // it was 0644, and may hold a password hash
    EXPECT_THAT(contents(data_dir() / "config-apex.json"), HasSubstr(d.emergency_recovery_code));
    EXPECT_TRUE(d.save().ok());
  }
}

TEST_F(ConfigTest, UnreadableFileIsLeftAloneAndNotOverwritten) {
  fs::create_directories(data_dir() / "config.json" / "inside");  // reading a folder fails
  auto d = PersistedDiskData::load("config.json", {});
  EXPECT_EQ(d.pin_hash, "");
  ASSERT_TRUE(d.save_blocked.has_value());
  auto saved = d.save();
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().key(), "backend:settings.saveFailed");
  ASSERT_NE(saved.error().param("reason"), nullptr);
  EXPECT_THAT(saved.error().param("reason")->as_str(), HasSubstr("could not be read"));
  EXPECT_TRUE(fs::is_directory(data_dir() / "config.json" / "inside"));
  EXPECT_FALSE(fs::exists(data_dir() / "config.unreadable.json"));
}

TEST_F(ConfigTest, FifoIsRefusedWithoutWaitingForAWriter) {
  fs::create_directories(data_dir());
  ASSERT_EQ(::mkfifo((data_dir() / "config.json").c_str(), 0600), 0);
  // Opening a FIFO for reading blocks until a writer comes: run the load
  // aside so that a regression fails instead of hanging the suite.
  auto loaded =
      std::async(std::launch::async, [] { return PersistedDiskData::load("config.json", {}); });
  if (loaded.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Unblock the load so the test can end.
    int fd = ::open((data_dir() / "config.json").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    FAIL() << "loading a FIFO config hangs";
  }
  auto d = loaded.get();
  EXPECT_EQ(d.pin_hash, "");
  ASSERT_TRUE(d.save_blocked.has_value());
  EXPECT_THAT(*d.save_blocked, HasSubstr("not a regular file"));
  EXPECT_FALSE(d.save().ok());
  EXPECT_EQ(fs::status(data_dir() / "config.json").type(), fs::file_type::fifo);
}

TEST_F(ConfigTest, EveryUnreadableCopyIsKept) {
  fs::create_directories(data_dir());
  const std::vector<std::string> broken = {R"({"settings":{},"pinHash":"first"})",
                                           R"({"settings":{},"pinHash":"second"})",
                                           R"({"settings":{},"pinHash":"third"})"};
  for (const auto& text : broken) {
    write_raw(data_dir() / "config.json", text);
    (void)PersistedDiskData::load("config.json", {});
  }
  EXPECT_EQ(contents(data_dir() / "config.unreadable.json"), broken[0]);
  EXPECT_EQ(contents(data_dir() / "config.unreadable-2.json"), broken[1]);
  EXPECT_EQ(contents(data_dir() / "config.unreadable-3.json"), broken[2]);
}

TEST_F(ConfigTest, OversizedFileIsKeptAsideAndOversizedSettingsAreNotWritten) {
  fs::create_directories(data_dir());
  auto first = PersistedDiskData::load("config.json", {});
  const std::string good = contents(data_dir() / "config.json");
  // Valid JSON, only too large: it must not even be parsed.
  std::string huge = good;
  huge.insert(huge.size() - 1, ",\n  \"padding\": \"" + std::string(kMaxConfigBytes, 'x') + "\"");
  write_raw(data_dir() / "config.json", huge);
  auto d = PersistedDiskData::load("config.json", {});
  EXPECT_NE(d.emergency_recovery_code, first.emergency_recovery_code);  // a first-run record
  EXPECT_EQ(fs::file_size(data_dir() / "config.unreadable.json"), huge.size());
  EXPECT_FALSE(d.save_blocked);

  const std::string saved_before = contents(data_dir() / "config.json");
  d.settings.default_custom_image_data_url = std::string(kMaxConfigBytes, 'A');
  auto saved = d.save();
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().key(), "backend:settings.saveFailed");
  EXPECT_EQ(contents(data_dir() / "config.json"), saved_before);
}

TEST_F(ConfigTest, SaveReportsWriteFailuresAndDefaultsTheFileName) {
  auto d = PersistedDiskData::default_for_file("", {});
  ASSERT_TRUE(d.save().ok());
  EXPECT_TRUE(fs::exists(data_dir() / "config.json"));

  fs::create_directories(data_dir() / "blocked.json" / "x");
  d.file_name = "blocked.json";
  auto saved = d.save();
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().key(), "backend:settings.saveFailed");
  EXPECT_THAT(saved.error().param("reason")->as_str(), HasSubstr("blocked.json"));
}

}  // namespace
}  // namespace curtain_core::models::disk

// A test fixture whose HOME is a fresh temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/util/env.h"
#include "core/util/file_io.h"
#include "core/util/temp_dir.h"

namespace curtain_core::testing {

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set_var("HOME", root_.path().string()).set_temp_dir(root_.path() / "tmp");
    scoped_.emplace(env_);
  }
  void TearDown() override { scoped_.reset(); }

  std::filesystem::path home() const { return root_.path(); }
  std::filesystem::path data_dir() const { return root_.path() / ".hushcurtain"; }

  static unsigned mode_of(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
  }
  static std::string contents(const std::filesystem::path& p) {
    auto r = util::read_file(p);
    return r.ok() ? r.value() : std::string("<") + r.error().message + ">";
  }

  util::TempDir root_;
  util::FakeEnv env_;
  std::optional<util::ScopedEnv> scoped_;
};

}  // namespace curtain_core::testing

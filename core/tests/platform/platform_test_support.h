// Shared fixtures of the platform-layer tests: a clean simulated system,
// native state and bridge state for every case, and a running headless app.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "deskapp/app.h"
#include "deskapp/headless.h"
#include "support/reset_world.h"

namespace platform_test {

using sim_world::reset_world;

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_world(); }
  void TearDown() override { reset_world(); }
};

// A headless app whose main loop runs on a thread of its own.
class AppTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    sim_ = deskapp::HeadlessBackend::create();
    auto built = deskapp::Builder().backend(sim_->backend()).build(deskapp::Context{});
    ASSERT_TRUE(built.ok()) << built.error().message;
    app_ = built.value();
    runner_ = std::make_unique<deskapp::MainThreadRunner>(app_);
    ASSERT_TRUE(runner_->ready());
  }
  void TearDown() override {
    runner_.reset();
    app_ = deskapp::App();
    sim_.reset();
    PlatformTest::TearDown();
  }

  std::shared_ptr<deskapp::HeadlessBackend> sim_;
  deskapp::App app_;
  std::unique_ptr<deskapp::MainThreadRunner> runner_;
};

}  // namespace platform_test

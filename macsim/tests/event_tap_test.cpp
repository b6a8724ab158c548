#include "macsim/event_tap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "macsim/accessibility.h"
#include "macsim/pointer.h"
#include "macsim/world.h"

namespace macsim {
namespace {

using namespace std::chrono_literals;
namespace et = event_tap;
namespace ev = events;

std::atomic<int> g_seen{0};

ev::Event* drop_all(et::Proxy, std::uint32_t, ev::Event*, void*) {
  ++g_seen;
  return nullptr;
}

ev::Event* tag_and_pass(et::Proxy, std::uint32_t, ev::Event* event, void*) {
  event->source_user_data = 99;
  return event;
}

// Serves one tap on a thread of its own, as the tap thread of an app does.
class TapThread {
 public:
  TapThread(et::Callback callback, std::uint32_t options = et::kOptionDefault,
            bool with_source = true) {
    tap_ = et::create(et::kHidEventTap, et::kHeadInsertEventTap, options, ~std::uint64_t{0},
                      callback, nullptr);
    if (!tap_) return;
    et::enable(tap_.get(), true);
    source_ = et::create_run_loop_source(tap_);
    std::promise<et::RunLoopRef> ready;
    auto got = ready.get_future();
    thread_ = std::thread([this, with_source, &ready] {
      auto rl = et::current_run_loop();
      if (with_source) et::add_source(rl, source_);
      ready.set_value(rl);
      if (with_source) et::run_current();
    });
    run_loop_ = got.get();
  }
  ~TapThread() {
    if (!tap_) return;
    et::stop(run_loop_);
    thread_.join();
    et::remove_source(run_loop_, source_);
    et::invalidate(tap_.get());
  }
  bool created() const { return tap_ != nullptr; }

 private:
  et::TapRef tap_;
  et::SourceRef source_;
  et::RunLoopRef run_loop_;
  std::thread thread_;
};

class EventTapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    accessibility::control::set_trusted(true);
    g_seen = 0;
  }
  void TearDown() override { reset(); }
};

TEST_F(EventTapTest, WithoutTapsEventsReachTheDesktopAndMoveThePointer) {
  ev::Event move;
  move.type = ev::kMouseMoved;
  move.location = {30, 40};
  EXPECT_TRUE(et::control::post(move).passed);
  EXPECT_EQ(et::control::desktop_log().size(), 1u);
  EXPECT_EQ(pointer::control::location()->y, 40);
}

TEST_F(EventTapTest, ActiveTapNeedsTheTrustListenOnlyDoesNot) {
  accessibility::control::set_trusted(false);
  EXPECT_EQ(et::create(et::kHidEventTap, et::kHeadInsertEventTap, et::kOptionDefault, 1, drop_all,
                       nullptr),
            nullptr);
  EXPECT_NE(et::create(et::kHidEventTap, et::kHeadInsertEventTap, et::kOptionListenOnly, 1,
                       drop_all, nullptr),
            nullptr);
}

TEST_F(EventTapTest, NoHidStreamNoTapWhateverTheTrust) {
  et::control::set_hid_stream_available(false);
  EXPECT_FALSE(et::hid_stream_available());
  for (auto options : {et::kOptionDefault, et::kOptionListenOnly}) {
    EXPECT_EQ(et::create(et::kHidEventTap, et::kHeadInsertEventTap, options, 1, drop_all, nullptr),
              nullptr);
  }
  et::control::set_hid_stream_available(true);
  EXPECT_NE(et::create(et::kHidEventTap, et::kHeadInsertEventTap, et::kOptionDefault, 1, drop_all,
                       nullptr),
            nullptr);
}

// A live desktop's input, counting what the taps asked of it.
class CountingLiveInput final : public et::control::LiveInput {
 public:
  bool start_capture() override {
    ++starts;
    return works;
  }
  void stop_capture() override { ++stops; }
  std::atomic<int> starts{0};
  std::atomic<int> stops{0};
  std::atomic<bool> works{true};
};

TEST_F(EventTapTest, TheLiveInputCapturesWhileAnActiveHidTapIsEnabled) {
  auto live = std::make_shared<CountingLiveInput>();
  et::control::set_live_input(live);
  auto listener = et::create(et::kHidEventTap, et::kHeadInsertEventTap, et::kOptionListenOnly, 1,
                             drop_all, nullptr);
  et::enable(listener.get(), true);
  EXPECT_EQ(live->starts.load(), 0);  // listening alone captures nothing

  auto first = et::create(et::kHidEventTap, et::kHeadInsertEventTap, et::kOptionDefault, 1,
                          drop_all, nullptr);
  auto second = et::create(et::kHidEventTap, et::kHeadInsertEventTap, et::kOptionDefault, 1,
                           drop_all, nullptr);
  et::enable(first.get(), true);
  et::enable(second.get(), true);
  EXPECT_TRUE(et::is_enabled(first.get()));
  EXPECT_EQ(live->starts.load(), 1);

  // The system's own disabling (nobody serves these taps) is no end of the
  // capture.
  (void)et::control::post(ev::Event{});  // type 0, in both masks
  EXPECT_FALSE(et::is_enabled(first.get()));
  EXPECT_EQ(live->stops.load(), 0);

  et::enable(first.get(), false);
  EXPECT_EQ(live->stops.load(), 0);  // the second still runs
  et::invalidate(second.get());
  EXPECT_EQ(live->stops.load(), 1);

  // A capture that cannot start leaves the tap disabled.
  live->works = false;
  et::enable(first.get(), true);
  EXPECT_FALSE(et::is_enabled(first.get()));
  EXPECT_EQ(live->starts.load(), 2);
  EXPECT_EQ(live->stops.load(), 1);
  et::control::set_live_input(nullptr);
}

TEST_F(EventTapTest, ReplacingTheLiveInputStopsItsCapture) {
  auto live = std::make_shared<CountingLiveInput>();
  et::control::set_live_input(live);
  auto tap = et::create(et::kHidEventTap, et::kHeadInsertEventTap, et::kOptionDefault, 1, drop_all,
                        nullptr);
  et::enable(tap.get(), true);
  et::control::set_live_input(nullptr);
  EXPECT_EQ(live->stops.load(), 1);
  et::enable(tap.get(), false);
  EXPECT_EQ(live->stops.load(), 1);
}

TEST_F(EventTapTest, TapDecidesOnItsOwnThreadAndMayChangeTheEvent) {
  {
    TapThread dropper(drop_all);
    ASSERT_TRUE(dropper.created());
    ev::Event key;
    key.type = ev::kKeyDown;
    EXPECT_FALSE(et::control::post(key).passed);
    EXPECT_EQ(g_seen.load(), 1);
    EXPECT_TRUE(et::control::desktop_log().empty());
  }
  TapThread tagger(tag_and_pass);
  ev::Event key;
  key.type = ev::kKeyDown;
  const auto outcome = et::control::post(key);
  EXPECT_TRUE(outcome.passed);
  EXPECT_EQ(outcome.event.source_user_data, 99);
}

TEST_F(EventTapTest, ListenOnlyTapCannotDrop) {
  TapThread listener(drop_all, et::kOptionListenOnly);
  ev::Event key;
  key.type = ev::kKeyDown;
  EXPECT_TRUE(et::control::post(key).passed);
  EXPECT_EQ(g_seen.load(), 1);
}

TEST_F(EventTapTest, UnservedTapIsDisabledByTimeOut) {
  et::control::set_tap_timeout_ms(20);
  auto tap = et::create(et::kHidEventTap, et::kHeadInsertEventTap, et::kOptionDefault,
                        ~std::uint64_t{0}, drop_all, nullptr);
  et::enable(tap.get(), true);
  auto source = et::create_run_loop_source(tap);
  et::add_source(et::current_run_loop(), source);  // nobody runs this run loop
  ev::Event key;
  key.type = ev::kKeyDown;
  EXPECT_TRUE(et::control::post(key).passed);
  EXPECT_FALSE(et::is_enabled(tap.get()));
  et::remove_source(et::current_run_loop(), source);
}

TEST_F(EventTapTest, StopBeforeRunMakesTheNextRunReturn) {
  // The run loop's thread reports each return; a run that never returns is
  // left behind detached, so that the test fails instead of hanging.
  struct Shared {
    std::promise<et::RunLoopRef> loop;
    std::promise<void> first_return;
    std::promise<void> second_return;
  };
  auto shared = std::make_shared<Shared>();
  auto loop = shared->loop.get_future();
  auto first = shared->first_return.get_future();
  auto second = shared->second_return.get_future();
  std::thread([shared] {
    auto tap = et::create(et::kHidEventTap, et::kHeadInsertEventTap, et::kOptionDefault, 1,
                          drop_all, nullptr);
    auto source = et::create_run_loop_source(tap);
    auto rl = et::current_run_loop();
    et::add_source(rl, source);
    shared->loop.set_value(rl);
    et::stop(rl);
    et::run_current();  // the stop came first: returns at once
    shared->first_return.set_value();
    et::run_current();  // that stop is used up: runs until the next one
    shared->second_return.set_value();
    et::remove_source(rl, source);
  }).detach();
  ASSERT_EQ(loop.wait_for(5s), std::future_status::ready);
  ASSERT_EQ(first.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
  et::stop(loop.get());
  ASSERT_EQ(second.wait_for(5s), std::future_status::ready);

  // Without a source the run returns at once as well.
  auto bare_return = std::make_shared<std::promise<void>>();
  auto bare_done = bare_return->get_future();
  std::thread([bare_return] {
    et::run_current();
    bare_return->set_value();
  }).detach();
  EXPECT_EQ(bare_done.wait_for(5s), std::future_status::ready);
}

TEST_F(EventTapTest, LateEnableBlocksUntilReleased) {
  auto tap = et::create(et::kHidEventTap, et::kHeadInsertEventTap, et::kOptionDefault, 1, drop_all,
                        nullptr);
  et::control::set_enable_behavior(et::control::EnableBehavior::kLate);
  std::thread enabler([&] { et::enable(tap.get(), true); });
  ASSERT_TRUE(et::control::wait_for_late_enable(5000));
  EXPECT_FALSE(et::is_enabled(tap.get()));
  et::control::release_late_enable();
  enabler.join();
  EXPECT_TRUE(et::is_enabled(tap.get()));
}

}  // namespace
}  // namespace macsim

// Shared fixtures and helpers of the native-layer tests: a clean simulated
// system and native state for every case (with a main queue when asked),
// and recorders behind the C callbacks of the input tap.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "core/native/input_tap.h"
#include "core/native/native_testing.h"
#include "core/native/tap_thread.h"
#include "macsim/dispatch.h"
#include "macsim/event_tap.h"
#include "macsim/main_queue_thread.h"
#include "macsim/world.h"
#include "support/reset_world.h"

namespace native_test {

struct PhysicalReport {
  std::uint32_t kind = 0;
  std::int32_t button = 0;
  std::int32_t key_code = 0;
  std::uint64_t flags = 0;
  std::string text;
  double x = 0;
  double y = 0;

  bool operator==(const PhysicalReport&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const PhysicalReport& r) {
  return os << "{kind " << r.kind << ", button " << r.button << ", key " << r.key_code
            << ", flags 0x" << std::hex << r.flags << std::dec << ", text \"" << r.text << "\", "
            << r.x << ", " << r.y << "}";
}

struct AgentReport {
  std::uint32_t type = 0;
  std::int32_t pid = 0;
  std::string name;

  bool operator==(const AgentReport&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const AgentReport& r) {
  return os << "{type " << r.type << ", pid " << r.pid << ", \"" << r.name << "\"}";
}

// What the tap reported to one pair of callbacks. Two recorders (A and B)
// tell apart callbacks of different starts.
template <int Tag>
class Recorder {
 public:
  static void on_physical(std::uint32_t kind, std::int32_t button, std::int32_t key_code,
                          std::uint64_t flags, const char* text, double x, double y) {
    std::lock_guard<std::mutex> lock(mutex());
    physical_list().push_back({kind, button, key_code, flags, text ? text : "<null>", x, y});
  }
  static void on_agent(std::uint32_t type, std::int32_t pid, const char* name) {
    std::lock_guard<std::mutex> lock(mutex());
    agent_list().push_back({type, pid, name ? name : "<null>"});
  }
  static std::vector<PhysicalReport> physical() {
    std::lock_guard<std::mutex> lock(mutex());
    return physical_list();
  }
  static std::vector<AgentReport> agents() {
    std::lock_guard<std::mutex> lock(mutex());
    return agent_list();
  }
  static void clear() {
    std::lock_guard<std::mutex> lock(mutex());
    physical_list().clear();
    agent_list().clear();
  }
  static curtain_native::detail::InputCallbacks callbacks() { return {&on_physical, &on_agent}; }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<PhysicalReport>& physical_list() {
    static std::vector<PhysicalReport> v;
    return v;
  }
  static std::vector<AgentReport>& agent_list() {
    static std::vector<AgentReport> v;
    return v;
  }
};

using RecorderA = Recorder<0>;
using RecorderB = Recorder<1>;

class NativeTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_all(); }
  void TearDown() override { reset_all(); }

  static void reset_all() {
    sim_world::reset_sim();
    RecorderA::clear();
    RecorderB::clear();
  }

  // Stores recorder A's callbacks without starting a tap thread, so the tap
  // callback can be driven directly.
  static void use_recorder_a() {
    curtain_native::detail::store_input_callbacks(RecorderA::callbacks());
  }

  // Runs one event through the tap callback; true when it passes.
  static bool decide(macsim::events::Event event) {
    return hid_tap_callback(nullptr, event.type, &event, nullptr) != nullptr;
  }
};

// A native test with a main queue of its own as the main dispatcher.
class MainQueueTest : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    main_ = std::make_shared<macsim::MainQueueThread>();
    macsim::install_main_dispatcher(main_);
  }
  void TearDown() override {
    macsim::install_main_dispatcher(nullptr);
    main_.reset();
    NativeTest::TearDown();
  }

  std::shared_ptr<macsim::MainQueueThread> main_;
};

inline macsim::events::Event event_of(std::uint32_t type, std::int64_t pid = 0) {
  macsim::events::Event e;
  e.type = type;
  e.source_pid = pid;
  return e;
}

inline macsim::events::Event key_down(std::int64_t code, std::u16string text = u"",
                                      std::uint64_t flags = 0, std::int64_t pid = 0) {
  auto e = event_of(macsim::events::kKeyDown, pid);
  e.key_code = code;
  e.text = std::move(text);
  e.flags = flags;
  return e;
}

}  // namespace native_test

// Platform parts for the lock flow that record what they were asked and
// can be told to fail or to hang, for failures the simulated platform
// cannot be made to show.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/engine/lock_requests.h"

namespace engine_test {

// Everything as SystemParts, but every rectangle push is recorded and the
// tap stop can be made to fail a number of times.
struct RecordingParts : curtain_core::lock_requests::SystemParts {
  struct RectPush {
    bool partial = false;
    std::vector<std::string> ids;
    bool operator==(const RectPush&) const = default;
  };

  void sync_locked_display_rects(bool partial,
                                 const std::vector<curtain_core::models::PhysicalDisplay>& d) {
    RectPush push{partial, {}};
    for (const auto& x : d) push.ids.push_back(x.hardware_id);
    {
      std::lock_guard<std::mutex> lock(mutex);
      rect_pushes.push_back(std::move(push));
    }
    SystemParts::sync_locked_display_rects(partial, d);
  }

  bool start_input_tap() { return tap_starts && SystemParts::start_input_tap(); }

  bool stop_input_tap() {
    stop_calls++;
    if (failing_stops > 0) {
      failing_stops--;
      return false;  // the tap lingers
    }
    return SystemParts::stop_input_tap();
  }

  std::vector<RectPush> pushes() {
    std::lock_guard<std::mutex> lock(mutex);
    return rect_pushes;
  }

  std::mutex mutex;
  std::vector<RectPush> rect_pushes;
  std::atomic<bool> tap_starts{true};
  std::atomic<int> failing_stops{0};
  std::atomic<int> stop_calls{0};
};

// Closing the shields hangs while the gate is armed, until it is opened.
struct HangingParts : curtain_core::lock_requests::SystemParts {
  bool close_all_shields(const deskapp::App& app) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (armed) {
        hanging = true;
        changed.notify_all();
        changed.wait(lock, [&] { return !armed; });
      }
    }
    return SystemParts::close_all_shields(app);
  }
  void arm() {
    std::lock_guard<std::mutex> lock(mutex);
    armed = true;
  }
  void open() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      armed = false;
    }
    changed.notify_all();
  }
  void wait_until_hanging() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return hanging; });
  }

  std::mutex mutex;
  std::condition_variable changed;
  bool armed = false;
  bool hanging = false;
};

}  // namespace engine_test

// A scripted desktop for the services' tests: the windows and applications
// it lists, how often it was asked, and what it was told to do.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "src/services/desktop_platform.h"

namespace services_test {

using namespace hushcurtain_apex_lib::apex_services;

class FakeDesktop final : public DesktopPlatform {
 public:
  struct Sync {
    std::string label;
    CoverPlacement placement;
  };

  void set_windows(DesktopWindowSnapshot snapshot) {
    std::lock_guard<std::mutex> lock(mutex_);
    windows_ = std::move(snapshot);
  }
  void set_apps(std::vector<RunningAppInfo> apps) {
    std::lock_guard<std::mutex> lock(mutex_);
    apps_ = std::move(apps);
  }
  int window_listings() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return window_listings_;
  }
  std::vector<Sync> syncs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return syncs_;
  }
  std::vector<std::string> activated() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return activated_;
  }

  std::vector<RunningAppInfo> list_running_apps() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return apps_;
  }
  DesktopWindowSnapshot list_onscreen_windows() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++window_listings_;
    return windows_;
  }
  void sync_cover(const deskapp::WebviewWindow& cover, const CoverPlacement& placement) override {
    std::lock_guard<std::mutex> lock(mutex_);
    syncs_.push_back({cover.label(), placement});
  }
  void activate_app(const std::string& bundle_id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    activated_.push_back(bundle_id);
  }

 private:
  mutable std::mutex mutex_;
  DesktopWindowSnapshot windows_;
  std::vector<RunningAppInfo> apps_;
  int window_listings_ = 0;
  std::vector<Sync> syncs_;
  std::vector<std::string> activated_;
};

inline OnScreenWindowInfo listed_window(std::uint32_t id, std::int32_t pid, std::string bundle,
                                        std::string owner, std::string title = "Doc",
                                        double x = 100, double y = 80, double w = 800,
                                        double h = 600) {
  return OnScreenWindowInfo{id, pid, std::move(bundle), std::move(owner), std::move(title), x, y,
                            w,  h};
}

}  // namespace services_test

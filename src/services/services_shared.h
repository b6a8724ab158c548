// The state that every ApexServicesManager clone shares (private to the
// services' sources).
#pragma once

#include <memory>
#include <mutex>

#include "src/services/desktop_platform.h"
#include "src/services/persisted_services.h"
#include "src/services/services_manager.h"
#include "src/services/stoppable_thread.h"

namespace hushcurtain_apex_lib::apex_services {

struct ApexServicesManager::Shared {
  Shared(ServicesInner initial, std::shared_ptr<DesktopPlatform> desktop,
         std::unique_ptr<ServicesFileWriter> file)
      : inner(std::move(initial)), platform(std::move(desktop)), writer(std::move(file)) {}

  std::mutex mutex;
  ServicesInner inner;
  std::shared_ptr<DesktopPlatform> platform;
  std::unique_ptr<ServicesFileWriter> writer;
  // Last, so that they stop before the rest goes.
  StoppableThread tracker;
  StoppableThread bluetooth_watcher;
};

}  // namespace hushcurtain_apex_lib::apex_services

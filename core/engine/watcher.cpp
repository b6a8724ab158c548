#include "core/engine/background_watcher.h"

namespace curtain_core::engine {

void SharedCurtainEngine::start_background_watcher(const deskapp::App& app) const {
  {
    auto inner = inner_->lock();
    if (inner->watcher_started) return;  // one watcher per engine
    inner->watcher_started = true;
  }
  start_watcher_thread(*this, app, std::make_shared<lock_requests::SystemParts>());
}

}  // namespace curtain_core::engine

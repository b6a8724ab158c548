// The two halves of a changing command's answer: publish a fresh snapshot
// to every web view, then build another one for the reply.
#pragma once

#include "core/engine/shared_curtain_engine.h"
#include "core/models/snapshot.h"
#include "deskapp/app.h"

namespace curtain_core::commands {

// Emission failures are ignored; the caller must not hold the engine lock.
inline models::FullAppSnapshot publish_and_snapshot(const deskapp::App& app,
                                                    const engine::SharedCurtainEngine& engine) {
  engine.broadcast_snapshot(app);
  return engine.snapshot(app);
}

}  // namespace curtain_core::commands

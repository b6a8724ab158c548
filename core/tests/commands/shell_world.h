// The simulated world of the shell tests: a fresh HOME, macsim reset with two
// displays and the Accessibility trust, and helpers to call commands as a
// web view and to read what the views received. Shared by the command and
// the runtime tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/engine/shared_curtain_engine.h"
#include "core/models/secrets.h"
#include "support/sim_world.h"

namespace shell_world {

using namespace std::chrono_literals;
using curtain_core::Text;
using curtain_core::engine::SharedCurtainEngine;
using deskapp::Json;
using sim_world::kDisplayA;
using sim_world::kDisplayB;
using sim_world::WorkerGate;

class ShellWorld : public sim_world::SimWorld {
 protected:
  // ---- the pages ----
  deskapp::IpcReply call(const std::string& label, const std::string& command,
                         Json args = Json::object()) {
    auto reply = sim_->invoke_and_wait(label, command, std::move(args), 10s);
    EXPECT_TRUE(reply.ok()) << command << ": " << (reply.ok() ? "" : reply.error().message);
    return reply.ok() ? reply.value() : deskapp::IpcReply{};
  }
  deskapp::IpcReply call_main(const std::string& command, Json args = Json::object()) {
    return call("main", command, std::move(args));
  }
  // The snapshots the main window received so far.
  std::size_t snapshots_received() { return received_snapshots().size(); }
  Json last_snapshot() {
    auto events = received_snapshots();
    return events.empty() ? Json() : events.back().payload();
  }

  // ---- the engine ----
  void set_password(const std::string& password) {
    auto inner = engine_->inner()->lock();
    inner->disk.pin_hash = curtain_core::models::secrets::hash_secret(password);
    inner->disk.settings.unlock.has_pin_set = true;
  }
};

// The JSON of a Text, as commands reject with it.
inline Json text_json(const std::string& key, Json params = Json()) {
  Json out = {{"key", key}};
  if (!params.is_null()) out["params"] = std::move(params);
  return out;
}

}  // namespace shell_world

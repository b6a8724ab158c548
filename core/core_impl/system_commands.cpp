#include "core/core_impl/system_commands.h"

#include <utility>

#include "macsim/commands.h"
#include "macsim/processes.h"

namespace curtain_core::core_impl::system {

struct ChildProcess::Handle {
  macsim::commands::Child child;
};

CommandOutput run_command(const std::vector<std::string>& argv) {
  macsim::commands::RunResult r = macsim::commands::run(argv);
  CommandOutput out;
  out.start_error = std::move(r.spawn_error);
  out.exit_status = r.exit_status;
  out.stdout_text = std::move(r.stdout_text);
  out.stderr_text = std::move(r.stderr_text);
  return out;
}

ChildProcess::ChildProcess(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    terminate();
    handle_ = std::move(other.handle_);
  }
  return *this;
}
ChildProcess::~ChildProcess() {
  terminate();
}

void ChildProcess::terminate() {
  if (!handle_) return;
  handle_->child.kill();
  (void)handle_->child.wait();
  handle_.reset();
}

std::optional<ChildProcess> spawn_silent(const std::vector<std::string>& argv) {
  macsim::commands::SpawnResult r = macsim::commands::spawn(argv);
  if (!r.child) return std::nullopt;
  return ChildProcess(std::make_unique<ChildProcess::Handle>(ChildProcess::Handle{*r.child}));
}

std::uint32_t own_process_id() {
  return static_cast<std::uint32_t>(macsim::processes::own_pid());
}

}  // namespace curtain_core::core_impl::system

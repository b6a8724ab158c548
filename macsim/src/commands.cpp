#include "macsim/commands.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "internal.h"

namespace macsim::commands {

using control::Response;

struct ChildState {
  std::uint32_t pid = 0;
  std::mutex mutex;
  std::condition_variable ended_cv;
  bool ended = false;
  bool killed = false;
  int exit_status = 0;
};

namespace {

constexpr const char* kNotFound = "No such file or directory";

struct Runner {
  std::mutex mutex;
  std::map<std::string, std::deque<Response>> one_shot;
  std::map<std::string, Response> defaults;
  std::vector<control::Invocation> invocations;
  std::vector<std::shared_ptr<ChildState>> children;
  std::vector<std::uint32_t> killed;
  std::uint32_t next_pid = 50000;
};

Runner& runner() {
  static Runner r;
  return r;
}

std::string base_name(const std::string& program) {
  auto slash = program.rfind('/');
  return slash == std::string::npos ? program : program.substr(slash + 1);
}

// Takes the answer for argv[0] (exact name first, then its last component).
Response take_response(Runner& r, const std::string& program) {
  for (const std::string& key : {program, base_name(program)}) {
    auto it = r.one_shot.find(key);
    if (it != r.one_shot.end() && !it->second.empty()) {
      Response response = std::move(it->second.front());
      it->second.pop_front();
      return response;
    }
  }
  for (const std::string& key : {program, base_name(program)}) {
    auto it = r.defaults.find(key);
    if (it != r.defaults.end()) return it->second;
  }
  Response missing;
  missing.spawn_error = kNotFound;
  return missing;
}

}  // namespace

std::uint32_t Child::pid() const {
  return state_ ? state_->pid : 0;
}

bool Child::kill() {
  if (!state_) return false;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->ended) return false;
    state_->ended = true;
    state_->killed = true;
    state_->ended_cv.notify_all();
  }
  Runner& r = runner();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.killed.push_back(state_->pid);
  return true;
}

std::optional<int> Child::wait() {
  if (!state_) return std::nullopt;
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->ended_cv.wait(lock, [&] { return state_->ended; });
  if (state_->killed) return std::nullopt;
  return state_->exit_status;
}

RunResult run(const std::vector<std::string>& argv) {
  Runner& r = runner();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.invocations.push_back({argv, false});
  RunResult result;
  if (argv.empty()) {
    result.spawn_error = kNotFound;
    return result;
  }
  Response response = take_response(r, argv[0]);
  result.spawn_error = response.spawn_error;
  if (result.started()) {
    result.exit_status = response.exit_status;
    result.stdout_text = response.stdout_text;
    result.stderr_text = response.stderr_text;
  }
  return result;
}

SpawnResult spawn(const std::vector<std::string>& argv) {
  Runner& r = runner();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.invocations.push_back({argv, true});
  SpawnResult result;
  if (argv.empty()) {
    result.error = kNotFound;
    return result;
  }
  Response response = take_response(r, argv[0]);
  if (response.spawn_error) {
    result.error = *response.spawn_error;
    return result;
  }
  auto state = std::make_shared<ChildState>();
  state->pid = r.next_pid++;
  state->exit_status = response.exit_status;
  state->ended = !response.keeps_running;
  r.children.push_back(state);
  result.child.emplace(state);
  return result;
}

namespace control {

void script(const std::string& program, Response response) {
  Runner& r = runner();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.one_shot[program].push_back(std::move(response));
}

void script_default(const std::string& program, Response response) {
  Runner& r = runner();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.defaults[program] = std::move(response);
}

std::vector<Invocation> invocations() {
  Runner& r = runner();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.invocations;
}

std::size_t running_children() {
  Runner& r = runner();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::size_t running = 0;
  for (const auto& child : r.children) {
    std::lock_guard<std::mutex> child_lock(child->mutex);
    if (!child->ended) ++running;
  }
  return running;
}

std::vector<std::uint32_t> killed_pids() {
  Runner& r = runner();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.killed;
}

}  // namespace control
}  // namespace macsim::commands

namespace macsim::detail {
void reset_commands() {
  auto& r = commands::runner();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.one_shot.clear();
  r.defaults.clear();
  r.invocations.clear();
  r.children.clear();
  r.killed.clear();
}
}  // namespace macsim::detail

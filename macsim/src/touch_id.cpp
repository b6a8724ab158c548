#include "macsim/touch_id.h"

#include <algorithm>
#include <mutex>

#include "internal.h"
#include "system_queue.h"

namespace macsim::touch_id {
namespace {

constexpr const char* kNotAvailable = "Biometry is not available on this device.";

struct Pending {
  control::Prompt prompt;
  std::weak_ptr<AuthContext> context;
  Reply reply;
};

struct State {
  std::mutex mutex;
  bool can_evaluate = false;
  Error check_error;
  std::vector<Pending> pending;
  std::vector<std::string> reasons;
  std::uint64_t next_id = 1;
  std::size_t live = 0;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

std::shared_ptr<AuthContext> AuthContext::create() {
  {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.live;
  }
  return std::shared_ptr<AuthContext>(new AuthContext());
}

AuthContext::~AuthContext() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  --s.live;
}

bool AuthContext::can_evaluate_policy(int policy, Error* error) const {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  const bool can = s.can_evaluate && policy == kPolicyDeviceOwnerAuthenticationWithBiometrics;
  if (error) *error = can ? Error{} : (s.can_evaluate ? Error{kNotAvailable} : s.check_error);
  return can;
}

void AuthContext::evaluate_policy(int policy, const std::string& localized_reason, Reply reply) {
  Error failure;
  if (!can_evaluate_policy(policy, &failure)) {
    // The system answers a policy it cannot evaluate soon, on its own thread.
    detail::system_queue_post([reply = std::move(reply), failure] {
      reply(false, failure ? failure : Error{kNotAvailable});
    });
    return;
  }
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  Pending p{{s.next_id++, policy, localized_reason}, weak_from_this(), std::move(reply)};
  s.reasons.push_back(localized_reason);
  s.pending.push_back(std::move(p));
}

namespace control {

void set_can_evaluate(bool can, Error error) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.can_evaluate = can;
  s.check_error = std::move(error);
}

std::vector<Prompt> pending_prompts() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<Prompt> prompts;
  for (const auto& p : s.pending) prompts.push_back(p.prompt);
  return prompts;
}

std::vector<std::string> shown_reasons() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.reasons;
}

bool answer(std::uint64_t id, bool success, Error error) {
  Pending taken;
  {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = std::find_if(s.pending.begin(), s.pending.end(),
                           [&](const Pending& p) { return p.prompt.id == id; });
    if (it == s.pending.end()) return false;
    taken = std::move(*it);
    s.pending.erase(it);
  }
  detail::system_queue_run_and_wait([&] {
    // A context released before the answer cancelled its evaluation.
    if (taken.context.expired()) {
      taken.reply(false, Error{kInvalidatedDescription});
    } else {
      taken.reply(success, error);
    }
    taken.reply = nullptr;  // drop what the reply holds on the system thread
  });
  return true;
}

std::size_t live_contexts() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.live;
}

}  // namespace control
}  // namespace macsim::touch_id

namespace macsim::detail {
void reset_touch_id() {
  std::vector<touch_id::Pending> dropped;
  {
    auto& s = touch_id::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.can_evaluate = false;
    s.check_error.reset();
    dropped.swap(s.pending);
    s.reasons.clear();
  }
  // Dropped outside the mutex: a reply may own the last reference to a context.
}
}  // namespace macsim::detail

// Touch ID: authentication contexts that can ask whether the biometric policy
// can be evaluated and evaluate it. Evaluation returns at once; the test
// answers later and the reply runs on a system thread. A context that is gone
// before the answer invalidates its evaluation: the reply then reports the
// cancellation instead of the test's answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace macsim::touch_id {

// System face.

inline constexpr int kPolicyDeviceOwnerAuthenticationWithBiometrics = 1;

// The error object of a failed check or evaluation: none when the system gave
// none; otherwise its localized description (which may be empty).
using Error = std::optional<std::string>;
using Reply = std::function<void(bool success, const Error& error)>;

class AuthContext : public std::enable_shared_from_this<AuthContext> {
 public:
  static std::shared_ptr<AuthContext> create();
  ~AuthContext();
  AuthContext(const AuthContext&) = delete;
  AuthContext& operator=(const AuthContext&) = delete;

  bool can_evaluate_policy(int policy, Error* error) const;
  // Starts an evaluation and returns at once; reply runs once, on a system
  // thread: when the test answers, or soon when the policy cannot be
  // evaluated. reset() drops unanswered evaluations without running them.
  void evaluate_policy(int policy, const std::string& localized_reason, Reply reply);

 private:
  AuthContext() = default;
};

// The description that an evaluation whose context is gone receives.
inline constexpr const char* kInvalidatedDescription =
    "The authentication context was invalidated.";

namespace control {

// Whether the policy can be evaluated, and the error object of a failed check.
void set_can_evaluate(bool can, Error error = std::nullopt);

struct Prompt {
  std::uint64_t id = 0;
  int policy = 0;
  std::string reason;
};
// Evaluations started and not yet answered, oldest first.
std::vector<Prompt> pending_prompts();
// Every reason shown, in order.
std::vector<std::string> shown_reasons();
// Answers one evaluation: its reply runs on a system thread and this returns
// after it has run. False when no such evaluation is pending.
bool answer(std::uint64_t id, bool success, Error error = std::nullopt);
// Contexts that exist now.
std::size_t live_contexts();

}  // namespace control
}  // namespace macsim::touch_id

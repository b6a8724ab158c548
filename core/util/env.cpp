#include "core/util/env.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <system_error>

namespace curtain_core::util {
namespace {

class SystemEnv : public Env {
 public:
  std::optional<std::string> get_var(const std::string& name) const override {
    const char* v = std::getenv(name.c_str());
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  }
  std::filesystem::path temp_dir() const override {
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : dir;
  }
  uid_t effective_uid() const override { return ::geteuid(); }
};

const SystemEnv kSystemEnv;
std::atomic<const Env*> g_env{&kSystemEnv};

}  // namespace

const Env& system_env() {
  return kSystemEnv;
}

const Env& env() {
  return *g_env.load(std::memory_order_acquire);
}

FakeEnv::FakeEnv() : temp_dir_("/tmp"), uid_(::geteuid()) {}

std::optional<std::string> FakeEnv::get_var(const std::string& name) const {
  auto it = vars_.find(name);
  if (it == vars_.end()) return std::nullopt;
  return it->second;
}

FakeEnv& FakeEnv::set_var(const std::string& name, std::string value) {
  vars_[name] = std::move(value);
  return *this;
}

FakeEnv& FakeEnv::unset_var(const std::string& name) {
  vars_.erase(name);
  return *this;
}

FakeEnv& FakeEnv::set_temp_dir(std::filesystem::path dir) {
  temp_dir_ = std::move(dir);
  return *this;
}

FakeEnv& FakeEnv::set_effective_uid(uid_t uid) {
  uid_ = uid;
  return *this;
}

ScopedEnv::ScopedEnv(const Env& e) : previous_(g_env.exchange(&e, std::memory_order_acq_rel)) {}

ScopedEnv::~ScopedEnv() {
  g_env.store(previous_, std::memory_order_release);
}

}  // namespace curtain_core::util

// The process environment (variables, temporary folder, user id) behind an
// interface, so that tests can point the data folder at a folder of their own.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace curtain_core::util {

class Env {
 public:
  virtual ~Env() = default;
  // The variable's bytes, or nothing when it is unset.
  virtual std::optional<std::string> get_var(const std::string& name) const = 0;
  virtual std::filesystem::path temp_dir() const = 0;
  virtual uid_t effective_uid() const = 0;
};

const Env& system_env();

// The environment in use now (the system's unless a test replaced it).
const Env& env();

// An environment with fixed contents. The user id defaults to the real one.
class FakeEnv : public Env {
 public:
  FakeEnv();

  std::optional<std::string> get_var(const std::string& name) const override;
  std::filesystem::path temp_dir() const override { return temp_dir_; }
  uid_t effective_uid() const override { return uid_; }

  FakeEnv& set_var(const std::string& name, std::string value);
  FakeEnv& unset_var(const std::string& name);
  FakeEnv& set_temp_dir(std::filesystem::path dir);
  FakeEnv& set_effective_uid(uid_t uid);

 private:
  std::map<std::string, std::string> vars_;
  std::filesystem::path temp_dir_;
  uid_t uid_;
};

// Installs an environment for its lifetime and restores the previous one.
// The environment must outlive the guard.
class ScopedEnv {
 public:
  explicit ScopedEnv(const Env& e);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const Env* previous_;
};

}  // namespace curtain_core::util

// One running instance per user, home folder and app identifier. The first
// launch listens on a Unix socket in a folder only the user can enter; a
// later launch connects to it, which asks the running instance to reopen,
// and then stops.
#pragma once

#include <glib.h>

#include <functional>
#include <memory>
#include <string>

#include "deskapp/result.h"

namespace deskapp::gtk {

class SingleInstance {
 public:
  // Claims the name for this process (`on_reopen` then runs on the main
  // loop for every later launch), or tells the running instance to reopen
  // and answers kAlreadyRunning.
  static Result<std::unique_ptr<SingleInstance>> claim(const std::string& identifier,
                                                       const std::string& product_name,
                                                       std::function<void()> on_reopen);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  const std::string& path() const { return path_; }

  // Where the socket of `identifier` lives for the current user and HOME.
  static std::string socket_path(const std::string& identifier);

 private:
  SingleInstance(int fd, std::string path, std::function<void()> on_reopen);
  static gboolean on_incoming(gint fd, GIOCondition condition, gpointer self);

  int fd_ = -1;
  std::string path_;
  std::function<void()> on_reopen_;
  guint watch_ = 0;
};

}  // namespace deskapp::gtk

// The IPC dispatcher: the invoke handler of the application. It matches the
// command name exactly (letter case included), reads the values the command
// lists, runs the body and answers with the reply or the error in the
// encodings the web front end expects:
//   a snapshot as its JSON object, an empty reply as null, a text as a JSON
//   string, a Text error as the JSON of the Text, plain-text errors as JSON
//   strings, and argument errors as the framework's own strings.
// "lock_screens", "emergency_unlock" and "verify_password_unlock" wait for a
// transition job that may need the main thread, so they run on the task
// pool; every other command runs at once on the main thread.
#pragma once

#include <span>
#include <string_view>

#include "deskapp/ipc.h"

namespace curtain_core::commands {

// Handles a known command (answering it, now or from the pool) and returns
// true; returns false for any other name, which the framework answers with
// its unknown-command error.
bool dispatch(const deskapp::Invocation& call);

// The names of every command, in table order.
std::span<const std::string_view> command_names();

// True for the three commands that run on the task pool.
bool runs_on_pool(std::string_view command);

}  // namespace curtain_core::commands

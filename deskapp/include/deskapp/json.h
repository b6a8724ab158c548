// JSON values of events, IPC arguments and replies.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace deskapp {

using Json = nlohmann::json;

// JSON the caller has already serialised. It is passed to the pages
// unchanged, so records keep the member order they were written in. It must
// be one valid JSON value; emitters and replies check it.
struct JsonText {
  std::string text;
};

}  // namespace deskapp

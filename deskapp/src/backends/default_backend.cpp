// Chooses the backend of an app built without one. Each compiled-in backend
// adds its case here (DESKAPP_HAVE_<NAME> comes from deskapp/CMakeLists.txt).
#include <cstdlib>
#include <string_view>

#include "deskapp/backend.h"
#include "deskapp/headless.h"

namespace deskapp {

std::shared_ptr<Backend> make_default_backend() {
  const char* chosen = std::getenv("DESKAPP_BACKEND");
  std::string_view name = chosen != nullptr ? chosen : "";
  if (name.empty() || name == "headless") return HeadlessBackend::create()->backend();
  return nullptr;  // a backend that is not compiled in
}

}  // namespace deskapp

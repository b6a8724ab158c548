// Chooses the backend of an app built without one. Each compiled-in backend
// adds its case here (DESKAPP_HAVE_<NAME> comes from deskapp/CMakeLists.txt).
#include <cstdlib>
#include <string_view>

#include "deskapp/backend.h"
#include "deskapp/headless.h"

namespace deskapp {

#if DESKAPP_HAVE_GTK
namespace detail {
std::shared_ptr<Backend> make_gtk_backend();  // src/backends/gtk/gtk_backend.cpp
}
#endif

std::shared_ptr<Backend> make_default_backend() {
  const char* chosen = std::getenv("DESKAPP_BACKEND");
  std::string_view name = chosen != nullptr ? chosen : "";
  if (name == "headless") return HeadlessBackend::create()->backend();
#if DESKAPP_HAVE_GTK
  if (name == "gtk") return detail::make_gtk_backend();
  const char* display = std::getenv("DISPLAY");
  if (name.empty() && display != nullptr && *display != '\0') return detail::make_gtk_backend();
#endif
  if (name.empty()) return HeadlessBackend::create()->backend();
  return nullptr;  // a backend that is not compiled in
}

}  // namespace deskapp

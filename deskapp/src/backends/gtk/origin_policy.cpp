#include "origin_policy.h"

#include <glib.h>

#include "deskapp/window.h"

namespace deskapp::gtk {
namespace {

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::optional<std::string> origin_of(std::string_view uri) {
  std::string text(uri);
  GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (parsed == nullptr) return std::nullopt;
  std::optional<std::string> origin;
  const char* host = g_uri_get_host(parsed);
  if (host != nullptr && *host != '\0') {
    std::string out = lower(g_uri_get_scheme(parsed)) + "://" + lower(host);
    int port = g_uri_get_port(parsed);
    std::string scheme = lower(g_uri_get_scheme(parsed));
    bool default_port = (scheme == "http" && port == 80) || (scheme == "https" && port == 443);
    if (port > 0 && !default_port) out += ":" + std::to_string(port);
    origin = out;
  }
  g_uri_unref(parsed);
  return origin;
}

OriginPolicy::OriginPolicy(const std::optional<std::string>& dev_url) : app_origin_(kAppOrigin) {
  if (dev_url) dev_origin_ = origin_of(*dev_url);
}

bool OriginPolicy::allows(std::string_view uri) const {
  auto origin = origin_of(uri);
  if (!origin) return false;
  return *origin == app_origin_ || (dev_origin_ && *origin == *dev_origin_);
}

}  // namespace deskapp::gtk

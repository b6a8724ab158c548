#include "asset_scheme.h"

#include <libsoup/soup.h>

#include <cstring>

#include "deskapp/window.h"

namespace deskapp::gtk {
namespace {

constexpr const char* kScheme = "deskapp";

void respond(WebKitURISchemeRequest* request, int status, const char* reason, GBytes* body,
             const std::string& mime, const std::optional<std::string>& csp) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  if (csp) soup_message_headers_append(headers, "Content-Security-Policy", csp->c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void respond_text(WebKitURISchemeRequest* request, int status, const char* reason,
                  const std::string& text) {
  GBytes* body = g_bytes_new(text.data(), text.size());
  respond(request, status, reason, body, "text/plain; charset=utf-8", std::nullopt);
  g_bytes_unref(body);
}

}  // namespace

AssetScheme::~AssetScheme() {
  for (auto& [key, cached] : cache_) g_bytes_unref(cached.bytes);
}

void AssetScheme::install(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kScheme, &AssetScheme::on_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

void AssetScheme::on_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<AssetScheme*>(self)->serve(request);
}

void AssetScheme::serve(WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method != nullptr && std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) {
    respond_text(request, 405, "Method Not Allowed", "only GET and HEAD are served");
    return;
  }
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
  if (uri == nullptr) {
    respond_text(request, 400, "Bad Request", "unreadable address");
    return;
  }
  const char* host = g_uri_get_host(uri);
  bool ours = host != nullptr && g_ascii_strcasecmp(host, "localhost") == 0;
  std::string path = g_uri_get_path(uri);
  g_uri_unref(uri);
  if (!ours) {
    respond_text(request, 403, "Forbidden",
                 std::string("only ") + std::string(kAppOrigin) + " is served");
    return;
  }

  std::string key = asset_key_for_path(path);
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    auto served = fetch_(webkit_uri_scheme_request_get_web_view(request), path);
    if (!served.ok()) {
      bool missing = served.error().code == ErrorCode::kNotFound;
      respond_text(request, missing ? 404 : 500, missing ? "Not Found" : "Internal Server Error",
                   served.error().message);
      return;
    }
    ServedAsset& asset = served.value();
    Cached cached;
    cached.bytes = g_bytes_new(asset.bytes.data(), asset.bytes.size());
    cached.mime = std::move(asset.mime);
    cached.csp = std::move(asset.csp);
    it = cache_.emplace(key, std::move(cached)).first;
  }
  respond(request, 200, "OK", it->second.bytes, it->second.mime, it->second.csp);
}

}  // namespace deskapp::gtk

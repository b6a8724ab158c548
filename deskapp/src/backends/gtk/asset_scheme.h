// The app's own URI scheme ("deskapp", origin kAppOrigin): serves the
// embedded asset table to the web views. Registered as secure (pages get a
// secure context) and CORS-enabled (module scripts and fetch work within
// the origin). Only GET and HEAD for host "localhost" are served.
#pragma once

#include <glib.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "deskapp/assets.h"
#include "deskapp/result.h"

namespace deskapp::gtk {

class AssetScheme {
 public:
  // `fetch(view, path)` asks the app for one asset (main thread).
  using Fetch = std::function<Result<ServedAsset>(WebKitWebView* view, const std::string& path)>;

  explicit AssetScheme(Fetch fetch) : fetch_(std::move(fetch)) {}
  ~AssetScheme();
  AssetScheme(const AssetScheme&) = delete;
  AssetScheme& operator=(const AssetScheme&) = delete;

  // Registers the scheme on `context`, which must not outlive this object.
  void install(WebKitWebContext* context);

 private:
  struct Cached {
    GBytes* bytes = nullptr;
    std::string mime;
    std::optional<std::string> csp;
  };
  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  void serve(WebKitURISchemeRequest* request);

  Fetch fetch_;
  // Decompressed assets by key: a lock opens one web view per screen, each
  // loading the same page and script.
  std::map<std::string, Cached> cache_;
};

}  // namespace deskapp::gtk

// Which addresses a web view may show: pages of the app's own origin and,
// when the app loads its pages from a development server, that server's.
// Everything else (other sites, other hosts of our scheme, file:, data:,
// about: and blob: documents) is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace deskapp::gtk {

// "scheme://host[:port]" of an absolute address, lower-cased; none when the
// address has no host.
std::optional<std::string> origin_of(std::string_view uri);

class OriginPolicy {
 public:
  explicit OriginPolicy(const std::optional<std::string>& dev_url = std::nullopt);
  bool allows(std::string_view uri) const;

 private:
  std::string app_origin_;
  std::optional<std::string> dev_origin_;
};

}  // namespace deskapp::gtk

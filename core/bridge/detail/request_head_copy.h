// The request line and headers as the consumer sees them, copied out of a
// parsed head.
#pragma once

#include <string_view>

#include "core/bridge/detail/boost_net.h"

#include "core/bridge/http_exchange.h"

namespace curtain_core::bridge::detail {

inline std::string_view view(boost::beast::string_view text) {
  return {text.data(), text.size()};
}

template <class Body>
RequestHead copy_head(const boost::beast::http::request<Body>& request) {
  namespace http = boost::beast::http;
  RequestHead head;
  head.method = std::string(view(request.method_string()));
  head.target = std::string(view(request.target()));
  head.version = request.version();
  for (const auto& field : request) {
    head.headers.push_back(
        {std::string(view(field.name_string())), std::string(view(field.value()))});
  }
  head.expects_continue =
      request.version() >= 11 && ascii_iequals(view(request[http::field::expect]), "100-continue");
  return head;
}

}  // namespace curtain_core::bridge::detail

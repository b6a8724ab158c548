// The bridge's request reading on arbitrary bytes, as the server reads a
// connection: the head with its limits, the copy the consumer sees, the
// token check, the body up to its limit, then every endpoint's record.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/bridge/detail/boost_net.h"
#include "core/bridge/detail/request_head_copy.h"
#include "core/bridge/request_records.h"
#include "core/bridge/token_check.h"

namespace {

namespace http = boost::beast::http;
using namespace curtain_core::bridge;

constexpr std::size_t kBodyLimit = 64 * 1024;

void read_records(std::string_view body) {
  (void)read_request<LockReq>(body);
  (void)read_request<AgentReq>(body);
  (void)read_request<PasswordUnlockReq>(body);
  (void)read_request<SetPasswordReq>(body);
  (void)read_request<RecoveryReq>(body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  boost::asio::const_buffer input(data, size);
  http::request_parser<http::empty_body> head_parser;
  head_parser.eager(false);
  head_parser.body_limit(std::numeric_limits<std::uint64_t>::max());
  boost::system::error_code ec;
  std::size_t used = 0;
  while (!head_parser.is_header_done()) {
    const std::size_t n = head_parser.put(input + used, ec);
    if (ec || n == 0) return 0;
    used += n;
  }
  const RequestHead head = detail::copy_head(head_parser.get());
  (void)token_matches(first_header(head, kTokenHeader), "0123456789abcdefABCDEF0123456789");
  if (head_parser.is_done()) {
    read_records({});
    return 0;
  }
  // The server answers a declared length over the limit before reading a
  // body, so no body parser ever sees one.
  if (const auto length = head_parser.content_length(); length && *length > kBodyLimit) return 0;
  http::request_parser<http::string_body> body_parser(std::move(head_parser));
  body_parser.body_limit(kBodyLimit);
  while (!body_parser.is_done()) {
    const std::size_t n = body_parser.put(input + used, ec);
    if (ec == http::error::need_more) {
      body_parser.put_eof(ec);
      break;
    }
    if (ec || n == 0) break;
    used += n;
  }
  read_records(body_parser.get().body());
  return 0;
}

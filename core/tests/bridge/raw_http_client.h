// A blocking loopback TCP client that writes raw bytes and reads replies
// byte for byte, so tests see exactly what the server sends (interim
// replies included) and when it closes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bridge_test {

struct RawResponse {
  unsigned status = 0;
  std::string status_line;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // First value of `name`, compared ignoring case; empty when absent.
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
};

class RawHttpClient {
 public:
  explicit RawHttpClient(std::uint16_t port, const char* address = "127.0.0.1");
  ~RawHttpClient();
  RawHttpClient(const RawHttpClient&) = delete;
  RawHttpClient& operator=(const RawHttpClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  bool send(std::string_view bytes);
  void shutdown_send();
  void close();

  // Next reply, interim ones included; a reply without Content-Length, or
  // read with `expect_body` false (HEAD), has no body. Nothing on timeout
  // or close.
  std::optional<RawResponse> read_response(
      std::chrono::milliseconds timeout = std::chrono::seconds(5), bool expect_body = true);
  // True when the server closes (or resets) within `timeout`, after
  // dropping anything still unread.
  bool closed_within(std::chrono::milliseconds timeout);
  // True when no byte arrives for `duration`.
  bool silent_for(std::chrono::milliseconds duration);
  // Bytes received so far and not yet consumed by read_response().
  const std::string& pending() const { return pending_; }

 private:
  // Reads once into pending_; 1 on data, 0 on close, -1 on timeout or error.
  int fill(std::chrono::milliseconds timeout);

  int fd_ = -1;
  std::string pending_;
};

// A request with the given method, target, extra header lines and body
// (Content-Length added when the body is not empty).
std::string make_request(std::string_view method, std::string_view target,
                         std::vector<std::string> header_lines = {}, std::string_view body = {});

}  // namespace bridge_test

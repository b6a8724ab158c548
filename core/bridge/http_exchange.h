// One HTTP request handed by the loopback server to its consumer, and the
// consumer's way back to the client: read the head, decide, optionally read
// the body (sending "100 Continue" first when the client waits for it), and
// answer once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace curtain_core::bridge {

namespace detail {
class HttpConnection;
}

// A header line as the client sent it: the name in its own letter case, the
// value without surrounding whitespace.
struct HttpHeader {
  std::string name;
  std::string value;
};

// The request line and headers, copied out of the parser.
struct RequestHead {
  std::string method;               // as sent, any token ("GET", "HEAD", "PURGE")
  std::string target;               // raw request target: no decoding, query kept
  unsigned version = 11;            // 10 for HTTP/1.0, 11 for HTTP/1.1
  std::vector<HttpHeader> headers;  // in the order they arrived
  bool expects_continue = false;    // HTTP/1.1 with "Expect: 100-continue"
};

enum class BodyReadStatus {
  complete,   // the whole body arrived
  too_large,  // over the body limit; nothing more is read
  failed,     // the client stalled, closed or sent a broken body
};

struct RequestBody {
  std::string bytes;  // what arrived before the read ended
  BodyReadStatus status = BodyReadStatus::complete;

  bool complete() const { return status == BodyReadStatus::complete; }
};

struct HttpReply {
  unsigned status = 200;     // a final status; anything outside 200-999 is sent as 500
  std::string content_type;  // empty: no Content-Type header
  std::string body;
  // Close after this reply even when the client wants to keep the connection.
  bool close_connection = false;
};

// Compares ignoring ASCII letter case, as header names are compared.
bool ascii_iequals(std::string_view a, std::string_view b);

// The value of the first header called `name` (ignoring ASCII case), if any.
std::optional<std::string_view> first_header(const RequestHead& head, std::string_view name);

// Move-only. Dropping an exchange that was never answered closes its
// connection. Not thread-safe: one consumer thread uses it at a time.
class HttpExchange {
 public:
  HttpExchange(HttpExchange&& other) noexcept;
  HttpExchange& operator=(HttpExchange&& other) noexcept;
  HttpExchange(const HttpExchange&) = delete;
  HttpExchange& operator=(const HttpExchange&) = delete;
  ~HttpExchange();

  const RequestHead& head() const { return *head_; }
  const std::string& method() const { return head_->method; }
  const std::string& target() const { return head_->target; }
  const std::vector<HttpHeader>& headers() const { return head_->headers; }
  bool expects_continue() const { return head_->expects_continue; }

  // Every value of the header `name` (compared ignoring ASCII case), in order.
  std::vector<std::string_view> header_values(std::string_view name) const;
  // The value of the first header called `name`, if any.
  std::optional<std::string_view> first_header(std::string_view name) const;

  // Reads the body, at most once, blocking until it has arrived, failed or
  // timed out; a request without a body reads as empty at once. Sends
  // "100 Continue" first when the client asked for it, except for a body
  // already known to exceed the limit. When the server read the body before
  // queueing the request, returns that at once.
  RequestBody read_body();

  // Queues the reply and returns at once; a client that went away is
  // ignored. Only the first call counts. The connection is kept for the
  // next request only when the client wants that, the reply does not ask to
  // close, and the body was read whole (or there was none): an unread body
  // is discarded with the connection, never parsed as a request.
  void respond(HttpReply reply);

  bool answered() const { return answered_; }

 private:
  friend class detail::HttpConnection;
  HttpExchange(std::shared_ptr<detail::HttpConnection> connection,
               std::shared_ptr<const RequestHead> head, bool has_body);
  HttpExchange(std::shared_ptr<detail::HttpConnection> connection,
               std::shared_ptr<const RequestHead> head, RequestBody body);
  void abandon();

  std::shared_ptr<detail::HttpConnection> connection_;
  std::shared_ptr<const RequestHead> head_;
  bool has_body_ = false;                  // known from the head: Content-Length > 0 or chunked
  std::optional<RequestBody> ready_body_;  // read by the server already
  bool body_read_ = false;
  bool answered_ = false;
};

}  // namespace curtain_core::bridge

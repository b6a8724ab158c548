#include "core/bridge/http_exchange.h"

#include <utility>

#include "core/bridge/detail/http_connection.h"

namespace curtain_core::bridge {

namespace {

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

HttpExchange::HttpExchange(std::shared_ptr<detail::HttpConnection> connection,
                           std::shared_ptr<const RequestHead> head, bool has_body)
    : connection_(std::move(connection)), head_(std::move(head)), has_body_(has_body) {}

HttpExchange::HttpExchange(std::shared_ptr<detail::HttpConnection> connection,
                           std::shared_ptr<const RequestHead> head, RequestBody body)
    : connection_(std::move(connection)),
      head_(std::move(head)),
      has_body_(!body.bytes.empty()),
      ready_body_(std::move(body)) {}

HttpExchange::HttpExchange(HttpExchange&& other) noexcept
    : connection_(std::move(other.connection_)),
      head_(std::move(other.head_)),
      has_body_(other.has_body_),
      ready_body_(std::move(other.ready_body_)),
      body_read_(other.body_read_),
      answered_(other.answered_) {}

HttpExchange& HttpExchange::operator=(HttpExchange&& other) noexcept {
  if (this != &other) {
    abandon();
    connection_ = std::move(other.connection_);
    head_ = std::move(other.head_);
    has_body_ = other.has_body_;
    ready_body_ = std::move(other.ready_body_);
    body_read_ = other.body_read_;
    answered_ = other.answered_;
  }
  return *this;
}

HttpExchange::~HttpExchange() {
  abandon();
}

void HttpExchange::abandon() {
  if (connection_ && !answered_) connection_->abandon();
  connection_.reset();
}

std::vector<std::string_view> HttpExchange::header_values(std::string_view name) const {
  std::vector<std::string_view> values;
  for (const HttpHeader& header : head_->headers) {
    if (ascii_iequals(header.name, name)) values.emplace_back(header.value);
  }
  return values;
}

std::optional<std::string_view> first_header(const RequestHead& head, std::string_view name) {
  for (const HttpHeader& header : head.headers) {
    if (ascii_iequals(header.name, name)) return std::string_view(header.value);
  }
  return std::nullopt;
}

std::optional<std::string_view> HttpExchange::first_header(std::string_view name) const {
  return bridge::first_header(*head_, name);
}

RequestBody HttpExchange::read_body() {
  if (!connection_ || body_read_ || answered_) return {{}, BodyReadStatus::failed};
  body_read_ = true;
  if (ready_body_) return std::move(*ready_body_);
  if (!has_body_) return {};  // nothing to wait for on the I/O thread
  return connection_->read_body();
}

void HttpExchange::respond(HttpReply reply) {
  if (!connection_ || answered_) return;
  answered_ = true;
  connection_->respond(std::move(reply));
}

}  // namespace curtain_core::bridge

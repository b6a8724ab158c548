#include "core/bridge/detail/http_connection.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "core/bridge/detail/request_head_copy.h"
#include "core/bridge/detail/server_core.h"
#include "core/bridge/http_date.h"

namespace curtain_core::bridge::detail {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

bool is_http_parse_error(const error_code& ec) {
  return ec.category() == http::make_error_code(http::error::bad_method).category() &&
         ec != http::error::end_of_stream && ec != http::error::partial_message;
}

// The date changes once a second; replies within one second share its text.
std::string date_now() {
  using namespace std::chrono;
  thread_local std::int64_t cached_second = -1;
  thread_local std::string cached_text;
  const auto now = system_clock::now();
  const std::int64_t second = duration_cast<seconds>(now.time_since_epoch()).count();
  if (second != cached_second) {
    cached_text = format_http_date(now);
    cached_second = second;
  }
  return cached_text;
}

}  // namespace

HttpConnection::HttpConnection(std::shared_ptr<ServerCore> core, tcp::socket socket)
    : core_(std::move(core)), stream_(std::move(socket)), timer_(core_->io()) {}

void HttpConnection::start() {
  // A new connection owes its first head soon after it arrived.
  wait_for_request(core_->options().head_timeout);
}

void HttpConnection::abort() {
  close();
}

bool HttpConnection::whole_head_waiting() {
  return !closed_ && peek_arrival(stream_.socket()) == Arrival::head;
}

void HttpConnection::wait_for_request(std::chrono::milliseconds deadline) {
  if (closed_) return;
  if (core_->shutting_down()) {
    close();
    return;
  }
  give_slot_back();
  stream_.expires_never();
  timer_.expires_after(deadline);
  timer_.async_wait([self = shared_from_this()](const error_code& ec) {
    if (!ec) self->close();  // nothing came in time: its own fault
  });
  stream_.socket().async_wait(
      tcp::socket::wait_read,
      [self = shared_from_this()](const error_code& ec) { self->on_readable(ec); });
}

void HttpConnection::on_readable(const error_code& ec) {
  if (closed_) return;
  if (ec) {
    close();
    return;
  }
  const Arrival arrival = peek_arrival(stream_.socket());
  if (arrival == Arrival::closed) {
    close();
    return;
  }
  if (arrival == Arrival::nothing) {
    stream_.socket().async_wait(
        tcp::socket::wait_read,
        [self = shared_from_this()](const error_code& again) { self->on_readable(again); });
    return;
  }
  // It has sent something: from here on, waiting is not its fault.
  timer_.cancel();
  waiting_for_slot_ = true;
  if (core_->request_slot(shared_from_this(), arrival == Arrival::head)) slot_granted();
}

void HttpConnection::slot_granted() {
  waiting_for_slot_ = false;
  has_slot_ = true;
  if (closed_) {
    give_slot_back();
    return;
  }
  read_head();
}

void HttpConnection::give_slot_back() {
  if (!has_slot_) return;
  has_slot_ = false;
  core_->release_slot();
}

void HttpConnection::read_head() {
  if (closed_) return;
  if (core_->shutting_down()) {
    close();
    return;
  }
  if (!resume_head_) {
    head_parser_.emplace();
    // The head parser must not judge Content-Length: the consumer decides on
    // the head first, then read_body() applies the limit. (Beast compares a
    // length against boost::none as if it were below every value.)
    head_parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    body_parser_.reset();
    reply_.reset();
    head_reply_.reset();
    head_.reset();
  }
  resume_head_ = false;
  // Its head has begun: it must end soon on a new connection; a kept one
  // may take longer.
  stream_.expires_after(requests_ == 0 ? core_->options().head_timeout
                                       : core_->options().idle_timeout);
  head_read_ = core_->head_read_started(this);
  http::async_read_header(
      stream_, buffer_, *head_parser_,
      [self = shared_from_this()](const error_code& ec, std::size_t) { self->on_head(ec); });
}

void HttpConnection::end_head_read() {
  if (!head_read_) return;
  core_->head_read_ended(*head_read_);
  head_read_.reset();
}

bool HttpConnection::yield_slot() {
  if (!head_read_ || yielding_ || closed_ || whole_head_waiting()) return false;
  yielding_ = true;
  stream_.cancel();
  return true;
}

void HttpConnection::on_head(const error_code& ec) {
  if (closed_) return;
  end_head_read();
  // Stopped to give its place to a whole request (unless the head came
  // first): what it has sent stays parsed, and it waits for a place again.
  const bool yielded = std::exchange(yielding_, false) && ec == asio::error::operation_aborted;
  if (yielded) {
    stream_.expires_never();
    resume_head_ = true;
    give_slot_back();
    waiting_for_slot_ = true;
    if (core_->request_slot(shared_from_this(), false)) slot_granted();
    return;
  }
  ++requests_;
  if (ec == http::error::header_limit) {
    reject_head(431);
    return;
  }
  if (ec) {
    if (is_http_parse_error(ec)) {
      reject_head(400);
    } else {
      close();  // the client left, or the head did not come in time
    }
    return;
  }
  // Parked until the consumer answers: no timer, no read.
  stream_.expires_never();

  const auto& request = head_parser_->get();
  auto head = std::make_shared<RequestHead>(copy_head(request));
  expects_continue_ = head->expects_continue;
  version_ = request.version();
  client_keep_alive_ = request.keep_alive();
  head_request_ = request.method() == http::verb::head;
  body_settled_ = head_parser_->is_done();
  head_ = std::move(head);

  const AdmitBody& admit = core_->options().admit_body;
  if (!admit) {
    core_->enqueue(HttpExchange(shared_from_this(), head_, !body_settled_));
    return;
  }
  if (!admit(*head_)) {
    // Refused on its head: the body stays unread.
    deliver({{}, body_settled_ ? BodyReadStatus::complete : BodyReadStatus::failed});
    return;
  }
  reading_eagerly_ = true;
  start_body();
}

void HttpConnection::deliver(RequestBody body) {
  reading_eagerly_ = false;
  const ServeInline& serve = core_->options().serve_inline;
  if (serve && core_->consumer_idle()) {
    if (std::optional<HttpReply> reply = serve(*head_, body)) {
      write_reply(std::move(*reply));
      return;
    }
  }
  core_->enqueue(HttpExchange(shared_from_this(), head_, std::move(body)));
}

void HttpConnection::reject_head(unsigned status) {
  auto& reply = reply_.emplace();
  reply.version(11);
  reply.result(status);
  reply.set(http::field::date, date_now());
  reply.keep_alive(false);
  reply.prepare_payload();
  stream_.expires_after(core_->options().write_timeout);
  http::async_write(stream_, *reply_,
                    [self = shared_from_this()](const error_code& ec, std::size_t) {
                      self->on_written(ec, false);
                    });
}

RequestBody HttpConnection::read_body() {
  std::unique_lock lock(core_->mutex);
  if (core_->stopped_locked()) return {{}, BodyReadStatus::failed};
  body_ready_ = false;
  body_ = {};
  asio::post(core_->io(), [self = shared_from_this()] { self->start_body(); });
  core_->changed.wait(lock, [this] { return body_ready_ || core_->stopped_locked(); });
  if (!body_ready_) return {{}, BodyReadStatus::failed};
  return std::move(body_);
}

void HttpConnection::start_body() {
  if (closed_ || !head_parser_) {
    finish_body(BodyReadStatus::failed);
    return;
  }
  if (head_parser_->is_done()) {
    finish_body(BodyReadStatus::complete);
    return;
  }
  const std::size_t limit = core_->options().body_limit;
  if (const auto length = head_parser_->content_length(); length && *length > limit) {
    // Known to be too large: no "100 Continue", nothing read.
    finish_body(BodyReadStatus::too_large);
    return;
  }
  body_parser_.emplace(std::move(*head_parser_));
  head_parser_.reset();
  body_parser_->body_limit(limit);  // counts chunked bodies as they arrive
  // At the deadline the read stops where it is and the request goes on with
  // what came: the connection stays open for the reply.
  stream_.expires_never();
  timer_.expires_after(core_->options().body_timeout);
  timer_.async_wait([self = shared_from_this()](const error_code& ec) {
    if (!ec && !self->closed_) self->stream_.cancel();
  });
  if (!expects_continue_) {
    read_body_bytes();
    return;
  }
  asio::async_write(stream_, asio::buffer(kContinue.data(), kContinue.size()),
                    [self = shared_from_this()](const error_code& ec, std::size_t) {
                      if (ec) {
                        self->finish_body(BodyReadStatus::failed);
                      } else {
                        self->read_body_bytes();
                      }
                    });
}

void HttpConnection::read_body_bytes() {
  http::async_read(stream_, buffer_, *body_parser_,
                   [self = shared_from_this()](const error_code& ec, std::size_t) {
                     if (!ec) {
                       self->body_settled_ = true;
                       self->finish_body(BodyReadStatus::complete);
                     } else if (ec == http::error::body_limit) {
                       self->finish_body(BodyReadStatus::too_large);
                     } else {
                       self->finish_body(BodyReadStatus::failed);
                     }
                   });
}

void HttpConnection::finish_body(BodyReadStatus status) {
  stream_.expires_never();
  timer_.cancel();
  if (reading_eagerly_) {
    deliver({body_parser_ ? std::move(body_parser_->get().body()) : std::string{}, status});
    return;
  }
  RequestBody body{body_parser_ ? std::move(body_parser_->get().body()) : std::string{}, status};
  {
    std::lock_guard lock(core_->mutex);
    body_ = std::move(body);
    body_ready_ = true;
  }
  core_->changed.notify_all();
}

void HttpConnection::respond(HttpReply reply) {
  core_->exchange_finished();
  core_->post_if_running([self = shared_from_this(), reply = std::move(reply)]() mutable {
    self->write_reply(std::move(reply));
  });
}

void HttpConnection::abandon() {
  core_->exchange_finished();
  core_->post_if_running([self = shared_from_this()] { self->close(); });
}

void HttpConnection::write_reply(HttpReply reply) {
  if (closed_) return;
  const bool keep_alive =
      client_keep_alive_ && !reply.close_connection && body_settled_ && !core_->shutting_down();
  const unsigned status = (reply.status >= 200 && reply.status <= 999) ? reply.status : 500;
  // These statuses carry no body; the serializer refuses one.
  if (status == 204 || status == 304) reply.body.clear();

  const auto fill = [&](auto& message) {
    message.version(version_);
    message.result(status);
    message.set(http::field::date, date_now());
    if (!reply.content_type.empty()) message.set(http::field::content_type, reply.content_type);
  };
  const auto done = [self = shared_from_this(), keep_alive](const error_code& ec, std::size_t) {
    self->on_written(ec, keep_alive);
  };

  stream_.expires_after(core_->options().write_timeout);
  if (head_request_) {
    // A reply to HEAD announces the length of the body it leaves out.
    auto& message = head_reply_.emplace();
    fill(message);
    message.content_length(reply.body.size());
    message.keep_alive(keep_alive);
    http::async_write(stream_, message, done);
  } else {
    auto& message = reply_.emplace();
    fill(message);
    message.body() = std::move(reply.body);
    message.keep_alive(keep_alive);
    message.prepare_payload();
    http::async_write(stream_, message, done);
  }
}

void HttpConnection::on_written(const error_code& ec, bool keep_alive) {
  if (closed_) return;
  if (ec) {
    close();
  } else if (keep_alive && buffer_.size() > 0) {
    read_head();  // the next request is here already
  } else if (keep_alive) {
    wait_for_request(core_->options().idle_timeout);
  } else {
    linger();
  }
}

void HttpConnection::linger() {
  if (core_->shutting_down()) {
    close();
    return;
  }
  // It owes nothing more and holds no place.
  give_slot_back();
  error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  // Whatever is still buffered or arrives is dropped unparsed.
  buffer_.consume(buffer_.size());
  stream_.expires_after(core_->options().linger_timeout);
  drain();
}

void HttpConnection::drain() {
  // Dropped bytes need no buffer of their own: one serves every
  // connection of this I/O thread.
  thread_local std::array<char, 16 * 1024> dropped;
  stream_.async_read_some(asio::buffer(dropped),
                          [self = shared_from_this()](const error_code& ec, std::size_t) {
                            if (ec) {
                              self->close();
                            } else {
                              self->drain();
                            }
                          });
}

void HttpConnection::close() {
  if (closed_) return;
  closed_ = true;
  end_head_read();
  give_slot_back();
  timer_.cancel();
  error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream_.close();
  core_->connection_closed(this);
}

}  // namespace curtain_core::bridge::detail

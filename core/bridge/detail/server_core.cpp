#include "core/bridge/detail/server_core.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "core/bridge/detail/http_connection.h"

namespace curtain_core::bridge::detail {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

ServerCore::ServerCore(LoopbackServerOptions options)
    : options_(std::move(options)),
      keep_running_(asio::make_work_guard(io_)),
      acceptor_(io_),
      accept_retry_(io_) {}

std::string ServerCore::listen(std::uint16_t port) {
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  boost::system::error_code ec;
  acceptor_.open(endpoint.protocol(), ec);
  // SO_REUSEADDR lets a restart bind while old connections sit in TIME_WAIT;
  // on Linux it never lets two sockets listen on one port (SO_REUSEPORT
  // would, and is left off).
  if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    return ec.message();
  }
  return {};
}

std::uint16_t ServerCore::bound_port() const {
  boost::system::error_code ec;
  const tcp::endpoint endpoint = acceptor_.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

void ServerCore::run() {
  accept_next();
  for (;;) {
    try {
      io_.run();
      return;
    } catch (...) {
      // A handler that throws loses only its own connection; keep serving.
    }
  }
}

bool ServerCore::post_if_running(std::function<void()> work) {
  std::lock_guard lock(mutex);
  if (stopped_) return false;
  asio::post(io_, std::move(work));
  return true;
}

// What the client has sent so far, left unread.
Arrival peek_arrival(tcp::socket& socket) {
  std::array<char, 8 * 1024> bytes;
  boost::system::error_code ec;
  socket.non_blocking(true, ec);
  if (ec) return Arrival::closed;
  const std::size_t n = socket.receive(asio::buffer(bytes), tcp::socket::message_peek, ec);
  if (ec == asio::error::would_block || ec == asio::error::try_again) return Arrival::nothing;
  if (ec || n == 0) return Arrival::closed;
  return std::string_view(bytes.data(), n).find("\r\n\r\n") != std::string_view::npos
             ? Arrival::head
             : Arrival::part_of_a_head;
}

bool ServerCore::waiting_full() const {
  return connections_.size() >= options_.max_connections + options_.max_waiting;
}

void ServerCore::accept_next() {
  if (shutting_down_) return;
  // Beyond the bound, newcomers stay in the listen backlog.
  if (waiting_full()) {
    accept_paused_ = true;
    return;
  }
  accept_paused_ = false;
  acceptor_.async_accept(
      [self = shared_from_this()](const boost::system::error_code& ec, tcp::socket socket) {
        self->on_accept(ec, std::move(socket));
      });
}

void ServerCore::on_accept(const boost::system::error_code& ec, tcp::socket socket) {
  if (shutting_down_) return;
  if (ec) {
    // Accept failures on a loopback listener are passing (descriptors or
    // memory exhausted, a peer that reset first): wait a little and go on.
    accept_retry_.expires_after(options_.accept_retry_delay);
    accept_retry_.async_wait([self = shared_from_this()](const boost::system::error_code& wait) {
      if (!wait) self->accept_next();
    });
    return;
  }
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  auto connection = std::make_shared<HttpConnection>(shared_from_this(), std::move(socket));
  connections_.emplace(connection.get(), connection);
  connection->start();
  accept_next();
}

bool ServerCore::request_slot(const std::shared_ptr<HttpConnection>& connection, bool whole_head) {
  if (slots_in_use_ < options_.max_connections && waiting_heads_.empty() &&
      waiting_partial_.empty()) {
    ++slots_in_use_;
    return true;
  }
  (whole_head ? waiting_heads_ : waiting_partial_).push_back(connection);
  // A whole request does not wait behind heads that trickle in: the one
  // that has read longest pauses (it is not closed) and waits again.
  if (whole_head && slots_in_use_ >= options_.max_connections) {
    for (HttpConnection* reader : head_readers_) {
      if (reader->yield_slot()) break;
    }
  }
  return false;
}

std::list<HttpConnection*>::iterator ServerCore::head_read_started(HttpConnection* connection) {
  return head_readers_.insert(head_readers_.end(), connection);
}

void ServerCore::head_read_ended(std::list<HttpConnection*>::iterator position) {
  head_readers_.erase(position);
}

void ServerCore::release_slot() {
  if (slots_in_use_ > 0) --slots_in_use_;
  // With nobody waiting the next request takes the place itself.
  if (waiting_heads_.empty() && waiting_partial_.empty()) return;
  // Not from inside the releasing connection's own call.
  asio::post(io_, [self = shared_from_this()] { self->grant_slots(); });
}

std::shared_ptr<HttpConnection> ServerCore::next_waiter() {
  // A complete request is served before one still on its way in, so that
  // slow senders cannot hold up those who have sent theirs.
  while (!waiting_heads_.empty()) {
    auto connection = std::move(waiting_heads_.front());
    waiting_heads_.pop_front();
    if (connection->waiting_for_slot()) return connection;
  }
  std::shared_ptr<HttpConnection> oldest;
  std::size_t oldest_index = 0;
  for (std::size_t i = 0; i < waiting_partial_.size();) {
    const auto& connection = waiting_partial_[i];
    if (!connection->waiting_for_slot()) {
      waiting_partial_.erase(waiting_partial_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (connection->whole_head_waiting()) {
      auto ready = connection;
      waiting_partial_.erase(waiting_partial_.begin() + static_cast<std::ptrdiff_t>(i));
      return ready;
    }
    if (!oldest) {
      oldest = connection;
      oldest_index = i;
    }
    ++i;
  }
  if (oldest) {
    waiting_partial_.erase(waiting_partial_.begin() + static_cast<std::ptrdiff_t>(oldest_index));
  }
  return oldest;
}

void ServerCore::grant_slots() {
  while (!shutting_down_ && slots_in_use_ < options_.max_connections) {
    std::shared_ptr<HttpConnection> connection = next_waiter();
    if (!connection) return;
    ++slots_in_use_;
    connection->slot_granted();
  }
}

void ServerCore::connection_closed(HttpConnection* connection) {
  connections_.erase(connection);
  if (accept_paused_ && !waiting_full()) accept_next();
}

bool ServerCore::consumer_idle() {
  std::lock_guard lock(mutex);
  return !stopped_ && unfinished_ == 0;
}

void ServerCore::exchange_finished() {
  std::lock_guard lock(mutex);
  if (unfinished_ > 0) --unfinished_;
}

void ServerCore::enqueue(HttpExchange exchange) {
  {
    std::lock_guard lock(mutex);
    if (stopped_) return;  // `exchange` is dropped after the lock is released
    queue_.push_back(std::move(exchange));
    ++unfinished_;
  }
  changed.notify_all();
}

std::optional<HttpExchange> ServerCore::take(std::optional<std::chrono::milliseconds> timeout) {
  std::unique_lock lock(mutex);
  const auto ready = [this] { return stopped_ || !queue_.empty(); };
  if (timeout) {
    if (!changed.wait_for(lock, *timeout, ready)) return std::nullopt;
  } else {
    changed.wait(lock, ready);
  }
  if (stopped_) return std::nullopt;
  HttpExchange exchange = std::move(queue_.front());
  queue_.pop_front();
  return exchange;
}

void ServerCore::stop() {
  std::deque<HttpExchange> dropped;
  {
    std::lock_guard lock(mutex);
    if (stopped_) return;
    stopped_ = true;
    dropped.swap(queue_);
    // The last thing ever posted: everything posted before runs first.
    asio::post(io_, [self = shared_from_this()] { self->shut_down(); });
  }
  changed.notify_all();
  // `dropped` goes here, outside the lock; the exchanges see the stop and
  // leave their connections to shut_down().
}

void ServerCore::shut_down() {
  shutting_down_ = true;
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  accept_retry_.cancel();
  std::vector<std::shared_ptr<HttpConnection>> open;
  for (auto& [raw, weak] : connections_) {
    if (auto connection = weak.lock()) open.push_back(std::move(connection));
  }
  for (auto& connection : open) connection->abort();
  connections_.clear();
  waiting_heads_.clear();
  waiting_partial_.clear();
  head_readers_.clear();
  // With the listener and the sockets closed, their handlers finish with
  // errors, and then run() returns.
  keep_running_.reset();
}

}  // namespace curtain_core::bridge::detail

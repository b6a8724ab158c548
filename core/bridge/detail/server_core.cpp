#include "core/bridge/detail/server_core.h"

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

void ServerCore::accept_next() {
  if (shutting_down_) return;
  if (connections_.size() >= options_.max_connections) {
    accept_paused_ = true;
    return;
  }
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

void ServerCore::connection_closed(HttpConnection* connection) {
  connections_.erase(connection);
  if (accept_paused_ && !shutting_down_ && connections_.size() < options_.max_connections) {
    accept_paused_ = false;
    accept_next();
  }
}

void ServerCore::enqueue(HttpExchange exchange) {
  {
    std::lock_guard lock(mutex);
    if (stopped_) return;  // `exchange` is dropped after the lock is released
    queue_.push_back(std::move(exchange));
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
  // With the listener and the sockets closed, their handlers finish with
  // errors, and then run() returns.
  keep_running_.reset();
}

}  // namespace curtain_core::bridge::detail

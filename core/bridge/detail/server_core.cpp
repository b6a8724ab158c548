#include "core/bridge/detail/server_core.h"

#include <array>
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
  const std::size_t n = ec ? 0 : socket.receive(asio::buffer(bytes), tcp::socket::message_peek, ec);
  if (ec || n == 0) return Arrival::nothing;
  return std::string_view(bytes.data(), n).find("\r\n\r\n") != std::string_view::npos
             ? Arrival::head
             : Arrival::part_of_a_head;
}

void ServerCore::accept_next() {
  if (shutting_down_) return;
  if (!parked_.empty()) {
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
  // Take what else waits in the backlog now, so that a flood of idle
  // connections costs one accept each and a client behind them gets its
  // turn quickly. A connection that has sent nothing although others queued
  // behind it gets no slot at the cap: a real client's head has arrived by
  // then (the last one taken may still be on its way, and is kept).
  // A client may be a moment late with its first bytes, so the silent ones
  // are looked at again once the whole batch is in, and only those still
  // silent then are closed.
  boost::system::error_code ignored;
  acceptor_.non_blocking(true, ignored);
  std::vector<tcp::socket> silent;
  std::optional<tcp::socket> current(std::move(socket));
  for (std::size_t taken = 1; current; ++taken) {
    std::optional<tcp::socket> next;
    if (taken < kAcceptBatch && parked_.empty()) {
      boost::system::error_code again;
      tcp::socket more = acceptor_.accept(again);
      if (!again) next.emplace(std::move(more));
    }
    const Arrival arrival = peek_arrival(*current);
    if (next && arrival == Arrival::nothing && connections_.size() >= options_.max_connections) {
      silent.push_back(std::move(*current));
    } else {
      parked_.push_back({std::move(*current), arrival == Arrival::head});
      make_room();
    }
    current = std::move(next);
  }
  for (tcp::socket& late : silent) {
    const Arrival arrival = peek_arrival(late);
    if (arrival == Arrival::nothing) {
      late.close(ignored);
    } else {
      parked_.push_back({std::move(late), arrival == Arrival::head});
      make_room();
    }
  }
  accept_next();
}

void ServerCore::make_room() {
  if (parked_.empty() || shutting_down_) return;
  // Connections that send nothing must not shut out the ones that do: the
  // one that has waited longest for its head makes room.
  // One whose whole head already waits in its socket is skipped: it is
  // about to be read, not idle.
  if (connections_.size() >= options_.max_connections) {
    for (auto it = waiting_heads_.begin(); it != waiting_heads_.end();) {
      auto found = connections_.find(*it);
      auto connection = found != connections_.end() ? found->second.lock() : nullptr;
      if (!connection) {
        it = waiting_heads_.erase(it);
        continue;
      }
      if (connection->whole_head_waiting()) {
        ++it;
        continue;
      }
      connection->abort();  // closing calls make_room() again
      return;
    }
  }
  if (connections_.size() >= options_.max_connections) return;  // every one has sent its head
  Parked newcomer = std::move(parked_.front());
  parked_.pop_front();
  admit(std::move(newcomer.socket), newcomer.head_arrived);
  if (!parked_.empty()) {
    make_room();
  } else if (accept_paused_) {
    accept_next();
  }
}

void ServerCore::admit(tcp::socket socket, bool head_arrived) {
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  auto connection =
      std::make_shared<HttpConnection>(shared_from_this(), std::move(socket), head_arrived);
  connections_.emplace(connection.get(), connection);
  connection->start();
}

void ServerCore::connection_closed(HttpConnection* connection) {
  connections_.erase(connection);
  make_room();
}

std::list<HttpConnection*>::iterator ServerCore::head_wait_started(HttpConnection* connection) {
  auto position = waiting_heads_.insert(waiting_heads_.end(), connection);
  // A parked newcomer may now push someone out; not from inside this
  // connection's own call.
  if (!parked_.empty()) asio::post(io_, [self = shared_from_this()] { self->make_room(); });
  return position;
}

void ServerCore::head_wait_ended(std::list<HttpConnection*>::iterator position) {
  waiting_heads_.erase(position);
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
  for (Parked& newcomer : parked_) newcomer.socket.close(ignored);
  parked_.clear();
  // With the listener and the sockets closed, their handlers finish with
  // errors, and then run() returns.
  keep_running_.reset();
}

}  // namespace curtain_core::bridge::detail

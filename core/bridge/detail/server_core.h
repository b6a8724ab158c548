// State shared by the server handle, its I/O thread, its connections and the
// exchanges in the consumer's hands. Members marked "I/O thread" are touched
// only by handlers on the I/O thread; the rest sit behind `mutex`.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/bridge/detail/boost_net.h"

#include "core/bridge/http_exchange.h"
#include "core/bridge/loopback_http_server.h"

namespace curtain_core::bridge::detail {

class HttpConnection;

enum class Arrival { closed, nothing, part_of_a_head, head };

// What the client has sent so far, left unread in the socket.
Arrival peek_arrival(boost::asio::ip::tcp::socket& socket);

class ServerCore : public std::enable_shared_from_this<ServerCore> {
 public:
  explicit ServerCore(LoopbackServerOptions options);

  // Opens, binds and listens on 127.0.0.1:port; empty on success.
  std::string listen(std::uint16_t port);
  std::uint16_t bound_port() const;

  // Runs the I/O loop until stop() has closed everything; I/O thread.
  void run();

  // Queues `work` for the I/O thread unless the server is stopping; the
  // check and the post are one step, so nothing is posted after shut-down.
  bool post_if_running(std::function<void()> work);

  // I/O thread: a parsed request for the consumer.
  void enqueue(HttpExchange exchange);
  // I/O thread: a connection is closed for good.
  void connection_closed(HttpConnection* connection);
  // I/O thread: a connection has bytes to read and wants a place among
  // those being served. True when it has one at once; else it waits and is
  // handed one later through HttpConnection::slot_granted().
  bool request_slot(const std::shared_ptr<HttpConnection>& connection, bool whole_head);
  // I/O thread: a connection gives its place back.
  void release_slot();
  // I/O thread: a connection with a place reads a head that has not come
  // whole yet; it may be asked to give its place to one whose head has.
  std::list<HttpConnection*>::iterator head_read_started(HttpConnection* connection);
  void head_read_ended(std::list<HttpConnection*>::iterator position);

  // True while nothing is queued or in the consumer's hands, so that a
  // request served on the I/O thread keeps its turn. Any thread.
  bool consumer_idle();
  // The consumer has answered or dropped one exchange it was handed.
  void exchange_finished();
  // I/O thread: true once shut-down has begun.
  bool shutting_down() const { return shutting_down_; }

  std::optional<HttpExchange> take(std::optional<std::chrono::milliseconds> timeout);
  void stop();

  const LoopbackServerOptions& options() const { return options_; }
  boost::asio::io_context& io() { return io_; }

  // Guards the queue, `stopped_` and every connection's body hand-over.
  std::mutex mutex;
  std::condition_variable changed;
  bool stopped_locked() const { return stopped_; }

 private:
  void accept_next();
  void on_accept(const boost::system::error_code& ec, boost::asio::ip::tcp::socket socket);
  bool waiting_full() const;
  // Hands free places to waiting connections.
  void grant_slots();
  std::shared_ptr<HttpConnection> next_waiter();
  void shut_down();

  const LoopbackServerOptions options_;
  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> keep_running_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer accept_retry_;

  // I/O thread.
  std::unordered_map<HttpConnection*, std::weak_ptr<HttpConnection>> connections_;
  std::size_t slots_in_use_ = 0;
  std::list<HttpConnection*> head_readers_;  // oldest first
  // Waiting for a place, oldest first: those whose whole head has arrived,
  // and those with part of one (looked at again when a place frees). Held
  // here, as no operation of theirs is pending meanwhile.
  std::deque<std::shared_ptr<HttpConnection>> waiting_heads_;
  std::deque<std::shared_ptr<HttpConnection>> waiting_partial_;
  bool accept_paused_ = false;
  bool shutting_down_ = false;

  // Behind `mutex`.
  std::deque<HttpExchange> queue_;
  std::size_t unfinished_ = 0;  // exchanges queued or in the consumer's hands
  bool stopped_ = false;
};

}  // namespace curtain_core::bridge::detail

// One accepted connection. All socket work runs on the I/O thread; the
// consumer's calls (body, reply, abandon) are posted there, and read_body()
// waits for its answer on the server's condition variable.
#pragma once

#include <chrono>
#include <list>
#include <memory>
#include <optional>

#include "core/bridge/detail/boost_net.h"

#include "core/bridge/http_exchange.h"

namespace curtain_core::bridge::detail {

class ServerCore;

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(std::shared_ptr<ServerCore> core, boost::asio::ip::tcp::socket socket);

  // I/O thread.
  void start();
  void abort();
  // True while it waits for a place among the connections being served.
  bool waiting_for_slot() const { return waiting_for_slot_ && !closed_; }
  // True when its whole next head waits unread in its socket.
  bool whole_head_waiting();
  // It has a place now: its head is read.
  void slot_granted();
  // Asked to give its place to a whole request: true when it pauses the
  // head it reads (and waits for a place again), false when it cannot.
  bool yield_slot();

  // Consumer thread.
  RequestBody read_body();
  void respond(HttpReply reply);
  void abandon();

 private:
  // Holds no place until the client sends something, and closes when it
  // has sent nothing within `deadline`.
  void wait_for_request(std::chrono::milliseconds deadline);
  void on_readable(const boost::system::error_code& ec);
  void give_slot_back();
  void read_head();
  void end_head_read();
  void on_head(const boost::system::error_code& ec);
  // Hands a complete request (or a refused head) on: served on the I/O
  // thread when the server allows it, else queued for the consumer.
  void deliver(RequestBody body);
  void reject_head(unsigned status);
  void start_body();
  void read_body_bytes();
  void finish_body(BodyReadStatus status);
  void write_reply(HttpReply reply);
  void on_written(const boost::system::error_code& ec, bool keep_alive);
  void linger();
  void drain();
  void close();

  // Declared first so that it goes last: the socket needs the I/O context.
  std::shared_ptr<ServerCore> core_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;

  // I/O thread: the deadline of a wait for the client's next bytes, or of
  // its body (which ends the body where it stopped, not the connection).
  boost::asio::steady_timer timer_;
  std::size_t requests_ = 0;  // how many it has sent
  bool has_slot_ = false;
  bool waiting_for_slot_ = false;
  // While a head is being read with a place: its entry in the server's list.
  std::optional<std::list<HttpConnection*>::iterator> head_read_;
  bool yielding_ = false;     // its head read was stopped to give the place away
  bool resume_head_ = false;  // the next head read goes on where it stopped

  // I/O thread: the request being served.
  std::shared_ptr<const RequestHead> head_;
  bool reading_eagerly_ = false;  // the body is read before the request is queued
  std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> head_parser_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> body_parser_;
  bool body_settled_ = false;  // the body was read whole, or there was none
  bool client_keep_alive_ = false;
  bool head_request_ = false;
  bool expects_continue_ = false;
  unsigned version_ = 11;
  std::optional<boost::beast::http::response<boost::beast::http::string_body>> reply_;
  std::optional<boost::beast::http::response<boost::beast::http::empty_body>> head_reply_;
  bool closed_ = false;

  // Behind the server's mutex: the body handed to the waiting consumer.
  bool body_ready_ = false;
  RequestBody body_;
};

}  // namespace curtain_core::bridge::detail

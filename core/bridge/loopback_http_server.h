// HTTP/1.1 server on 127.0.0.1 for one consumer thread. Its own I/O thread
// accepts connections, parses request heads and queues them; the consumer
// takes them strictly one after another with next() and answers each
// through its HttpExchange. A connection waits, unread, while its request
// is queued or being handled, so requests of one connection keep their order.
//
//   auto bound = LoopbackHttpServer::bind(47833);  // else a free port
//   while (auto exchange = bound.server->next()) {
//     if (!authorised(exchange->first_header("X-Curtain-Token"))) {
//       exchange->respond({401, "application/json", refusal, /*close_connection=*/true});
//       continue;  // body never read, no "100 Continue"
//     }
//     RequestBody body = exchange->read_body();
//     exchange->respond({200, "application/json", answer(*exchange, body)});
//   }
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/bridge/http_exchange.h"

namespace curtain_core::bridge {

namespace detail {
class ServerCore;
}

// Decides on a request head, on the I/O thread, before any body is read.
using AdmitBody = std::function<bool(const RequestHead& head)>;
// Serves a complete request on the I/O thread; nothing hands it on to the
// consumer thread.
using ServeInline =
    std::function<std::optional<HttpReply>(const RequestHead& head, const RequestBody& body)>;

struct LoopbackServerOptions {
  // Largest request body read; a larger one is reported as too large.
  std::size_t body_limit = 1024 * 1024;
  // A new connection must deliver its first request head within this.
  std::chrono::milliseconds head_timeout{1000};
  // A kept connection must deliver its next request head within this.
  std::chrono::milliseconds idle_timeout{30000};
  // Bounds reading a body.
  std::chrono::milliseconds body_timeout{10000};
  std::chrono::milliseconds write_timeout{10000};
  // After a reply that closes the connection, what the client still sends is
  // read and dropped for this long, so the reply is not lost to a reset.
  std::chrono::milliseconds linger_timeout{2000};
  // Connections being served at once: reading a head or body, queued,
  // handled or answered. One that has sent nothing yet, idles between
  // requests or lingers after its last reply holds no place; past the cap,
  // connections with a request wait their turn (a complete head first, then
  // in order of arrival) and none is closed to make room.
  std::size_t max_connections = 64;
  // Accepted connections holding no place, at most; beyond, new ones wait
  // in the listen backlog.
  std::size_t max_waiting = 4096;
  // Pause before accepting again after a failed accept (descriptors exhausted).
  std::chrono::milliseconds accept_retry_delay{100};

  // When set, the I/O thread reads the body of every head it admits before
  // the request is queued, so the consumer only sees complete requests (and
  // read_body() returns at once); a refused head is queued with its body
  // unread. Unset, the consumer reads the body itself with read_body().
  AdmitBody admit_body;
  // When set (with admit_body), a complete request is first offered to it
  // on the I/O thread, but only while no request is queued or in the
  // consumer's hands, so requests are still served one at a time in order.
  // A reply is sent from there; none hands the request to the consumer.
  ServeInline serve_inline;
};

class LoopbackHttpServer;

struct BindResult {
  std::unique_ptr<LoopbackHttpServer> server;  // null when binding failed
  std::string error;                           // why, when server is null
};

class LoopbackHttpServer {
 public:
  // Listens on 127.0.0.1:preferred_port, else on a port the system picks
  // (preferred_port 0 asks for that directly), and starts the I/O thread.
  // SO_REUSEPORT is never set, so a second server cannot share a port.
  static BindResult bind(std::uint16_t preferred_port, LoopbackServerOptions options = {});

  // Stops and joins the I/O thread.
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::uint16_t port() const { return port_; }

  // Blocks until a request is queued; nothing once the server is stopped.
  std::optional<HttpExchange> next();
  // Like next(), giving up after `timeout`.
  std::optional<HttpExchange> next_for(std::chrono::milliseconds timeout);

  // Closes the listener and every connection, drops queued requests and
  // wakes a consumer blocked in next() or read_body(). Any thread; idempotent.
  void stop();

 private:
  LoopbackHttpServer(std::shared_ptr<detail::ServerCore> core, std::uint16_t port);

  std::shared_ptr<detail::ServerCore> core_;
  std::uint16_t port_;
  std::thread io_thread_;
};

}  // namespace curtain_core::bridge

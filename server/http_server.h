// The service's HTTP layer over GNU libmicrohttpd, set up for clients that mean harm: a few
// event-driven threads that no slow client can hold, a deadline for the whole of a request's
// headers, connection caps in total and per address, a fixed memory pool per connection (which
// bounds the request line and the headers), no ranges, pipelined requests answered in order, and
// a stop that does not wait for anyone. A body is read only for the requests the owner names, up
// to a size, within a deadline, and within a memory budget shared by all connections.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;

namespace scores {

struct HttpLimits {
  int Threads = 4;                      // event-loop threads; each serves many connections
  unsigned Connections = 1000;          // open at once, in total
  unsigned ConnectionsPerAddress = 32;  // open at once from one address (0: no cap of its own)
  double HeaderSeconds = 5;             // from a connection's start, or the end of its last
                                        // reply, until the next request's headers are whole
  unsigned IdleSeconds = 10;            // the library's own time-out for a silent socket
  size_t ConnectionMemory = 32 * 1024;  // request line, headers and reply headers live in it
  size_t BodyBytes = 0;                 // the longest body read (0: none ever is)
  double BodySeconds = 30;              // from a body's headers until its last byte
  size_t BodyMemory = 64 << 20;         // bodies being read at once, in total, in bytes
  unsigned BodiesPerAddress = 2;        // bodies being read at once from one address (0: no cap
                                        // of its own, as behind a proxy)
};

struct HttpRequest {
  std::string Method;
  std::string Target;  // as the client sent it: path and query, not decoded
  std::string Peer;    // the address at the other end of the connection
  std::vector<std::pair<std::string, std::string>> Headers;  // in the order they came
  bool HasBody = false;                                      // the request announces a body
  size_t BodyLength = 0;              // the length it announced (0 without one)
  std::optional<std::string> Body{};  // the whole body, when it was read
  bool BodyCrowded = false;  // not read, for the bodies already being read take what is allowed

  // The value of the last header named `name` (any case); nothing when there is none.
  std::optional<std::string> Header(std::string_view name) const;
  bool Has(std::string_view name) const { return Header(name).has_value(); }
};

struct HttpReply {
  int Status = 200;
  std::string ContentType = "text/plain; charset=utf-8";
  std::string Body;
  std::vector<std::pair<std::string, std::string>> Headers;
};

// Why the library, or the deadline, ended a connection without a request reaching the handler.
enum class Refusal {
  Malformed,       // the library answered the request itself after its request line (bad
                   // headers, or more than the connection's memory holds)
  HeaderDeadline,  // the request's headers were not whole in time (a silent connection too)
  NoRequest,       // the connection closed without a whole request line: it sent nothing, or
                   // a line the library refused (too long, an HTTP version it does not speak)
  Connections,     // the address already had as many connections open as it may
  BodyCut,         // the connection ended, or ran out of time, before its body was whole
};
const char* RefusalName(Refusal refusal);

class HttpServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;
  // Called once for each refusal, on a server thread; `status` is what the library answered, 0
  // when it answered nothing.
  using RefusalHandler = std::function<void(const std::string& peer, Refusal why, int status)>;
  // Whether to read the body a request (its headers) announces; the handler is called once the
  // body is whole. A body not read is refused by the handler at once, and the connection closed.
  using BodyFilter = std::function<bool(const HttpRequest&)>;

  // A listening socket on host:port (0 for a free one), without SO_REUSEPORT: a port taken by
  // another program is an error, never shared. Nothing, and the reason in `error`, on failure.
  static std::optional<int> Listen(const std::string& host, int port, std::string& error);

  HttpServer(HttpLimits limits, Handler handler, RefusalHandler refused, BodyFilter takesBody = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Serves on `socket` (from Listen, which this takes over); false with `error` on failure.
  bool Start(int socket, std::string& error);
  int Port() const { return port_; }
  int OpenConnections() const { return open_.load(); }
  // Stops taking connections at once, gives requests in their handler up to `grace` to finish,
  // then closes every connection, whatever its client is doing.
  void Stop(std::chrono::milliseconds grace);

 private:
  struct Connection;
  using Clock = std::chrono::steady_clock;

  // The library's callbacks, with its own types, in http_server.cpp.
  friend struct HttpCallbacks;
  void Reap();
  // Takes room for a body of `bytes` from `peer`; false when there is none.
  bool ReserveBody(const std::string& peer, size_t bytes);
  void ReleaseBody(const std::string& peer, size_t bytes);

  HttpLimits limits_;
  Handler handler_;
  RefusalHandler refused_;
  BodyFilter takesBody_;
  MHD_Daemon* daemon_ = nullptr;
  int port_ = 0;
  std::atomic<int> open_ = 0;
  std::atomic<int> replying_ = 0;  // requests between their headers and their reply's end
  std::atomic<bool> stopping_ = false;

  std::mutex connectionsMutex_;
  std::unordered_set<Connection*> connections_;
  std::unordered_map<std::string, unsigned> perAddress_;        // open connections by peer
  std::unordered_map<std::string, unsigned> bodiesPerAddress_;  // bodies being read, by peer
  size_t bodyBytes_ = 0;  // room taken by the bodies being read; guarded by connectionsMutex_
  std::thread reaper_;
  std::mutex reaperMutex_;
  std::condition_variable reaperWake_;
  bool reaperStop_ = false;
};

}  // namespace scores

// The service's HTTP layer over GNU libmicrohttpd, set up for clients that mean harm: a few
// event-driven threads that no slow client can hold, a deadline for the whole of a request's
// headers, connection caps in total and per address, a fixed memory pool per connection (which
// bounds the request line and the headers), no ranges, pipelined requests answered in order, and
// a stop that does not wait for anyone.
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
};

struct HttpRequest {
  std::string Method;
  std::string Target;  // as the client sent it: path and query, not decoded
  std::string Peer;    // the address at the other end of the connection
  std::vector<std::pair<std::string, std::string>> Headers;  // in the order they came
  bool HasBody = false;  // the request announces a body (none is ever read)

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
};
const char* RefusalName(Refusal refusal);

class HttpServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;
  // Called once for each refusal, on a server thread; `status` is what the library answered, 0
  // when it answered nothing.
  using RefusalHandler = std::function<void(const std::string& peer, Refusal why, int status)>;

  // A listening socket on host:port (0 for a free one), without SO_REUSEPORT: a port taken by
  // another program is an error, never shared. Nothing, and the reason in `error`, on failure.
  static std::optional<int> Listen(const std::string& host, int port, std::string& error);

  HttpServer(HttpLimits limits, Handler handler, RefusalHandler refused);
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

  HttpLimits limits_;
  Handler handler_;
  RefusalHandler refused_;
  MHD_Daemon* daemon_ = nullptr;
  int port_ = 0;
  std::atomic<int> open_ = 0;
  std::atomic<int> replying_ = 0;  // requests between their headers and their reply's end
  std::atomic<bool> stopping_ = false;

  std::mutex connectionsMutex_;
  std::unordered_set<Connection*> connections_;
  std::unordered_map<std::string, unsigned> perAddress_;  // open connections by peer
  std::thread reaper_;
  std::mutex reaperMutex_;
  std::condition_variable reaperWake_;
  bool reaperStop_ = false;
};

}  // namespace scores

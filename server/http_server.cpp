#include "http_server.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>

namespace scores {

// One TCP connection. The library calls us for it on one thread at a time (the thread of the
// pool that accepted it); only the deadline and the cut mark are shared with the reaper.
struct HttpServer::Connection {
  int Fd = -1;
  std::string Peer;
  // Steady-clock nanoseconds by which the next request's headers must be whole; the largest
  // value while a request is being answered.
  std::atomic<int64_t> Deadline = 0;
  bool Cut = false;  // the reaper shut the socket down; guarded by connectionsMutex_

  std::string Target;      // of the request under way
  bool HaveLine = false;   // its request line has come
  bool Answered = false;   // its headers reached the handler
  bool Responded = false;  // its reply is queued
  int Requests = 0;        // requests answered in full on this connection
  int LibraryStatus = 0;   // what the library answered a request it refused itself
  bool Reading = false;    // its body is being read
  size_t BodyRoom = 0;     // bytes of the shared body budget it holds
  std::string Body;        // what came of it so far
};

const char* RefusalName(Refusal refusal) {
  switch (refusal) {
    case Refusal::Malformed:
      return "malformed";
    case Refusal::HeaderDeadline:
      return "header-deadline";
    case Refusal::NoRequest:
      return "no-request";
    case Refusal::Connections:
      return "connections";
    case Refusal::BodyCut:
      return "body-cut";
  }
  return "refused";
}

std::optional<std::string> HttpRequest::Header(std::string_view name) const {
  std::optional<std::string> found;
  for (const auto& [key, value] : Headers) {
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      found = value;
    }
  }
  return found;
}

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

std::string PeerOf(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address && address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address && address->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
              sizeof text);
  }
  return text;
}

// The announced body's length; nothing for a body without one (chunked), 0 for none.
std::optional<size_t> BodyLengthOf(MHD_Connection* connection) {
  const char* length =
      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
  if (MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING) !=
      nullptr) {
    return std::nullopt;
  }
  if (!length) {
    return 0;
  }
  const std::string_view text(length);
  if (text.empty() || text.size() > 15 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return static_cast<size_t>(std::stoull(std::string(text)));
}

int StatusOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_HTTP_STATUS);
  return info ? static_cast<int>(info->http_status) : 0;
}

}  // namespace

struct HttpCallbacks {
  // The library's own per-address cap closes a connection before anything of ours hears of
  // it; this one, checked first, lets the refusal be logged and counted.
  static MHD_Result Accept(void* self, const sockaddr* address, socklen_t) {
    auto* server = static_cast<HttpServer*>(self);
    const unsigned cap = server->limits_.ConnectionsPerAddress;
    if (cap == 0 || server->stopping_) {
      return MHD_YES;
    }
    std::string peer = PeerOf(address);
    {
      const std::lock_guard lock(server->connectionsMutex_);
      const auto open = server->perAddress_.find(peer);
      if (open == server->perAddress_.end() || open->second < cap) {
        return MHD_YES;
      }
    }
    if (server->refused_) {
      server->refused_(peer, Refusal::Connections, 0);
    }
    return MHD_NO;
  }

  static HttpServer::Connection* ConnectionOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<HttpServer::Connection*>(info->socket_context) : nullptr;
  }

  static void Notify(void* self, MHD_Connection* connection, void** context,
                     MHD_ConnectionNotificationCode code) {
    auto* server = static_cast<HttpServer*>(self);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto mine = std::make_unique<HttpServer::Connection>();
      if (const MHD_ConnectionInfo* fd =
              MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)) {
        mine->Fd = fd->connect_fd;
      }
      if (const MHD_ConnectionInfo* peer =
              MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
        mine->Peer = PeerOf(peer->client_addr);
      }
      mine->Deadline = NowNanos() + static_cast<int64_t>(server->limits_.HeaderSeconds * 1e9);
      {
        const std::lock_guard lock(server->connectionsMutex_);
        server->connections_.insert(mine.get());
        ++server->perAddress_[mine->Peer];
      }
      ++server->open_;
      *context = mine.release();
      return;
    }
    const std::unique_ptr<HttpServer::Connection> mine(
        static_cast<HttpServer::Connection*>(*context));
    if (!mine) {
      return;
    }
    *context = nullptr;
    // The library calls this before it closes the socket, so the reaper, which shuts sockets
    // down under the same lock, never reaches a number already given to a newer connection.
    bool cut = false;
    {
      const std::lock_guard lock(server->connectionsMutex_);
      server->connections_.erase(mine.get());
      cut = mine->Cut;
      const auto open = server->perAddress_.find(mine->Peer);
      if (open != server->perAddress_.end() && --open->second == 0) {
        server->perAddress_.erase(open);
      }
    }
    if (mine->HaveLine && mine->Answered) {
      --server->replying_;  // the reply never finished
    }
    const bool bodyCut = mine->Reading;
    ReleaseBody(*server, *mine);
    if (!server->stopping_ && server->refused_ && bodyCut) {
      server->refused_(mine->Peer, Refusal::BodyCut, 0);
    }
    if (!server->stopping_ && server->refused_) {
      if (mine->HaveLine && !mine->Answered) {
        const int status = mine->LibraryStatus ? mine->LibraryStatus : StatusOf(connection);
        server->refused_(mine->Peer, cut ? Refusal::HeaderDeadline : Refusal::Malformed,
                         cut ? 0 : status);
      } else if (mine->Requests == 0 && !mine->HaveLine) {
        server->refused_(mine->Peer, cut ? Refusal::HeaderDeadline : Refusal::NoRequest, 0);
      }
    }
    --server->open_;
  }

  static void ReleaseBody(HttpServer& server, HttpServer::Connection& mine) {
    if (mine.BodyRoom > 0) {
      server.ReleaseBody(mine.Peer, mine.BodyRoom);
    }
    mine.BodyRoom = 0;
    mine.Reading = false;
    mine.Body = std::string();
  }

  static HttpRequest RequestOf(MHD_Connection* connection, const HttpServer::Connection& mine,
                               std::string_view verb) {
    HttpRequest request;
    request.Method = std::string(verb);
    request.Target = mine.Target;
    request.Peer = mine.Peer;
    MHD_get_connection_values_n(
        connection, MHD_HEADER_KIND,
        [](void* headers, MHD_ValueKind, const char* key, size_t keySize, const char* value,
           size_t valueSize) {
          static_cast<HttpRequest*>(headers)->Headers.emplace_back(
              std::string(key, keySize), value ? std::string(value, valueSize) : std::string());
          return MHD_YES;
        },
        &request);
    return request;
  }

  // Called once the request line is in, before its headers; the whole target, query included.
  static void* RequestLine(void*, const char* uri, MHD_Connection* connection) {
    HttpServer::Connection* mine = ConnectionOf(connection);
    if (mine) {
      mine->Target = uri ? uri : "";
      mine->HaveLine = true;
      mine->Answered = false;
    }
    return mine;
  }

  static MHD_Result Answer(void* self, MHD_Connection* connection, const char*, const char* method,
                           const char*, const char* upload, size_t* uploadSize, void** context) {
    auto* server = static_cast<HttpServer*>(self);
    auto* mine = static_cast<HttpServer::Connection*>(*context);
    if (!mine) {
      return MHD_NO;
    }
    const std::string_view verb = method ? method : "";
    bool body = false;
    bool crowded = false;
    std::optional<size_t> length = 0;
    if (!mine->Answered) {
      // The first call: the headers are whole. A request that announces no body is answered
      // at the next call, once the library has seen that none follows (a reply queued now would
      // count as early and close the connection). A body the owner takes is read first, and
      // the request answered once it is whole. Any other is refused now, before its body: the
      // library then closes the connection instead of reading it.
      mine->Answered = true;
      mine->Responded = false;
      ++server->replying_;
      length = BodyLengthOf(connection);
      body = !length || *length > 0;
      if ((verb == "GET" || verb == "HEAD") && !body) {
        return MHD_YES;
      }
      if (verb == "POST" && length && *length > 0 && *length <= server->limits_.BodyBytes &&
          server->takesBody_) {
        HttpRequest headers = RequestOf(connection, *mine, verb);
        headers.HasBody = true;
        headers.BodyLength = *length;
        if (server->takesBody_(headers)) {
          if (server->ReserveBody(mine->Peer, *length)) {
            mine->Reading = true;
            mine->BodyRoom = *length;
            mine->Body.reserve(*length);
            mine->Deadline = NowNanos() + static_cast<int64_t>(server->limits_.BodySeconds * 1e9);
            return MHD_YES;
          }
          crowded = true;
        }
      }
    } else if (mine->Reading) {
      if (*uploadSize > 0) {
        // The library never passes more than the announced length.
        mine->Body.append(upload, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
      }
      body = true;
      length = mine->BodyRoom;
    } else if (mine->Responded || *uploadSize > 0) {
      *uploadSize = 0;
      return MHD_YES;
    }
    mine->Responded = true;
    mine->Deadline = std::numeric_limits<int64_t>::max();

    HttpRequest request = RequestOf(connection, *mine, verb);
    request.HasBody = body;
    request.BodyLength = length.value_or(0);
    request.BodyCrowded = crowded;
    if (mine->Reading) {
      request.Body = std::move(mine->Body);
      ReleaseBody(*server, *mine);
    }
    const HttpReply reply = server->handler_(request);

    MHD_Response* response = MHD_create_response_from_buffer(
        reply.Body.size(), const_cast<char*>(reply.Body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) {
      return MHD_NO;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.ContentType.c_str());
    for (const auto& [name, value] : reply.Headers) {
      MHD_add_response_header(response, name.c_str(), value.c_str());
    }
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(reply.Status), response);
    MHD_destroy_response(response);
    return queued;
  }

  static void Completed(void* self, MHD_Connection* connection, void** context,
                        MHD_RequestTerminationCode) {
    auto* server = static_cast<HttpServer*>(self);
    auto* mine = static_cast<HttpServer::Connection*>(*context);
    if (!mine) {
      return;
    }
    if (mine->HaveLine && !mine->Answered) {
      mine->LibraryStatus = StatusOf(connection);
    }
    if (mine->Reading) {
      ReleaseBody(*server, *mine);
      if (!server->stopping_ && server->refused_) {
        server->refused_(mine->Peer, Refusal::BodyCut, 0);
      }
    }
    if (mine->HaveLine && mine->Answered) {
      --server->replying_;
      ++mine->Requests;
      mine->HaveLine = false;
      mine->Answered = false;
      mine->Target.clear();
      // The next request on this connection has the same time for its headers, counted from
      // now: an idle kept-alive connection is closed when it runs out.
      mine->Deadline = NowNanos() + static_cast<int64_t>(server->limits_.HeaderSeconds * 1e9);
    }
  }
};

std::optional<int> HttpServer::Listen(const std::string& host, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string where = host + ":" + std::to_string(port);
  const int looked = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (looked != 0 || !found) {
    error = "cannot listen on " + where + ": " + gai_strerror(looked);
    return std::nullopt;
  }
  const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = "cannot listen on " + where + ": " + std::strerror(errno);
    freeaddrinfo(found);
    return std::nullopt;
  }
  // SO_REUSEADDR lets a restart bind while old connections linger in TIME_WAIT; on Linux it
  // never lets two listeners share a port. SO_REUSEPORT would, so it stays off.
  const int on = 1;
  const int off = 0;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &off, sizeof off);
  if (found->ai_family == AF_INET6) {
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  }
  const bool bound = bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, 1024) == 0;
  const int failure = errno;
  freeaddrinfo(found);
  if (!bound) {
    error = "cannot listen on " + where + ": " + std::strerror(failure);
    if (failure == EADDRINUSE) {
      error += " (another program, or another quasarball-scores, listens there)";
    }
    close(fd);
    return std::nullopt;
  }
  return fd;
}

HttpServer::HttpServer(HttpLimits limits, Handler handler, RefusalHandler refused,
                       BodyFilter takesBody)
    : limits_(limits),
      handler_(std::move(handler)),
      refused_(std::move(refused)),
      takesBody_(std::move(takesBody)) {}

bool HttpServer::ReserveBody(const std::string& peer, size_t bytes) {
  const std::lock_guard lock(connectionsMutex_);
  if (bodyBytes_ + bytes > limits_.BodyMemory) {
    return false;
  }
  if (limits_.BodiesPerAddress > 0) {
    unsigned& reading = bodiesPerAddress_[peer];
    if (reading >= limits_.BodiesPerAddress) {
      return false;
    }
    ++reading;
  }
  bodyBytes_ += bytes;
  return true;
}

void HttpServer::ReleaseBody(const std::string& peer, size_t bytes) {
  const std::lock_guard lock(connectionsMutex_);
  bodyBytes_ -= bytes;
  if (limits_.BodiesPerAddress > 0) {
    const auto reading = bodiesPerAddress_.find(peer);
    if (reading != bodiesPerAddress_.end() && --reading->second == 0) {
      bodiesPerAddress_.erase(reading);
    }
  }
}

HttpServer::~HttpServer() {
  Stop(std::chrono::milliseconds(0));
}

bool HttpServer::Start(int socket, std::string& error) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port_ =
        ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  }
  // Every connection's socket has its own deadline, kept by the reaper; the library's own
  // time-out catches a client that stops reading a reply.
  unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC;
  std::vector<MHD_OptionItem> options = {
      {MHD_OPTION_LISTEN_SOCKET, socket, nullptr},
      {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(limits_.Connections), nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(limits_.IdleSeconds), nullptr},
      {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(limits_.ConnectionMemory),
       nullptr},
      {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&HttpCallbacks::Notify), this},
      {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&HttpCallbacks::RequestLine), this},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&HttpCallbacks::Completed), this},
  };
  if (limits_.ConnectionsPerAddress > 0) {
    // Our own cap (Accept) counts a connection once the library has taken it, so threads
    // accepting at the same moment may each let one more through: the library's cap, a little
    // above ours, bounds that.
    options.push_back(
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT,
         static_cast<intptr_t>(limits_.ConnectionsPerAddress + std::max(limits_.Threads, 1)),
         nullptr});
  }
  if (limits_.Threads > 1) {
    options.push_back(
        {MHD_OPTION_THREAD_POOL_SIZE, static_cast<intptr_t>(limits_.Threads), nullptr});
  }
  options.push_back({MHD_OPTION_END, 0, nullptr});
  daemon_ = MHD_start_daemon(flags, 0, &HttpCallbacks::Accept, this, &HttpCallbacks::Answer, this,
                             MHD_OPTION_ARRAY, options.data(), MHD_OPTION_END);
  if (!daemon_) {
    error = "the HTTP library would not start";
    close(socket);
    return false;
  }
  reaper_ = std::thread([this] { Reap(); });
  return true;
}

void HttpServer::Reap() {
  std::unique_lock wait(reaperMutex_);
  auto trimmed = Clock::now();
  while (!reaperStop_) {
    reaperWake_.wait_for(wait, std::chrono::milliseconds(100));
    const int64_t now = NowNanos();
    {
      const std::lock_guard lock(connectionsMutex_);
      for (Connection* connection : connections_) {
        if (!connection->Cut && connection->Deadline.load() <= now) {
          // The library sees the end of the stream and closes the connection on its thread.
          shutdown(connection->Fd, SHUT_RDWR);
          connection->Cut = true;
        }
      }
    }
    // Connections come and go on several threads, each with its own heap arena; what they
    // freed goes back to the system now and then, so memory follows what is open now rather
    // than the most that ever was.
    if (Clock::now() - trimmed > std::chrono::seconds(10)) {
      malloc_trim(0);
      trimmed = Clock::now();
    }
  }
}

void HttpServer::Stop(std::chrono::milliseconds grace) {
  if (!daemon_) {
    return;
  }
  stopping_ = true;
  // No new connections from here on; the socket is ours again, but the library's threads may
  // still look at it until they end, so it is closed after them.
  const int listener = MHD_quiesce_daemon(daemon_);
  const auto end = Clock::now() + grace;
  while (replying_ > 0 && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
  if (listener >= 0) {
    close(listener);
  }
  {
    const std::lock_guard lock(reaperMutex_);
    reaperStop_ = true;
  }
  reaperWake_.notify_all();
  if (reaper_.joinable()) {
    reaper_.join();
  }
}

}  // namespace scores

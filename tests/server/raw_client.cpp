/*
 * Implements RawClient, a hand-written HTTP/1.1 client over one TCP socket. Fill polls for bytes
 * and appends them to buffer_, and both Read and Closed are built on it. Read calls Fill in 50 ms
 * slices until a whole header block and its Content-Length body are buffered, then parses them and
 * removes exactly that reply, leaving later bytes for the next Read. Once the peer ends the
 * stream, ended_ stays set and every later Fill fails. RawGet wraps one connect, send and read.
 */
#include "raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace scores_test {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

std::unique_ptr<RawClient> RawClient::Connect(int port, const std::string& from) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return nullptr;
  }
  // Owning the descriptor from here closes it on every failing return below.
  std::unique_ptr<RawClient> client(new RawClient(fd));
  sockaddr_in local{};
  local.sin_family = AF_INET;
  // Binding the local side to `from` before connect chooses which loopback address the server
  // sees. The zeroed sin_port lets the kernel pick the local port.
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<uint16_t>(port));
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    return nullptr;
  }
  return client;
}

RawClient::~RawClient() {
  close(fd_);
}

bool RawClient::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a send to a closed connection into an error return instead of SIGPIPE.
    // send may take only part of the bytes, so the loop sends the rest.
    const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

bool RawClient::Fill(double seconds) {
  if (ended_) {
    return false;
  }
  pollfd poller{fd_, POLLIN, 0};
  // A timeout or a poll error returns true with nothing appended: no data yet is not the end of
  // the stream.
  if (poll(&poller, 1, static_cast<int>(seconds * 1000)) <= 0) {
    return true;
  }
  char chunk[65536];
  const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
  // recv returns 0 for an orderly close and a negative value for an error; both end the stream for
  // good.
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  buffer_.append(chunk, static_cast<size_t>(got));
  return true;
}

std::optional<RawReply> RawClient::Read(double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  // left() gives the seconds remaining, never below zero.
  const auto left = [&] {
    return std::max(0.0, std::chrono::duration<double>(deadline - Clock::now()).count());
  };
  size_t end = std::string::npos;
  while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
    // Each Fill waits at most 50 ms or the time left, whichever is less, so the deadline is
    // checked often.
    if (left() <= 0 || !Fill(std::min(left(), 0.05))) {
      return std::nullopt;
    }
  }
  RawReply reply;
  const std::string head = buffer_.substr(0, end);
  // The status line needs at least "HTTP/1.x NNN", twelve characters. For "HTTP/1.1 200 OK", atoi
  // at offset 9 gives 200.
  if (head.size() < 12 || !head.starts_with("HTTP/1.")) {
    return std::nullopt;
  }
  reply.Status = std::atoi(head.c_str() + 9);
  // Each header line runs from just after one CRLF to the next. The last line has no CRLF inside
  // head, so next is npos and substr takes the rest. Names are lowercased, a repeated header keeps
  // its last value, and spaces after the colon are skipped.
  for (size_t at = head.find("\r\n"); at != std::string::npos;) {
    const size_t next = head.find("\r\n", at + 2);
    const std::string line =
        head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      reply.Headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    at = next;
  }
  // Without Content-Length the body is empty.
  const size_t length =
      reply.Headers.count("content-length") ? std::stoul(reply.Headers["content-length"]) : 0;
  while (buffer_.size() < end + 4 + length) {
    if (left() <= 0 || !Fill(std::min(left(), 0.05))) {
      return std::nullopt;
    }
  }
  reply.Body = buffer_.substr(end + 4, length);
  // Only this reply is erased, so a pipelined reply after it stays buffered.
  buffer_.erase(0, end + 4 + length);
  return reply;
}

bool RawClient::Closed(double seconds) {
  // Data arriving meanwhile is thrown away; only the end of the stream counts. If the connection
  // is still open at the deadline, the result is false.
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < deadline) {
    if (!Fill(0.05)) {
      return true;
    }
    buffer_.clear();
  }
  return false;
}

std::optional<RawReply> RawGet(int port, const std::string& target, const std::string& extraHeaders,
                               const std::string& from) {
  const std::unique_ptr<RawClient> client = RawClient::Connect(port, from);
  if (!client ||
      !client->Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n")) {
    return std::nullopt;
  }
  // The reply must arrive whole within five seconds.
  return client->Read(5);
}

}  // namespace scores_test

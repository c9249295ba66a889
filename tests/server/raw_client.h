// A client that speaks HTTP/1.1 by hand over one loopback connection, from any address of the
// loopback range, so a test can be as slow, as greedy or as malformed as an attacker.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace scores_test {

struct RawReply {
  int Status = 0;
  std::map<std::string, std::string> Headers;  // names in lower case
  std::string Body;
};

class RawClient {
 public:
  // Connects to 127.0.0.1:port from `from` (any 127.x.y.z); nothing when it cannot.
  static std::unique_ptr<RawClient> Connect(int port, const std::string& from = "127.0.0.1");
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  // False once the server no longer takes what we send.
  bool Send(std::string_view bytes);
  // One reply (its body by Content-Length); nothing when none came whole within `seconds`.
  std::optional<RawReply> Read(double seconds);
  // True when the server closed the connection within `seconds` (what came before is dropped).
  bool Closed(double seconds);

 private:
  explicit RawClient(int fd) : fd_(fd) {}
  // Appends what arrives within `seconds`; false at the end of the stream.
  bool Fill(double seconds);

  int fd_ = -1;
  std::string buffer_;
  bool ended_ = false;
};

// A whole GET on a fresh connection: "GET target HTTP/1.1", Host and the extra header lines
// (each ending in CRLF); nothing when no reply came within a few seconds.
std::optional<RawReply> RawGet(int port, const std::string& target,
                               const std::string& extraHeaders = "",
                               const std::string& from = "127.0.0.1");

}  // namespace scores_test

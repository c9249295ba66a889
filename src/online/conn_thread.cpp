#include "online/conn_thread.h"

#ifdef __linux__
#include <sys/resource.h>
#endif

#include "online/record_codec.h"

namespace {

constexpr const char* kVersionRequest = "/cgi/version.pl?version&prg=Quasarball";
constexpr const char* kUploadRequest = "/cgi/version.pl?hs&prg=Quasarball&inf=";
constexpr const char* kReplayRequest = "/cgi/replay?prg=Quasarball&rules=";
// The service already holds the replay: an earlier try sent it, and its reply was lost.
constexpr long kReplayThere = 409;
constexpr int kTokenField = 5;

// The upload waits for nobody: it yields to the game's own thread.
void LowerThisThreadsPriority() {
#ifdef __linux__
  setpriority(PRIO_PROCESS, 0, 19);  // on Linux this names the calling thread alone
#endif
}

}  // namespace

std::string VersionToken(std::string_view reply) {
  std::string_view field;
  for (int step = 0; step < kTokenField; ++step) {
    const size_t bar = reply.find('|');
    if (bar == std::string_view::npos) {
      field = {};
      reply = {};
      continue;
    }
    field = reply.substr(0, bar);
    reply.remove_prefix(bar + 1);
  }
  return std::string(field);
}

namespace {

// The token as a query value: its letters pass as they are, anything else percent-coded.
std::string QueryValue(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string coded;
  for (const char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      coded += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      coded += '%';
      coded += kHex[byte >> 4];
      coded += kHex[byte & 15];
    }
  }
  return coded;
}

}  // namespace

ConnThrd::ConnThrd(std::string serviceUrl, Result result, Limits limits, std::string storedToken)
    : serviceUrl_(std::move(serviceUrl)),
      result_(std::move(result)),
      limits_(limits),
      storedToken_(std::move(storedToken)) {}

ConnThrd::~ConnThrd() {
  abort_ = true;
  if (thread_.joinable()) {
    thread_.join();
  }
}

void ConnThrd::Start() {
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { Execute(); });
  }
}

// A failed upload request is a failure too: the player is asked whether to try again, and the
// local table is saved already. A try again after a failed replay sends the replay alone.
void ConnThrd::Execute() {
  LowerThisThreadsPriority();
  if (storedToken_.empty()) {
    const auto end = THttpClient::Clock::now() + limits_.total;
    auto deadline = [&] { return std::min(end, THttpClient::Clock::now() + limits_.request); };
    const THttpReply version =
        client_.Get(serviceUrl_ + kVersionRequest, limits_.connect, deadline(), abort_);
    if (!version.Ok || !version.Body.starts_with("OK")) {
      outcome_ = Outcome::Failed;
      return;
    }
    const std::string token = VersionToken(version.Body);
    const std::string record =
        BuildResultRecord(result_.Name, result_.Score, token, result_.Country);
    const THttpReply upload = client_.Get(serviceUrl_ + kUploadRequest + EncodeRecord(record),
                                          limits_.connect, deadline(), abort_);
    if (!upload.Ok) {
      outcome_ = Outcome::Failed;
      return;
    }
    storedToken_ = token;
  }
  if (result_.Replay.empty()) {
    outcome_ = Outcome::Sent;
    return;
  }
  const THttpReply replay = client_.Post(
      serviceUrl_ + kReplayRequest + std::to_string(result_.RulesVersion) +
          "&token=" + QueryValue(storedToken_),
      result_.Replay, limits_.connect, THttpClient::Clock::now() + limits_.replay, abort_);
  outcome_ = replay.Ok || replay.Status == kReplayThere ? Outcome::Sent : Outcome::Failed;
}

// The upload thread over real HTTP on loopback: against the high-score service itself, and
// against small servers of the test's own that answer wrongly, refuse, or never answer.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "online/conn_thread.h"
#include "online/record_codec.h"
#include "replay/rules_version.h"
#include "replay_fixture.h"
#include "scores_process.h"

namespace {

using namespace std::chrono_literals;
using Outcome = ConnThrd::Outcome;

// Waits for the thread's outcome, for at most `limit`.
Outcome Await(const ConnThrd& upload, std::chrono::seconds limit = 20s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (upload.Poll() == Outcome::Pending && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(5ms);
  return upload.Poll();
}

std::string Url(int port) {
  return "http://127.0.0.1:" + std::to_string(port);
}

// A service of the test's own: the version reply, the upload's and the replay's statuses are the
// test's to set; the last upload's `inf` and the last replay's query and bytes are kept.
class Responder {
 public:
  Responder(int versionStatus, std::string versionBody, int uploadStatus, int replayStatus = 202) {
    server_.Get("/cgi/version.pl",
                [=, this](const httplib::Request& request, httplib::Response& response) {
                  const std::lock_guard lock(mutex_);
                  if (request.has_param("version")) {
                    versions_++;
                    response.status = versionStatus;
                    response.set_content(versionBody, "text/plain");
                  } else {
                    uploads_++;
                    inf_ = request.get_param_value("inf");
                    response.status = uploadStatus;
                    response.set_content("OK", "text/plain");
                  }
                });
    server_.Post("/cgi/replay",
                 [=, this](const httplib::Request& request, httplib::Response& response) {
                   const std::lock_guard lock(mutex_);
                   replays_++;
                   replayQuery_ = "token=" + request.get_param_value("token") +
                                  "&rules=" + request.get_param_value("rules");
                   replay_ = request.body;
                   response.status = replayStatus;
                   response.set_content("OK", "text/plain");
                 });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running())
      std::this_thread::sleep_for(1ms);
  }
  ~Responder() {
    server_.stop();
    thread_.join();
  }
  int Port() const { return port_; }
  int Versions() const {
    const std::lock_guard lock(mutex_);
    return versions_;
  }
  int Uploads() const {
    const std::lock_guard lock(mutex_);
    return uploads_;
  }
  int Replays() const {
    const std::lock_guard lock(mutex_);
    return replays_;
  }
  std::string Inf() const {
    const std::lock_guard lock(mutex_);
    return inf_;
  }
  std::string ReplayQuery() const {
    const std::lock_guard lock(mutex_);
    return replayQuery_;
  }
  std::string Replay() const {
    const std::lock_guard lock(mutex_);
    return replay_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  mutable std::mutex mutex_;
  int versions_ = 0;
  int uploads_ = 0;
  int replays_ = 0;
  std::string inf_;
  std::string replayQuery_;
  std::string replay_;
  std::thread thread_;
};

// A port where nothing listens, and one where the system accepts connections that nobody ever
// answers.
struct Socket {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int port = 0;
  explicit Socket(bool listening) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    if (listening)
      listen(fd, 8);
  }
  ~Socket() { close(fd); }
};

const ConnThrd::Result kResult{"Bob", 500, "UK"};
const ConnThrd::Result kWithReplay{"Bob", 500, "UK", {0x89, 'Q', 'B', 0, 0xff}, 7};

TEST(VersionToken, IsTheFifthFieldOfTheReply) {
  const struct {
    const char* reply;
    const char* token;
  } kCases[] = {
      {"OK|a|b|c|d|e", "d"},
      {"OK|quasarball-scores|1|Hello|ABCDEFGHJKLMNPQR|", "ABCDEFGHJKLMNPQR"},
      {"OK", ""},
      {"OK|a|b|c|d", ""},  // no separator after the fifth field: it is not there
      {"OK||||x|", "x"},
      {"", ""},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(VersionToken(c.reply), c.token) << c.reply;
}

// The game's three requests to the service itself, with a replay the rules re-run: the result is
// verified and listed.
TEST(Upload, AResultAndItsReplaySentToTheServiceAreVerifiedOnItsWorldPage) {
  const auto replay = scores_test::IdleReplay(QB_VERIFIER, 300);
  ASSERT_TRUE(replay);
  scores_test::TempFolder folder;
  auto service = scores_test::ScoresProcess::Start(
      folder.File("scores.sqlite"), {"--verifier", QB_VERIFIER, "--verify-memory", "0"},
      folder.File("log.txt"));
  ASSERT_TRUE(service);
  ConnThrd upload(
      Url(service->Port()),
      {"Bob", replay->Reached.Score, "UK",
       std::vector<uint8_t>(replay->Bytes.begin(), replay->Bytes.end()), kRulesVersion});
  upload.Start();
  EXPECT_EQ(Await(upload), Outcome::Sent);

  httplib::Client client("127.0.0.1", service->Port());
  std::string listed;
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (listed.find("\"Bob\"") == std::string::npos && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(20ms);
    const auto page = client.Get("/cgi/version.pl?prg=Quasarball&show&type=0&format=json");
    ASSERT_TRUE(page);
    listed = page->body;
  }
  EXPECT_NE(listed.find(R"("name":"Bob","country":"UK")"), std::string::npos) << listed;
  EXPECT_NE(listed.find(R"("verified":true)"), std::string::npos) << listed;
}

// The replay goes third, as the request's body, under the version reply's token; without one
// nothing follows the record.
TEST(Upload, TheReplayFollowsTheRecordUnderItsToken) {
  Responder responder(200, "OK|a|b|c|tok|", 200);
  ConnThrd upload(Url(responder.Port()), kWithReplay);
  upload.Start();
  ASSERT_EQ(Await(upload), Outcome::Sent);
  EXPECT_EQ(responder.Uploads(), 1);
  EXPECT_EQ(responder.Replays(), 1);
  EXPECT_EQ(responder.ReplayQuery(), "token=tok&rules=7");
  EXPECT_EQ(responder.Replay(), std::string("\x89QB\0\xff", 5));

  ConnThrd recordAlone(Url(responder.Port()), kResult);
  recordAlone.Start();
  ASSERT_EQ(Await(recordAlone), Outcome::Sent);
  EXPECT_EQ(responder.Replays(), 1);
}

// A replay the service refuses, or that does not arrive, fails the upload; the record is stored
// by then, and a try again under its token sends the replay alone. A service that holds the
// replay already (the reply to an earlier try was lost) has it: that is no failure.
TEST(Upload, AFailedReplayIsTriedAgainAlone) {
  const struct {
    int replayStatus;
    Outcome outcome;
  } kCases[] = {
      {202, Outcome::Sent},   {200, Outcome::Sent},   {409, Outcome::Sent},
      {400, Outcome::Failed}, {429, Outcome::Failed}, {500, Outcome::Failed},
  };
  for (const auto& c : kCases) {
    Responder responder(200, "OK|a|b|c|tok|", 200, c.replayStatus);
    ConnThrd upload(Url(responder.Port()), kWithReplay);
    upload.Start();
    EXPECT_EQ(Await(upload), c.outcome) << c.replayStatus;
    EXPECT_EQ(upload.StoredToken(), c.outcome == Outcome::Failed ? "tok" : "") << c.replayStatus;
  }

  Responder later(200, "OK|a|b|c|other|", 200);
  ConnThrd again(Url(later.Port()), kWithReplay, {}, "tok");
  again.Start();
  ASSERT_EQ(Await(again), Outcome::Sent);
  EXPECT_EQ(later.Versions(), 0);
  EXPECT_EQ(later.Uploads(), 0);
  EXPECT_EQ(later.ReplayQuery(), "token=tok&rules=7");

  // A failed record leaves nothing stored to try the replay under.
  Responder refusing(200, "OK|a|b|c|tok|", 500);
  ConnThrd failed(Url(refusing.Port()), kWithReplay);
  failed.Start();
  EXPECT_EQ(Await(failed), Outcome::Failed);
  EXPECT_EQ(failed.StoredToken(), "");
  EXPECT_EQ(refusing.Replays(), 0);
}

// Each row: the version reply's status and text, the upload's status, the outcome, and whether
// an upload was sent at all.
TEST(Upload, EveryWrongAnswerIsAFailure) {
  const struct {
    int versionStatus;
    const char* versionBody;
    int uploadStatus;
    Outcome outcome;
    int uploads;
  } kCases[] = {
      {200, "OK|a|b|c|d|", 200, Outcome::Sent, 1},
      {200, "OK", 200, Outcome::Sent, 1},
      {200, "ok|a|b|c|d|", 200, Outcome::Failed, 0},
      {200, "NO", 200, Outcome::Failed, 0},
      {500, "OK|a|b|c|d|", 200, Outcome::Failed, 0},
      {200, "OK|a|b|c|d|", 500, Outcome::Failed, 1},  // the upload itself failed: say so
      {200, "OK|a|b|c|d|", 404, Outcome::Failed, 1},
  };
  for (const auto& c : kCases) {
    Responder responder(c.versionStatus, c.versionBody, c.uploadStatus);
    ConnThrd upload(Url(responder.Port()), kResult);
    upload.Start();
    EXPECT_EQ(Await(upload), c.outcome) << c.versionBody << " " << c.uploadStatus;
    EXPECT_EQ(responder.Uploads(), c.uploads) << c.versionBody << " " << c.uploadStatus;
  }
}

TEST(Upload, TheRecordSentIsTheGamesEncodedResult) {
  Responder responder(200, "OK|a|b|c|tok|", 200);
  ConnThrd upload(Url(responder.Port()), kResult);
  upload.Start();
  ASSERT_EQ(Await(upload), Outcome::Sent);
  EXPECT_EQ(DecodeRecord(responder.Inf()), "type=0|name=Bob|score=500|key=Q|p=tok|add=UK|z=000");
}

// The version reply is read up to 4 KiB and no more: a huge token cannot make the upload's
// address huge.
TEST(Upload, AVersionReplyIsReadUpTo4KiB) {
  for (const size_t tokenLength : {size_t{3000}, size_t{1} << 20}) {
    Responder responder(200, "OK|a|b|c|" + std::string(tokenLength, 'x') + "|", 200);
    ConnThrd upload(Url(responder.Port()), kResult);
    upload.Start();
    EXPECT_EQ(Await(upload), Outcome::Sent) << tokenLength;
    const auto record = DecodeRecord(responder.Inf());
    ASSERT_TRUE(record) << tokenLength;
    EXPECT_LT(record->size(), THttpClient::kMaxBody + 100) << tokenLength;
    // A token whose end lies past the first 4 KiB never came: it is empty.
    EXPECT_EQ(record->find("|p=xxx") != std::string::npos, tokenLength == 3000) << tokenLength;
  }
}

TEST(Upload, ARefusedConnectionFails) {
  const Socket closed(false);
  ConnThrd upload(Url(closed.port), kResult);
  upload.Start();
  EXPECT_EQ(Await(upload), Outcome::Failed);
}

TEST(Upload, AServiceThatNeverAnswersFailsWhenTheTimeRunsOut) {
  const Socket silent(true);
  ConnThrd upload(Url(silent.port), kResult, {500ms, 1000ms, 1500ms});
  upload.Start();
  EXPECT_EQ(Await(upload, 10s), Outcome::Failed);
}

// Leaving the game mid-upload: the transfer is abandoned and the thread joined at once, long
// before the 15 s a silent service would otherwise take.
TEST(Upload, DestroyingARunningUploadAbandonsItAtOnce) {
  const Socket silent(true);
  auto upload = std::make_unique<ConnThrd>(Url(silent.port), kResult);
  upload->Start();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(upload->Poll(), Outcome::Pending);
  const auto before = std::chrono::steady_clock::now();
  upload.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
}

TEST(Upload, AnUploadNeverStartedSendsNothing) {
  Responder responder(200, "OK|a|b|c|d|", 200);
  { ConnThrd upload(Url(responder.Port()), kResult); }
  EXPECT_EQ(responder.Uploads(), 0);
}

}  // namespace

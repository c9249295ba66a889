// The replay that follows an upload, over loopback HTTP to the real server: verified by the real
// quasarball-verify, or refused; kept and served; what the world table shows of each; and the
// posts and verifiers that mean harm (the verifiers are stand-ins that hang, crash, grow or spin).
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "online/record_codec.h"
#include "raw_client.h"
#include "replay/rules_version.h"
#include "replay_fixture.h"
#include "scores_process.h"

namespace {

using namespace std::chrono_literals;
using scores_test::RawClient;
using scores_test::ScoresProcess;
using scores_test::TempFolder;
using scores_test::TokenOf;

// kVersion is the game's version request, whose reply holds the token read by TokenOf. kWorld is
// the world table as JSON; appending "&all" also lists unverified results.
const std::string kVersion = "/cgi/version.pl?version&prg=Quasarball";
const std::string kWorld = "/cgi/version.pl?prg=Quasarball&show&type=0&format=json";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Finds a metric line "name value" by the newline before it and parses the number after the space.
// A metric that is missing, or sits on the page's first line, reads as 0. Example: "\nx 3\n" with
// name "x" parses 3.
long Metric(const std::string& page, const std::string& name) {
  const size_t at = page.find("\n" + name + " ");
  return at == std::string::npos ? 0 : std::stol(page.substr(at + name.size() + 2));
}

// rules defaults to the current version, so a test can post a replay made under other rules.
std::string ReplayTarget(const std::string& token, uint32_t rules = kRulesVersion) {
  return "/cgi/replay?prg=Quasarball&rules=" + std::to_string(rules) + "&token=" + token;
}

// A sanitizer's runtime reserves far more address space than any cap a verifier would get.
std::vector<std::string> MemoryCapArgs() {
#if defined(__SANITIZE_ADDRESS__)
  return {"--verify-memory", "0"};
#else
  return {};
#endif
}

class ReplayUploadTest : public testing::Test {
 protected:
  // Each server gets its database and log inside folder_, and a failed start reports the log.
  void StartServer(std::vector<std::string> args = {},
                   const std::string& database = "scores.sqlite") {
    const std::vector<std::string> cap = MemoryCapArgs();
    args.insert(args.begin(), cap.begin(), cap.end());
    server_ = ScoresProcess::Start(folder_.File(database), args, folder_.File("server.log"));
    ASSERT_TRUE(server_) << ReadFile(folder_.File("server.log"));
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
    client_->set_connection_timeout(5);
    client_->set_read_timeout(10);
  }

  std::pair<int, std::string> Get(const std::string& target) {
    const auto result = client_->Get(target.c_str());
    // A request that failed outright, with no connection or a timeout, gives status 0 and an empty
    // body.
    return result ? std::pair(result->status, result->body) : std::pair(0, std::string());
  }

  // The game's first two requests; the token the result waits for its replay under.
  std::string Upload(const std::string& name, int64_t score) {
    // The version request hands out the token, and the hs request then carries the encoded result
    // record with that token and country "SE".
    const auto [status, reply] = Get(kVersion);
    EXPECT_EQ(status, 200);
    const std::string token = TokenOf(reply);
    const std::string inf =
        EncodeRecord(BuildResultRecord(name, static_cast<int32_t>(score), token, "SE"));
    EXPECT_EQ(Get("/cgi/version.pl?hs&prg=Quasarball&inf=" + inf).first, 200);
    return token;
  }

  std::pair<int, std::string> PostReplay(const std::string& token, const std::string& bytes,
                                         uint32_t rules = kRulesVersion) {
    const auto result =
        client_->Post(ReplayTarget(token, rules).c_str(), bytes, "application/octet-stream");
    return result ? std::pair(result->status, result->body) : std::pair(0, std::string());
  }

  std::string Metrics() { return Get("/metrics").second; }

  // Waits until the verifier has judged `count` replays; false when it has not within `patience`.
  bool AwaitVerdicts(long count, std::chrono::seconds patience = 60s) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < end) {
      const std::string page = Metrics();
      long judged = 0;
      // A verdict of any kind counts, so this waits for the total across verified, refused and
      // unverified.
      for (const char* verdict : {"verified", "refused", "unverified"}) {
        judged +=
            Metric(page, "quasarball_verdicts_total{verdict=\"" + std::string(verdict) + "\"}");
      }
      if (judged >= count) {
        return true;
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  // A link to a stand-in verifier that behaves as its name's end says (fake_verifier.cpp).
  std::string FakeVerifier(const std::string& behaviour) {
    const std::string link = folder_.File("verify-" + behaviour);
    // Every link points at the same QB_FAKE_VERIFIER program, so only the link's name differs, and
    // each gets its own path in folder_.
    std::filesystem::create_symlink(QB_FAKE_VERIFIER, link);
    return link;
  }

  TempFolder folder_;
  std::unique_ptr<ScoresProcess> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(ReplayUploadTest, AReplayThatReachesTheClaimedScoreIsVerifiedListedAndServed) {
  // 600 steps are ten seconds of idle play, and the claimed result equals what the real verifier
  // reached.
  const std::optional<scores_test::RealReplay> replay = scores_test::IdleReplay(QB_VERIFIER, 600);
  ASSERT_TRUE(replay) << "quasarball-verify did not re-run the fixture's replay";
  StartServer({"--verifier", QB_VERIFIER});
  const std::string token = Upload("Vera", replay->Reached.Score);
  EXPECT_EQ(Get(kWorld).second.find("Vera"), std::string::npos)
      << "a result is listed before its replay is verified";

  // An accepted replay gets 202 with body "OK". The verdict comes later, hence AwaitVerdicts.
  EXPECT_EQ(PostReplay(token, replay->Bytes), std::pair(202, std::string("OK")));
  ASSERT_TRUE(AwaitVerdicts(1));
  const std::string json = Get(kWorld).second;
  EXPECT_NE(json.find(R"("name":"Vera")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("verified":true,"replay":"/cgi/replay?prg=Quasarball\u0026id=1")"),
            std::string::npos)
      << json;
  const std::string html = Get("/cgi/version.pl?prg=Quasarball&show&type=0").second;
  // In HTML the same link has &amp; and the download attribute.
  EXPECT_NE(
      html.find(
          R"(<a href="/cgi/replay?prg=Quasarball&amp;id=1" download title="Replay" aria-label="Replay">&#9654;</a>)"),
      std::string::npos)
      << html;
  EXPECT_NE(html.find("<code>quasarball --replay FILE</code>"), std::string::npos);

  const auto served = client_->Get("/cgi/replay?prg=Quasarball&id=1");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_EQ(served->body, replay->Bytes);
  EXPECT_EQ(Metric(Metrics(), "quasarball_verdicts_total{verdict=\"verified\"}"), 1);
}

TEST_F(ReplayUploadTest, AClaimRaisedByOnePointIsRefusedAndItsResultHidden) {
  const std::optional<scores_test::RealReplay> replay = scores_test::IdleReplay(QB_VERIFIER, 600);
  ASSERT_TRUE(replay);
  StartServer({"--verifier", QB_VERIFIER});
  // One point above what the replay reaches is enough for a refusal.
  const std::string token = Upload("Raised", replay->Reached.Score + 1);
  ASSERT_EQ(PostReplay(token, replay->Bytes).first, 202);
  ASSERT_TRUE(AwaitVerdicts(1));
  EXPECT_EQ(Metric(Metrics(), "quasarball_verdicts_total{verdict=\"refused\"}"), 1);
  EXPECT_EQ(Get(kWorld).second.find("Raised"), std::string::npos);
  // A refused result is absent even with &all, unlike an unverified one.
  EXPECT_EQ(Get(kWorld + "&all").second.find("Raised"), std::string::npos);
  EXPECT_EQ(Get("/cgi/replay?prg=Quasarball&id=1").first, 404)
      << "the replay of a refused result is served";
}

TEST_F(ReplayUploadTest, AResultOfTheTwoRequestsAloneIsListedOnlyWithAllAndMarked) {
  // No replay is posted, so the verifier never runs and the result rests on its two requests
  // alone.
  StartServer({"--verifier", FakeVerifier("score-500")});
  Upload("Plain", 500);
  const auto [status, json] = Get(kWorld);
  EXPECT_EQ(status, 200);
  // Without &all the table is marked verified_only and stays empty.
  EXPECT_NE(json.find(R"("verified_only":true,"results":[])"), std::string::npos) << json;
  const std::string all = Get(kWorld + "&all").second;
  EXPECT_NE(all.find(R"("name":"Plain")"), std::string::npos) << all;
  EXPECT_NE(all.find(R"("verified":false,"replay":null)"), std::string::npos) << all;
  const std::string html = Get("/cgi/version.pl?prg=Quasarball&show&type=0&all").second;
  EXPECT_NE(html.find(R"(500<span class="mark">unverified</span>)"), std::string::npos) << html;
}

TEST_F(ReplayUploadTest, HostilePostsAreRefusedCountedAndStoreNothing) {
  // A high upload limit keeps the many posts below from getting 429.
  StartServer({"--verifier", FakeVerifier("score-500"), "--upload-limit", "1000"});
  const std::string replay = scores_test::SomeReplayBytes();
  const std::string token = Upload("Kept", 500);

  // These three each get 400: the bad token counts once as replay-token, and the two bad bodies
  // count as replay-garbage.
  EXPECT_EQ(PostReplay("NOTATOKEN", replay).first, 400);
  EXPECT_EQ(PostReplay(token, "not a replay at all").first, 400);
  EXPECT_EQ(PostReplay(token, replay.substr(0, replay.size() - 1)).first, 400);
  // A body above the cap is refused before it is read, and its connection closed.
  std::unique_ptr<RawClient> big = RawClient::Connect(server_->Port());
  ASSERT_TRUE(big);
  // 5 << 20 is 5,242,880 bytes, above the body cap; only the short replay is actually sent.
  big->Send("POST " + ReplayTarget(token) + " HTTP/1.1\r\nHost: x\r\nContent-Length: " +
            std::to_string(5 << 20) + "\r\n\r\n" + replay);
  const std::optional<scores_test::RawReply> oversized = big->Read(5);
  ASSERT_TRUE(oversized);
  EXPECT_EQ(oversized->Status, 413);
  EXPECT_TRUE(big->Closed(5));
  // A body without its length is not read either.
  std::unique_ptr<RawClient> chunked = RawClient::Connect(server_->Port());
  ASSERT_TRUE(chunked);
  // A chunked body with no Content-Length gets 400, counted as replay-no-body.
  chunked->Send(
      "POST " + ReplayTarget(token) +
      " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
  const std::optional<scores_test::RawReply> unread = chunked->Read(5);
  ASSERT_TRUE(unread);
  EXPECT_EQ(unread->Status, 400);

  // None of that used up the result's wait: the replay itself is taken, and a second refused.
  EXPECT_EQ(PostReplay(token, replay).first, 202);
  // The second post for the same token is counted as replay-repeated.
  EXPECT_EQ(PostReplay(token, replay).first, 409);
  ASSERT_TRUE(AwaitVerdicts(1));

  const std::string page = Metrics();
  EXPECT_EQ(Metric(page, "quasarball_refused_total{reason=\"replay-token\"}"), 1) << page;
  EXPECT_EQ(Metric(page, "quasarball_refused_total{reason=\"replay-garbage\"}"), 2) << page;
  EXPECT_EQ(Metric(page, "quasarball_refused_total{reason=\"replay-oversized\"}"), 1) << page;
  EXPECT_EQ(Metric(page, "quasarball_refused_total{reason=\"replay-no-body\"}"), 1) << page;
  EXPECT_EQ(Metric(page, "quasarball_refused_total{reason=\"replay-repeated\"}"), 1) << page;
  // Only the one accepted post counts as a replay upload answered with 202.
  EXPECT_EQ(Metric(page, "quasarball_requests_total{kind=\"replay-upload\",status=\"202\"}"), 1);
  EXPECT_EQ(Metric(page, "quasarball_verdicts_total{verdict=\"verified\"}"), 1);
}

// A body is read within its time and only two at once from one address: a third waits for
// nobody, and one that stops coming is cut and counted.
TEST_F(ReplayUploadTest, ASlowBodyIsCutAndAThirdAtOnceIsRefused) {
  // --body-timeout 2 gives each body two seconds. Each head below promises 1000 bytes but sends
  // only four.
  StartServer({"--verifier", FakeVerifier("score-500"), "--body-timeout", "2"});
  const std::string token = Upload("Slow", 500);
  const std::string head =
      "POST " + ReplayTarget(token) + " HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\nsome";
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 2; ++i) {
    slow.push_back(RawClient::Connect(server_->Port()));
    ASSERT_TRUE(slow.back() && slow.back()->Send(head));
  }
  // The pause gives the server time to take in both slow bodies before the third connects.
  std::this_thread::sleep_for(200ms);
  const auto third = RawClient::Connect(server_->Port());
  ASSERT_TRUE(third && third->Send(head));
  const std::optional<scores_test::RawReply> crowded = third->Read(5);
  ASSERT_TRUE(crowded);
  // The third concurrent body from this address gets 503, counted as replay-crowded.
  EXPECT_EQ(crowded->Status, 503);
  for (const auto& client : slow) {
    EXPECT_TRUE(client->Closed(5)) << "a body that stopped coming was not cut in time";
  }
  // The service hears of a cut connection a moment after its client does.
  std::string page = Metrics();
  // Polls every 50 ms, up to 100 times (five seconds), until both cuts are counted.
  for (int wait = 0;
       wait < 100 && Metric(page, "quasarball_refused_total{reason=\"body-cut\"}") < 2; ++wait) {
    std::this_thread::sleep_for(50ms);
    page = Metrics();
  }
  EXPECT_EQ(Metric(page, "quasarball_refused_total{reason=\"body-cut\"}"), 2) << page;
  EXPECT_EQ(Metric(page, "quasarball_refused_total{reason=\"replay-crowded\"}"), 1) << page;
  EXPECT_EQ(PostReplay(token, scores_test::SomeReplayBytes()).first, 202)
      << "the cut bodies used up the result's wait";
}

TEST_F(ReplayUploadTest, EveryReplayPostCountsAgainstTheUploadLimit) {
  StartServer({"--verifier", FakeVerifier("score-500"), "--upload-limit", "3"});
  const std::string token = Upload("Kept", 500);  // the first upload of three
  EXPECT_EQ(PostReplay("NOTATOKEN", "junk").first, 400);
  EXPECT_EQ(PostReplay(token, "junk").first, 400);
  // Upload was the first of three, and the two refused posts the second and third, so this valid
  // post is over the limit and gets 429.
  EXPECT_EQ(PostReplay(token, scores_test::SomeReplayBytes()).first, 429);
  EXPECT_EQ(Metric(Metrics(), "quasarball_rate_limited_total{limit=\"upload\"}"), 1);
}

TEST_F(ReplayUploadTest, AVerifierThatHangsCrashesGrowsOrSpinsLeavesTheResultUnverified) {
  // Each behaviour runs against its own server and database, and the server is reset at the end of
  // the loop.
  std::vector<std::string> behaviours = {"hang", "crash", "spin"};
#if !defined(__SANITIZE_ADDRESS__)
  // Under a sanitizer the stand-in cannot even start within a cap of its address space.
  behaviours.push_back("grow");
#endif
  for (const std::string& behaviour : behaviours) {
    SCOPED_TRACE(behaviour);
    // These set WallSeconds to 3 and CpuSeconds to 1, as options_test shows, so a hanging or
    // spinning verifier is cut within seconds.
    std::vector<std::string> args = {"--verifier", FakeVerifier(behaviour), "--verify-seconds",
                                     "3",          "--verify-cpu",          "1"};
    if (behaviour == "grow") {
      // Only grow gets a 256 MiB memory cap.
      args.insert(args.end(), {"--verify-memory", "256"});
    }
    // A separate database per behaviour makes the verdict count start afresh.
    StartServer(args, behaviour + ".sqlite");
    const std::string token = Upload("Tried", 500);
    ASSERT_EQ(PostReplay(token, scores_test::SomeReplayBytes()).first, 202);
    // The world page is served while the verifier misbehaves.
    EXPECT_EQ(Get(kWorld).first, 200);
    ASSERT_TRUE(AwaitVerdicts(1));
    EXPECT_EQ(Metric(Metrics(), "quasarball_verdicts_total{verdict=\"unverified\"}"), 1);
    const std::string all = Get(kWorld + "&all").second;
    EXPECT_NE(all.find(R"("name":"Tried")"), std::string::npos) << all;
    EXPECT_NE(all.find(R"("verified":false)"), std::string::npos) << all;
    EXPECT_EQ(Get(kWorld).second.find("Tried"), std::string::npos);
    server_.reset();
  }
}

// A replay its verifier could not judge, or still waiting when the service stopped, is judged
// when the service starts again: nothing is left unverified for good.
TEST_F(ReplayUploadTest, AReplayLeftWithoutAVerdictIsJudgedWhenTheServiceStartsAgain) {
  // The crashing link is kept so the third server can start with it again.
  const std::string crashing = FakeVerifier("crash");
  StartServer({"--verifier", crashing});
  const std::string token = Upload("Waited", 500);
  ASSERT_EQ(PostReplay(token, scores_test::SomeReplayBytes()).first, 202);
  ASSERT_TRUE(AwaitVerdicts(1));
  // The crash leaves the result unverified, so the plain table omits it.
  EXPECT_EQ(Get(kWorld).second.find("Waited"), std::string::npos);
  server_.reset();

  // The same folder_ and default database let the new server find the result still waiting for a
  // verdict.
  StartServer({"--verifier", FakeVerifier("score-500")});
  ASSERT_TRUE(AwaitVerdicts(1));
  EXPECT_EQ(Metric(Metrics(), "quasarball_verdicts_total{verdict=\"verified\"}"), 1);
  const std::string verified = Get(kWorld).second;
  EXPECT_NE(verified.find(R"("name":"Waited")"), std::string::npos) << verified;
  server_.reset();

  // Judged once: a third start finds nothing owed.
  StartServer({"--verifier", crashing});
  // Three seconds with no new verdict show that nothing was owed, and the verified result stays
  // listed.
  EXPECT_FALSE(AwaitVerdicts(1, 3s));
  EXPECT_NE(Get(kWorld).second.find(R"("name":"Waited")"), std::string::npos);
}

TEST_F(ReplayUploadTest, ReplaysOfOtherRulesGoToTheirVerifierOrStayUnverified) {
  // The current rules go to score-400 and rules kRulesVersion + 100 go to score-500. kRulesVersion
  // + 200 has no verifier.
  StartServer({"--verifier", FakeVerifier("score-400"), "--verifier-for",
               std::to_string(kRulesVersion + 100) + "=" + FakeVerifier("score-500")});
  const std::string older = Upload("Older", 500);
  // Older claims 500, matching the score-500 verifier for its rules, so it ends up verified.
  EXPECT_EQ(PostReplay(older, scores_test::SomeReplayBytes(), kRulesVersion + 100).first, 202);
  ASSERT_TRUE(AwaitVerdicts(1));
  const std::string unknown = Upload("Unknown", 600);
  const auto [status, reply] =
      PostReplay(unknown, scores_test::SomeReplayBytes(), kRulesVersion + 200);
  EXPECT_EQ(status, 202);
  EXPECT_EQ(reply, "OK, kept unverified: this service has no verifier for rules version " +
                       std::to_string(kRulesVersion + 200) + "\n");

  const std::string all = Get(kWorld + "&all").second;
  // The unverified replay is kept and linked as id 2 under &all, yet it stays out of the plain
  // table.
  EXPECT_NE(all.find(R"("name":"Unknown","country":"SE","score":600)"), std::string::npos) << all;
  EXPECT_NE(all.find(R"("verified":false,"replay":"/cgi/replay?prg=Quasarball\u0026id=2")"),
            std::string::npos)
      << all;
  const std::string verified = Get(kWorld).second;
  EXPECT_NE(verified.find(R"("name":"Older")"), std::string::npos) << verified;
  EXPECT_EQ(verified.find("Unknown"), std::string::npos) << verified;
  // The served bytes equal the bytes that were posted.
  EXPECT_EQ(Get("/cgi/replay?prg=Quasarball&id=2").second, scores_test::SomeReplayBytes());
}

}  // namespace

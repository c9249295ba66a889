// The real service on a loopback port, under the attacks it once fell to: slow and idle
// connections, huge headers, ranges, pipelining, a second service on its port, a stop among
// slow clients, and requests the HTTP library refuses itself. Each attack is bounded in count
// and time; the attackers come from their own loopback addresses, as they would from their own
// machines.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "online/record_codec.h"
#include "raw_client.h"
#include "scores_process.h"

namespace {

using scores_test::RawClient;
using scores_test::RawGet;
using scores_test::RawReply;
using scores_test::ScoresProcess;
using scores_test::TempFolder;
using scores_test::TokenOf;

// The version reply starts with "OK|" and carries a token that TokenOf extracts; an upload needs
// such a token.
const std::string kVersion = "/cgi/version.pl?version&prg=Quasarball";
const std::string kWorldJson = "/cgi/version.pl?prg=Quasarball&show&type=0&format=json";

// The upload carries the whole result record, encoded into the inf parameter, with the name "Bob"
// and the country "UK" fixed.
std::string UploadTarget(const std::string& token, int32_t score) {
  return "/cgi/version.pl?hs&prg=Quasarball&inf=" +
         EncodeRecord(BuildResultRecord("Bob", score, token, "UK"));
}

// A file that cannot be opened reads as an empty string, so LogHas simply keeps waiting while the
// log is not there yet.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// This returns "cannot read" if the open, the prepare or the step fails. Finalize and close are
// called on every path; both are harmless on a null handle, and close also frees a handle that a
// failed open left behind.
std::string CountResults(const std::string& database) {
  sqlite3* db = nullptr;
  std::string value = "cannot read";
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM results", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      // The text is copied into the string here, before finalize frees the statement that owns it.
      value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return value;
}

// The address of the n-th attacker: 127.0.1.1, 127.0.1.2, ...
std::string Attacker(int n) {
  return "127.0.1." + std::to_string(1 + n % 250);
}

// The value of one line of the metrics page ("name{labels} value"); -1 when it is not there.
long Metric(const std::string& page, const std::string& name) {
  // The leading newline and trailing space make the match exact: the name is never taken as the
  // prefix of a longer name. The offset skips the newline, the name and the space, and stol stops
  // at the end of the number. For example, in "\nfoo 5\n" the name "foo" matches and the result is
  // 5.
  const size_t at = page.find("\n" + name + " ");
  return at == std::string::npos ? -1 : std::stol(page.substr(at + name.size() + 2));
}

class ScoresAttackTest : public testing::Test {
 protected:
  void StartServer(const std::vector<std::string>& args = {}) {
    // The server's log is printed when startup fails, since it holds the reason.
    server_ = ScoresProcess::Start(Database(), args, Log());
    ASSERT_TRUE(server_) << ReadFile(Log());
  }
  std::string Database() const { return folder_.File("scores.sqlite"); }
  std::string Log() const { return folder_.File("server.log"); }
  int Port() const { return server_->Port(); }

  // Waits, a few seconds at most, until the log has `count` lines with `what`: a connection the
  // service cut is counted once its thread has seen the cut, a moment after its client did.
  bool LogHas(const std::string& what, size_t count) {
    // That is a hundred tries 50 ms apart, about five seconds in all.
    for (int i = 0; i < 100; ++i) {
      const std::string log = ReadFile(Log());
      size_t found = 0;
      for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) {
        ++found;
      }
      if (found >= count) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // A normal client's version request, answered while the attack goes on.
  void ExpectServed(const std::string& from = "127.0.0.1") {
    // The reply comes from a fresh connection with no extra headers. It uses the given source
    // address, so it is counted against that address's limits.
    const std::optional<RawReply> reply = RawGet(Port(), kVersion, "", from);
    ASSERT_TRUE(reply) << "no answer while under attack";
    EXPECT_EQ(reply->Status, 200);
    EXPECT_TRUE(reply->Body.starts_with("OK|")) << reply->Body;
  }

  TempFolder folder_;
  std::unique_ptr<ScoresProcess> server_;
};

TEST_F(ScoresAttackTest, SlowHeadersAreCutAtTheDeadlineWhileOthersAreServed) {
  // A one-second header deadline keeps the test short: the slow clients below keep sending for
  // about five seconds.
  StartServer({"--header-timeout", "1"});
  // More slow clients than the old server had threads, one header line every 200 ms.
  std::vector<std::unique_ptr<RawClient>> slow;
  // Each slow client has its own address, so only the header deadline can cut it, not a
  // per-address cap. Each sends a request line but never ends its headers.
  for (int i = 0; i < 40; ++i) {
    slow.push_back(RawClient::Connect(Port(), Attacker(i)));
    ASSERT_TRUE(slow.back());
    ASSERT_TRUE(slow.back()->Send("GET " + kVersion + " HTTP/1.1\r\n"));
  }
  std::vector<bool> cut(slow.size(), false);
  // Twenty-five rounds of 200 ms run well past the deadline. A failed Send marks the client as
  // cut, and the OR keeps it marked. Every fifth round, a normal client checks that the service
  // still answers.
  for (int round = 0; round < 25; ++round) {
    for (size_t i = 0; i < slow.size(); ++i) {
      cut[i] = cut[i] || !slow[i]->Send("X-Slow: " + std::to_string(round) + "\r\n");
    }
    if (round % 5 == 0) {
      ExpectServed();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  for (size_t i = 0; i < slow.size(); ++i) {
    // A client whose sends all went through must still see the close within a second.
    EXPECT_TRUE(cut[i] || slow[i]->Closed(1)) << "slow client " << i << " was never cut";
  }
  // Each cut connection is logged as a header deadline with status 000, because no reply was sent.
  EXPECT_TRUE(LogHas(" header-deadline 000 ", slow.size()));
}

TEST_F(ScoresAttackTest, IdleConnectionsAreClosedAndCountAgainstTheirAddress) {
  // With a limit of five requests per address, the idle connections alone can use up an address's
  // allowance.
  StartServer({"--header-timeout", "1", "--request-limit", "5"});
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 100; ++i) {
    // There are a hundred connections over Attacker(0) to Attacker(19), five from each address,
    // and none of them ever sends a byte.
    idle.push_back(RawClient::Connect(Port(), Attacker(i % 20)));
    ASSERT_TRUE(idle.back());
  }
  // Idle after a request: served once, then silent.
  for (int i = 0; i < 20; ++i) {
    auto client = RawClient::Connect(Port(), Attacker(100 + i));
    ASSERT_TRUE(client->Send("GET " + kVersion + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(client->Read(5));
    idle.push_back(std::move(client));
  }
  ExpectServed();
  for (size_t i = 0; i < idle.size(); ++i) {
    EXPECT_TRUE(idle[i]->Closed(5)) << "idle connection " << i << " stayed open";
  }
  ExpectServed();
  // The hundred silent connections must each have a header-deadline line before the address counts
  // are checked.
  ASSERT_TRUE(LogHas(" header-deadline 000 ", 100));
  // Each of the first twenty addresses held five connections that never sent a request: each
  // counted as one, so those addresses are at their limit of five.
  const std::optional<RawReply> limited = RawGet(Port(), kVersion, "", Attacker(3));
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited->Status, 429);
  // This address sent one real request and then let its connection go idle, so its count stays
  // under five.
  const std::optional<RawReply> servedOnce = RawGet(Port(), kVersion, "", Attacker(103));
  ASSERT_TRUE(servedOnce);
  EXPECT_EQ(servedOnce->Status, 200) << "a kept-alive connection that went idle is no refusal";
}

TEST_F(ScoresAttackTest, AMillionHeadersAreRefusedAndTheServiceGoesOn) {
  StartServer({"--request-limit", "1000"});
  for (int attempt = 0; attempt < 4; ++attempt) {
    auto client = RawClient::Connect(Port(), Attacker(attempt));
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->Send("GET " + kVersion + " HTTP/1.1\r\nHost: x\r\n"));
    std::string batch;
    // One batch is a thousand header lines; a thousand batches would make a million. The service
    // is expected to close the connection long before that, so a Send fails.
    for (int i = 0; i < 1000; ++i) {
      batch += "X-Many-" + std::to_string(i) + ": header\r\n";
    }
    int sent = 0;
    while (sent < 1000 && client->Send(batch)) {
      ++sent;
    }
    EXPECT_LT(sent, 1000) << "a million headers were all taken";
    // The refusal itself may be lost to the reset of a socket that still held unread headers;
    // when it came, it says why.
    if (const std::optional<RawReply> reply = client->Read(2)) {
      // 431 is the status for request header fields that are too large.
      EXPECT_EQ(reply->Status, 431);
    }
    EXPECT_TRUE(client->Closed(5));
  }
  ExpectServed();
  // Each of the four attempts must leave a malformed line with status 431, whether or not its
  // client saw the reply.
  EXPECT_TRUE(LogHas(" malformed 431 ", 4));
}

TEST_F(ScoresAttackTest, NoAnswerComesInRangesAndAnUploadWithARangeStoresNothing) {
  StartServer({"--request-limit", "1000"});
  // This builds 1150 one-byte ranges: bytes=0-0,1-1,...,1149-1149.
  std::string manyRanges = "bytes=0-0";
  for (int i = 1; i < 1150; ++i) {
    manyRanges += "," + std::to_string(i) + "-" + std::to_string(i);
  }
  // The variants are a plain range, a very long list, a suffix, an open end, garbage, two Range
  // headers that differ in case, and an If-Range. Every one must be refused with 416, a short body
  // and no Content-Range, on both the text and the JSON target.
  const std::vector<std::string> variants = {
      "Range: bytes=0-9\r\n",
      "Range: " + manyRanges + "\r\n",
      "Range: bytes=-5\r\n",
      "Range: bytes=5-\r\n",
      "Range: bytes=abc\r\n",
      "range: bytes=0-0\r\nRange: bytes=1-1\r\n",
      "If-Range: \"x\"\r\nRange: bytes=0-1\r\n",
  };
  for (const std::string& target : {kVersion, kWorldJson}) {
    for (const std::string& range : variants) {
      const std::optional<RawReply> reply = RawGet(Port(), target, range);
      // The header is cut to 40 characters so the long variant does not flood the failure message.
      ASSERT_TRUE(reply) << range.substr(0, 40);
      EXPECT_EQ(reply->Status, 416) << range.substr(0, 40);
      EXPECT_LT(reply->Body.size(), 100u);
      EXPECT_EQ(reply->Headers.count("content-range"), 0u);
    }
  }
  const std::optional<RawReply> version = RawGet(Port(), kVersion);
  ASSERT_TRUE(version);
  const std::string token = TokenOf(version->Body);
  // An upload carrying a range is refused with 416 and stores nothing. The same token then
  // succeeds, which shows the refusal did not spend it.
  const std::optional<RawReply> ranged =
      RawGet(Port(), UploadTarget(token, 500), "Range: bytes=0-9\r\n");
  ASSERT_TRUE(ranged);
  EXPECT_EQ(ranged->Status, 416);
  EXPECT_EQ(CountResults(Database()), "0") << "a refused upload stored its result";
  const std::optional<RawReply> plain = RawGet(Port(), UploadTarget(token, 500));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->Body, "OK") << "the refused upload used up its token";
  EXPECT_EQ(CountResults(Database()), "1");
}

TEST_F(ScoresAttackTest, AnUploadWithABodyOrAnotherMethodStoresNothing) {
  StartServer({"--request-limit", "1000"});
  const std::optional<RawReply> version = RawGet(Port(), kVersion);
  ASSERT_TRUE(version);
  const std::string target = UploadTarget(TokenOf(version->Body), 500);
  // A body on a GET, sent with a length or chunked, gives 413. Another method gives 405, including
  // a POST that claims 100 MB but sends five bytes.
  const struct {
    std::string request;
    int status;
  } cases[] = {
      {"GET " + target + " HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello", 413},
      {"GET " + target + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n",
       413},
      {"POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\nhello", 405},
      {"PUT " + target + " HTTP/1.1\r\nHost: x\r\n\r\n", 405},
  };
  for (const auto& c : cases) {
    auto client = RawClient::Connect(Port());
    ASSERT_TRUE(client);
    // The Send result is not checked, since the service may close before everything is written.
    client->Send(c.request);
    const std::optional<RawReply> reply = client->Read(5);
    ASSERT_TRUE(reply) << c.request.substr(0, 30);
    EXPECT_EQ(reply->Status, c.status) << c.request.substr(0, 30);
    // The connection must be closed, not kept alive, so the unread body cannot be taken as the
    // next request.
    EXPECT_TRUE(client->Closed(5)) << "the body was left to be read";
  }
  EXPECT_EQ(CountResults(Database()), "0");
  const std::optional<RawReply> plain = RawGet(Port(), target);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->Body, "OK") << "a refused upload used up its token";
}

TEST_F(ScoresAttackTest, PipelinedRequestsAreAnsweredInOrder) {
  StartServer();
  auto client = RawClient::Connect(Port());
  ASSERT_TRUE(client);
  const auto get = [](const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n";
  };
  // All four requests go out in one write, so the service must parse them from a single buffer and
  // answer them in turn.
  ASSERT_TRUE(client->Send(get(kVersion) + get(kWorldJson) + get("/elsewhere") + get(kVersion)));
  std::vector<int> statuses;
  std::vector<std::string> bodies;
  for (int i = 0; i < 4; ++i) {
    const std::optional<RawReply> reply = client->Read(5);
    ASSERT_TRUE(reply) << "reply " << i << " never came";
    statuses.push_back(reply->Status);
    bodies.push_back(reply->Body);
  }
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 404, 200}));
  EXPECT_TRUE(bodies[0].starts_with("OK|"));
  EXPECT_TRUE(bodies[1].starts_with("{\"range\":\"all\""));
  // The first and last requests are the same version request, yet they must return different
  // tokens.
  EXPECT_NE(TokenOf(bodies[0]), TokenOf(bodies[3]));
}

TEST_F(ScoresAttackTest, ASecondServiceOnATakenPortStopsWithStatusOne) {
  StartServer();
  TempFolder other;
  // The second process is given its own database path. Exit status 1 and no database file show
  // that it stopped at the taken port, before opening any storage.
  const scores_test::Finished second = scores_test::RunScores(
      {"--listen", "127.0.0.1:" + std::to_string(Port()), "--db", other.File("s.sqlite")});
  EXPECT_EQ(second.Status, 1);
  EXPECT_FALSE(std::ifstream(other.File("s.sqlite")).good()) << "it went on to the database";
  // The first service keeps answering after the failed second start.
  for (int i = 0; i < 20; ++i) {
    ExpectServed();
  }
}

TEST_F(ScoresAttackTest, SigtermEndsAtOnceAmongSlowAndIdleClients) {
  StartServer();
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 60; ++i) {
    // The sixty clients are split: even-numbered ones send a partial request and odd-numbered ones
    // stay silent.
    clients.push_back(RawClient::Connect(Port(), Attacker(i)));
    ASSERT_TRUE(clients.back());
    if (i % 2 == 0) {
      ASSERT_TRUE(clients.back()->Send("GET " + kVersion + " HTTP/1.1\r\nX-Slow: 1\r\n"));
    }
  }
  // The slow ones keep sending for longer than any wait below: a server that waited for them
  // would not end.
  std::atomic<bool> stop = false;
  // The trickle thread runs up to a hundred rounds of 200 ms, about twenty seconds, well past the
  // five-second wait for the exit.
  std::thread trickle([&] {
    for (int round = 0; round < 100 && !stop; ++round) {
      for (size_t i = 0; i < clients.size(); i += 2) {
        clients[i]->Send("X-Slow: 1\r\n");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  ExpectServed();
  server_->Signal(SIGTERM);
  EXPECT_EQ(server_->Wait(5), 0) << "the service waited for its slow clients";
  // The thread is stopped and joined only after the exit is checked; its sends to a dead server
  // just fail.
  stop = true;
  trickle.join();
}

TEST_F(ScoresAttackTest, ConnectionsOverTheAddressCapAreRefusedAndCounted) {
  // At most three connections are allowed per address, and six requests per address.
  StartServer({"--max-per-address", "3", "--request-limit", "6"});
  const std::string from = Attacker(9);
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(RawClient::Connect(Port(), from));
    ASSERT_TRUE(held.back());
  }
  // Let the service take the three before more come.
  ExpectServed();
  for (int i = 0; i < 5; ++i) {
    // Each extra connection is accepted by the kernel and then closed by the service, and each is
    // counted as refused for connections.
    auto extra = RawClient::Connect(Port(), from);
    ASSERT_TRUE(extra);
    EXPECT_TRUE(extra->Closed(5)) << "connection " << 4 + i << " from one address was kept";
  }
  ExpectServed();
  const std::optional<RawReply> metrics = RawGet(Port(), "/metrics");
  ASSERT_TRUE(metrics);
  EXPECT_EQ(Metric(metrics->Body, "quasarball_refused_total{reason=\"connections\"}"), 5)
      << metrics->Body;
  // Dropping the three held connections makes each of them a no-request refusal, counted against
  // the address once the log shows it.
  held.clear();
  // Five refused connections and three that sent nothing: the address is over its six.
  ASSERT_TRUE(LogHas(" no-request 000 ", 3));
  const std::optional<RawReply> after = RawGet(Port(), kVersion, "", from);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->Status, 429);
}

TEST_F(ScoresAttackTest, RequestsTheLibraryRefusesCountAgainstTheAddress) {
  // The limit of four requests matches the four refused requests below, so the next request from
  // that address is the one that hits the limit.
  StartServer({"--request-limit", "4"});
  const std::string from = Attacker(7);
  // These are a request line with no method or target, an unknown HTTP version, a target of 40000
  // characters, and a POST with a body.
  const std::vector<std::string> refused = {
      "GARBAGE\r\n\r\n",
      "GET / HTTP/9.9\r\nHost: x\r\n\r\n",
      "GET /" + std::string(40'000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
      "POST " + kVersion + " HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello",
  };
  for (const std::string& request : refused) {
    auto client = RawClient::Connect(Port(), from);
    ASSERT_TRUE(client);
    client->Send(request);
    // The reply may be lost to the close; when it comes, it must be an error status.
    if (const std::optional<RawReply> reply = client->Read(2)) {
      EXPECT_GE(reply->Status, 400) << request.substr(0, 20);
    }
    EXPECT_TRUE(client->Closed(5)) << request.substr(0, 20);
  }
  // The service counts a refusal when the library reports the connection done, which may come
  // after the client has seen it closed; each counted refusal has its log line.
  const auto logged = [this] {
    const std::string log = ReadFile(Log());
    size_t lines = 0;
    for (const char* kind : {" no-request ", " malformed ", " method "}) {
      for (size_t at = log.find(kind); at != std::string::npos; at = log.find(kind, at + 1)) {
        ++lines;
      }
    }
    return lines;
  };
  for (int i = 0; i < 100 && logged() < refused.size(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The four refusals have used up this address's four requests.
  const std::optional<RawReply> after = RawGet(Port(), kVersion, "", from);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->Status, 429) << "the refusals were not counted";
  ExpectServed();

  const std::optional<RawReply> metrics = RawGet(Port(), "/metrics");
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->Status, 200);
  const std::string& page = metrics->Body;
  // The POST is the one refusal counted as a method refusal; the other three are split between
  // no-request and malformed, and at least two of them must appear there.
  EXPECT_EQ(Metric(page, "quasarball_refused_total{reason=\"method\"}"), 1) << page;
  EXPECT_GE(Metric(page, "quasarball_refused_total{reason=\"no-request\"}") +
                Metric(page, "quasarball_refused_total{reason=\"malformed\"}"),
            2)
      << page;
  // The single rate-limited request is the 429 just seen; the single served version request and
  // the one open token both come from ExpectServed.
  EXPECT_EQ(Metric(page, "quasarball_rate_limited_total{limit=\"request\"}"), 1) << page;
  EXPECT_EQ(Metric(page, "quasarball_requests_total{kind=\"version\",status=\"200\"}"), 1) << page;
  EXPECT_EQ(Metric(page, "quasarball_open_tokens"), 1) << page;
  EXPECT_EQ(Metric(page, "quasarball_request_duration_seconds_count"), 3) << page;
}

}  // namespace

// Two service processes over one PostgreSQL database, as behind a proxy: they share the tokens,
// the per-address limits and the results.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "online/record_codec.h"
#include "postgres_server.h"
#include "raw_client.h"
#include "scores_process.h"

namespace {

using scores_test::PostgresServer;
using scores_test::RawGet;
using scores_test::RawReply;
using scores_test::ScoresProcess;
using scores_test::TokenOf;

// Each test gets its own fresh database on the shared PostgreSQL server, so the result counts and
// per-address windows start empty. Start then launches both processes over that same database URI.
class TwoInstances : public testing::Test {
 protected:
  void SetUp() override {
    // With no PostgreSQL programs the test is skipped rather than failed. A server that is
    // installed but does not start fails the test at the ASSERT below.
    if (PostgresServer::Programs().empty()) {
      GTEST_SKIP() << "PostgreSQL's server programs are not installed (Debian package postgresql)";
    }
    std::string error;
    // The fixture keeps only a raw pointer to the shared server and never frees it.
    database_ = PostgresServer::Shared(error);
    ASSERT_TRUE(database_) << error;
    // A new database per test means that "SELECT count(*) FROM results" sees only this test's
    // uploads.
    uri_ = database_->CreateDatabase(error);
    ASSERT_FALSE(uri_.empty()) << error;
  }

  // Both instances get the same arguments and the same database. Each writes its log to its own
  // file in folder_, named log0 and log1.
  void Start(const std::vector<std::string>& args) {
    for (int i = 0; i < 2; ++i) {
      instances_[i] = ScoresProcess::Start(uri_, args, folder_.File("log" + std::to_string(i)));
      ASSERT_TRUE(instances_[i]) << "instance " << i << " did not start";
    }
  }

  // Status and body of a GET at one instance.
  std::pair<int, std::string> Get(int instance, const std::string& target) {
    // A missing or unreadable reply comes back as status 0 with an empty body, which no
    // expectation of 200, 400 or 429 matches.
    const std::optional<RawReply> reply = RawGet(instances_[instance]->Port(), target);
    return reply ? std::pair(reply->Status, reply->Body) : std::pair(0, std::string());
  }

  // This costs two requests from the loopback address: a version request at versionAt and an
  // upload at uploadAt, with the token fetched at one instance and spent at the other. The name is
  // always Bob and the country UK.
  std::pair<int, std::string> Upload(int versionAt, int uploadAt, int32_t score) {
    const auto [status, reply] = Get(versionAt, "/cgi/version.pl?version&prg=Quasarball");
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void.
    EXPECT_EQ(status, 200);
    return Get(uploadAt, "/cgi/version.pl?hs&prg=Quasarball&inf=" +
                             EncodeRecord(BuildResultRecord("Bob", score, TokenOf(reply), "UK")));
  }

  // instances_ is declared after folder_, so it is destroyed first. Members go in reverse order of
  // declaration, which means the ScoresProcess objects are gone before their log folder is
  // removed.
  PostgresServer* database_ = nullptr;
  std::string uri_;
  scores_test::TempFolder folder_;
  std::unique_ptr<ScoresProcess> instances_[2];
};

TEST_F(TwoInstances, ATokenFromOneIsGoodAtTheOtherOnce) {
  Start({});
  const auto [status, reply] = Get(0, "/cgi/version.pl?version&prg=Quasarball");
  ASSERT_EQ(status, 200);
  const std::string upload = "/cgi/version.pl?hs&prg=Quasarball&inf=" +
                             EncodeRecord(BuildResultRecord("Bob", 500, TokenOf(reply), "UK"));
  EXPECT_EQ(Get(1, upload), std::pair(200, std::string("OK")));
  // The token was consumed in the shared database by instance 1, so instance 0 refuses the same
  // upload.
  EXPECT_EQ(Get(0, upload).first, 400) << "the token was used at the other instance";
  // "&all" is needed because the new result has no verdict, and the default view lists only
  // verified results.
  const std::string world =
      Get(0, "/cgi/version.pl?prg=Quasarball&show&type=0&all&format=json").second;
  EXPECT_NE(world.find("\"name\":\"Bob\",\"country\":\"UK\",\"score\":500"), std::string::npos)
      << world;
  // "1" shows that the refused second upload stored nothing.
  EXPECT_EQ(database_->QueryOne(uri_, "SELECT count(*) FROM results"), "1");
}

TEST_F(TwoInstances, AnAddressLimitIsReachedAcrossBoth) {
  Start({"--upload-limit", "3", "--request-limit", "9"});
  // Trace with an upload limit of 3: uploads land at instances 1, 0, 0 and then 1. Each instance
  // alone sees only two uploads, so only the shared count reaches four and refuses the last one.
  EXPECT_EQ(Upload(0, 1, 1).first, 200);
  EXPECT_EQ(Upload(1, 0, 2).first, 200);
  EXPECT_EQ(Upload(0, 0, 3).first, 200);
  EXPECT_EQ(Upload(1, 1, 4).first, 429) << "the fourth upload, spread over both";
  // Eight requests so far; the ninth is served by either, the tenth by neither.
  EXPECT_EQ(Get(1, "/cgi/version.pl?prg=Quasarball&show&type=0").first, 200);
  EXPECT_EQ(Get(0, "/cgi/version.pl?prg=Quasarball&show&type=0").first, 429);
  // Instance 1 refuses too, since the request count lives in the database and not in either
  // process.
  EXPECT_EQ(Get(1, "/cgi/version.pl?prg=Quasarball&show&type=0").first, 429);
  // Three rows: the upload refused with 429 stored nothing.
  EXPECT_EQ(database_->QueryOne(uri_, "SELECT count(*) FROM results"), "3");
}

TEST(DatabaseRestart, TheServiceAnswersFiveHundredWhileItIsDownAndRecovers) {
  if (PostgresServer::Programs().empty()) {
    GTEST_SKIP() << "PostgreSQL's server programs are not installed (Debian package postgresql)";
  }
  std::string error;
  // This test starts a server of its own rather than the shared one, so stopping it affects no
  // other test.
  const auto database = PostgresServer::Start(error);
  ASSERT_TRUE(database) << error;
  const std::string uri = database->CreateDatabase(error);
  ASSERT_FALSE(uri.empty()) << error;
  scores_test::TempFolder folder;
  const auto service = ScoresProcess::Start(uri, {"--threads", "2"}, folder.File("log"));
  ASSERT_TRUE(service);
  const std::string version = "/cgi/version.pl?version&prg=Quasarball";
  // 0 stands for no reply at all, so a service that stopped answering fails every expectation
  // below.
  const auto status = [&] {
    const std::optional<RawReply> reply = RawGet(service->Port(), version);
    return reply ? reply->Status : 0;
  };
  // This first request leaves the service holding a connection from before the restart.
  ASSERT_EQ(status(), 200);
  // A restart while no request came: the service's connection from before is gone, and the
  // next request finds out.
  database->Stop();
  ASSERT_TRUE(database->Restart(error)) << error;
  // The stale connection must be noticed and replaced within this same request; a 500 here means
  // it was not.
  EXPECT_EQ(status(), 200) << "a connection from before the restart failed the request";
  database->Stop();
  const std::optional<RawReply> down = RawGet(service->Port(), version);
  // The service must still answer while the database is down, with a 500 and a one-line body.
  ASSERT_TRUE(down);
  EXPECT_EQ(down->Status, 500);
  EXPECT_EQ(down->Body, "the score store failed\n");
  ASSERT_TRUE(database->Restart(error)) << error;
  // Five requests in a row must all succeed after the second restart, not just the first.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(status(), 200) << "request " << i << " after the second restart";
  }
}

}  // namespace

// What every ScoreStore promises, checked against the SQLite file and a real PostgreSQL server
// alike; then what only the shared store adds: two stores over one database are one store.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <thread>

#include "postgres_server.h"
#include "postgres_store.h"
#include "scores_process.h"
#include "sqlite_store.h"

namespace {

using scores::Counted;
using scores::ScoreStore;
using scores::StoreLimits;
using scores_test::PostgresServer;

constexpr int64_t kStart = 1'800'000'000;

// Each Kind offers Prepare, Open, SetSchemaVersion, Execute and SchemaVersion, and StoreContract
// uses only these. Here the helpers open their own SQLite connections to the same file the store
// uses.
class SqliteKind {
 public:
  // A file store needs no server, so this kind never skips.
  bool Prepare(std::string&) { return true; }
  // Every call builds a new store over the same file, so a later store sees what earlier ones
  // wrote.
  std::unique_ptr<ScoreStore> Open(StoreLimits limits = {}) {
    return std::make_unique<scores::SqliteStore>(Path(), limits);
  }
  void SetSchemaVersion(int version) {
    sqlite3* db = nullptr;
    sqlite3_open(Path().c_str(), &db);
    sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(version)).c_str(), nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
  }
  // Runs SQL straight on the file; the error, or nothing.
  std::string Execute(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(Path().c_str(), &db);
    char* error = nullptr;
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // A null error means the SQL ran, giving "". sqlite3_free on a null pointer does nothing.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    return message;
  }
  int SchemaVersion() {
    sqlite3* db = nullptr;
    int version = -1;
    sqlite3_open(Path().c_str(), &db);
    sqlite3_exec(
        db, "PRAGMA user_version",
        [](void* out, int, char** values, char**) {
          *static_cast<int*>(out) = std::stoi(values[0]);
          return 0;
        },
        &version, nullptr);
    sqlite3_close(db);
    return version;
  }

 private:
  std::string Path() const { return folder_.File("scores.sqlite"); }
  scores_test::TempFolder folder_;
};

class PostgresKind {
 public:
  // False, with the reason, when the test is to be skipped; a server that does not start where
  // PostgreSQL is installed fails the test instead.
  bool Prepare(std::string& skip) {
    if (PostgresServer::Programs().empty()) {
      skip = "PostgreSQL's server programs are not installed (Debian package postgresql)";
      return false;
    }
    std::string error;
    server_ = PostgresServer::Shared(error);
    // Returning true after ADD_FAILURE makes SetUp end the test as failed rather than skipped.
    if (!server_) {
      ADD_FAILURE() << error;
      return true;
    }
    uri_ = server_->CreateDatabase(error);
    EXPECT_FALSE(uri_.empty()) << error;
    return true;
  }
  std::unique_ptr<ScoreStore> Open(StoreLimits limits = {}) {
    return std::make_unique<scores::PostgresStore>(uri_, limits, 4);
  }
  void SetSchemaVersion(int version) {
    // Here the schema version is a row in the table quasarball_schema.
    server_->QueryOne(uri_, "UPDATE quasarball_schema SET version = " + std::to_string(version));
  }
  std::string Execute(const std::string& sql) { return server_->QueryOne(uri_, sql); }
  int SchemaVersion() {
    return std::stoi(server_->QueryOne(uri_, "SELECT version FROM quasarball_schema"));
  }

 private:
  PostgresServer* server_ = nullptr;
  std::string uri_;
};

// Each TYPED_TEST below runs once with SQLite and once with PostgreSQL, over a fresh file or
// database per test.
template <typename Kind>
class StoreContract : public testing::Test {
 protected:
  void SetUp() override {
    std::string skip;
    if (!kind_.Prepare(skip)) {
      GTEST_SKIP() << skip;
    }
    // This stops the test when Prepare recorded a failure with ADD_FAILURE or EXPECT instead of
    // skipping.
    ASSERT_FALSE(HasFailure());
  }

  // The default query covers any time and any country, with up to 100 results, verified or not,
  // best score first.
  std::vector<int64_t> Scores(ScoreStore& store, const scores::ResultQuery& query = {0, "", 100}) {
    std::vector<int64_t> scores;
    for (const scores::StoredResult& result : store.BestResults(query)) {
      scores.push_back(result.Score);
    }
    return scores;
  }

  Kind kind_;
};

using Kinds = testing::Types<SqliteKind, PostgresKind>;
// Names each instance of the suite SQLite or PostgreSQL instead of by its index; the index itself
// is ignored.
class KindNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, SqliteKind> ? "SQLite" : "PostgreSQL";
  }
};
TYPED_TEST_SUITE(StoreContract, Kinds, KindNames);

TYPED_TEST(StoreContract, ATokenIsGoodOnceUntilItExpires) {
  const auto store = this->kind_.Open();
  const std::string once = store->IssueToken(kStart, 600);
  const std::string late = store->IssueToken(kStart, 600);
  const std::string inTime = store->IssueToken(kStart, 600);
  EXPECT_EQ(once.size(), 16u);
  EXPECT_NE(once, late);
  // OpenTokens counts tokens issued and not yet spent or expired: 3 here, 2 once one is spent.
  EXPECT_EQ(store->OpenTokens(kStart), 3);
  EXPECT_TRUE(store->UseToken(once, kStart));
  EXPECT_FALSE(store->UseToken(once, kStart)) << "used twice";
  EXPECT_FALSE(store->UseToken("ABCDEFGHJKLMNPQR", kStart)) << "never issued";
  EXPECT_FALSE(store->UseToken("", kStart));
  EXPECT_EQ(store->OpenTokens(kStart + 599), 2);
  EXPECT_TRUE(store->UseToken(inTime, kStart + 599));
  // Issued at kStart with a life of 600, so it is already expired at kStart+600; that also makes
  // OpenTokens 0 there.
  EXPECT_FALSE(store->UseToken(late, kStart + 600)) << "expired";
  EXPECT_EQ(store->OpenTokens(kStart + 600), 0);
}

TYPED_TEST(StoreContract, OpenTokensAreCappedAndTheOldestGoFirst) {
  // Five tokens issued one second apart with room for three: the two oldest are dropped.
  const auto store = this->kind_.Open({.OpenTokens = 3});
  std::vector<std::string> tokens;
  for (int i = 0; i < 5; ++i) {
    tokens.push_back(store->IssueToken(kStart + i, 600));
  }
  EXPECT_EQ(store->OpenTokens(kStart + 5), 3);
  EXPECT_FALSE(store->UseToken(tokens[0], kStart + 5));
  EXPECT_FALSE(store->UseToken(tokens[1], kStart + 5));
  for (int i = 2; i < 5; ++i) {
    EXPECT_TRUE(store->UseToken(tokens[static_cast<size_t>(i)], kStart + 5)) << i;
  }
}

TYPED_TEST(StoreContract, CountsEachKindPerAddressInWindowsOfAMinute) {
  const auto store = this->kind_.Open();
  for (int i = 0; i < 3; ++i) {
    // With a limit of 3, the first three calls in the window are allowed and the fourth, at
    // kStart+10, is refused.
    EXPECT_TRUE(store->Count(Counted::Request, "a", kStart + i, 3)) << i;
  }
  EXPECT_FALSE(store->Count(Counted::Request, "a", kStart + 10, 3));
  EXPECT_TRUE(store->Count(Counted::Request, "b", kStart + 10, 3)) << "another address";
  EXPECT_TRUE(store->Count(Counted::Upload, "a", kStart + 10, 3)) << "another kind";
  // kStart to kStart+59 is one window and kStart+60 starts the next.
  EXPECT_FALSE(store->Count(Counted::Request, "a", kStart + 59, 3)) << "the window still runs";
  EXPECT_TRUE(store->Count(Counted::Request, "a", kStart + 60, 3)) << "a new window";
  // The limit is given with each call: the window already holds one count, so with limit 2 the
  // second call passes and the third fails.
  EXPECT_TRUE(store->Count(Counted::Request, "a", kStart + 61, 2));
  EXPECT_FALSE(store->Count(Counted::Request, "a", kStart + 62, 2));
}

TYPED_TEST(StoreContract, StoresResultsOnceAMinuteAndRanksThem) {
  const auto store = this->kind_.Open();
  EXPECT_EQ(store->AddResult({"Bob", "UK", 500, kStart, "x"}), scores::Added::Stored);
  EXPECT_EQ(store->AddResult({"Bob", "UK", 500, kStart + 59, "x"}), scores::Added::Duplicate);
  EXPECT_EQ(store->AddResult({"Bob", "UK", 500, kStart + 59, "y"}), scores::Added::Stored);
  EXPECT_EQ(store->AddResult({"Bob", "UK", 500, kStart + 60, "x"}), scores::Added::Stored);
  EXPECT_EQ(store->AddResult({"Ann", "SE", 900, kStart - 8 * 86400, "x"}), scores::Added::Stored);
  EXPECT_EQ(store->AddResult({"Cy", "SE", 500, kStart - 10, "x"}), scores::Added::Stored);
  // This text is stored and read back unchanged.
  EXPECT_EQ(store->AddResult({"O'Neil; DROP TABLE results", "<b>", 1, kStart, "x"}),
            scores::Added::Stored);

  const std::vector<scores::StoredResult> all = store->BestResults({0, "", 100});
  std::vector<std::string> names;
  for (const auto& result : all) {
    names.push_back(result.Name);
  }
  // Ranked by score, then by time, oldest first: Cy at kStart-10 comes before the three Bobs at
  // kStart, +59 and +60.
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Cy", "Bob", "Bob", "Bob",
                                             "O'Neil; DROP TABLE results"}));
  EXPECT_EQ(all[0].Country, "SE");
  EXPECT_EQ(all[0].Time, kStart - 8 * 86400);
  EXPECT_EQ(all.back().Country, "<b>");
  // The first field is the earliest time: seven days back leaves out Ann, who is eight days back.
  EXPECT_EQ(this->Scores(*store, {kStart - 7 * 86400, "", 100}),
            (std::vector<int64_t>{500, 500, 500, 500, 1}));
  EXPECT_EQ(this->Scores(*store, {0, "SE", 100}), (std::vector<int64_t>{900, 500}));
  EXPECT_EQ(this->Scores(*store, {0, "", 2}), (std::vector<int64_t>{900, 500}));
  EXPECT_TRUE(this->Scores(*store, {0, "FR", 100}).empty());
}

TYPED_TEST(StoreContract, KeepsResultsSecretAndSchemaAcrossOpens) {
  std::string secret;
  {
    const auto store = this->kind_.Open();
    secret = store->AddressSecret();
    store->AddResult({"Bob", "UK", 500, kStart, "x"});
  }
  // The secret is 32 characters and stays the same across opens.
  EXPECT_EQ(secret.size(), 32u);
  const auto again = this->kind_.Open();
  EXPECT_EQ(again->AddressSecret(), secret);
  EXPECT_EQ(this->Scores(*again), std::vector<int64_t>{500});
  EXPECT_EQ(this->kind_.SchemaVersion(), 2);
}

// A database of the first schema (results without verdicts or replays) is brought up to date
// at start: its results are kept, unverified, and take replays from then on.
TYPED_TEST(StoreContract, MigratesADatabaseOfTheFirstSchema) {
  {
    const auto store = this->kind_.Open();
    store->AddResult({"Bob", "UK", 500, kStart, "x"});
  }
  // Dropping schema 2's table, indexes and columns rebuilds a first-schema database. "" means the
  // SQL ran without error.
  ASSERT_EQ(this->kind_.Execute(
                "DROP TABLE replays; DROP INDEX results_by_replay_token; "
                "DROP INDEX results_verified_by_score; DROP INDEX results_verified_by_country; "
                "ALTER TABLE results DROP COLUMN verdict; "
                "ALTER TABLE results DROP COLUMN replay_token; "
                "ALTER TABLE results DROP COLUMN replay_until"),
            "");
  this->kind_.SetSchemaVersion(1);
  // Opening the store migrates the database back to version 2.
  const auto store = this->kind_.Open();
  EXPECT_EQ(this->kind_.SchemaVersion(), 2);
  const std::vector<scores::StoredResult> kept = store->BestResults({0, "", 10});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].Name, "Bob");
  EXPECT_EQ(kept[0].State, scores::Verdict::Unverified);
  EXPECT_FALSE(kept[0].HasReplay);
  // The fourth query field asks for verified results only, and a migrated result has no verdict.
  EXPECT_TRUE(store->BestResults({0, "", 10, true}).empty());
  store->AddResult({"Ann", "SE", 700, kStart, "x", "TOKEN", kStart + 600});
  EXPECT_EQ(store->AttachReplay("TOKEN", kStart, "bytes").Outcome, scores::ReplayAttach::Attached);
}

TYPED_TEST(StoreContract, AResultTakesOneReplayUnderItsTokenWhileItWaits) {
  using scores::ReplayAttach;
  using scores::Verdict;
  const auto store = this->kind_.Open();
  ASSERT_EQ(store->AddResult({"Bob", "UK", 500, kStart, "a", "TOKENA", kStart + 600}),
            scores::Added::Stored);
  ASSERT_EQ(store->AddResult({"Ann", "SE", 400, kStart, "a", "TOKENB", kStart + 600}),
            scores::Added::Stored);
  EXPECT_EQ(store->AttachReplay("NOSUCH", kStart, "r").Outcome, ReplayAttach::Unknown);
  // Its deadline is kStart+600, so a replay at exactly that second is too late.
  EXPECT_EQ(store->AttachReplay("TOKENB", kStart + 600, "r").Outcome, ReplayAttach::Expired);
  // Any bytes: a replay file is binary.
  const std::string bytes("\x89QBRP\r\n\x1a\0\xff", 10);
  const ReplayAttach attached = store->AttachReplay("TOKENA", kStart + 599, bytes);
  ASSERT_EQ(attached.Outcome, ReplayAttach::Attached);
  EXPECT_EQ(attached.Score, 500);
  // A second replay under the same token is refused, and the first replay's bytes stay.
  EXPECT_EQ(store->AttachReplay("TOKENA", kStart + 1, "again").Outcome, ReplayAttach::AlreadyThere);
  EXPECT_EQ(store->Replay(attached.Id), bytes);

  const std::vector<scores::StoredResult> all = store->BestResults({0, "", 10});
  ASSERT_EQ(all.size(), 2u);
  // Bob's 500 ranks above Ann's 400; only Bob has a replay.
  EXPECT_EQ(all[0].Id, attached.Id);
  EXPECT_TRUE(all[0].HasReplay);
  EXPECT_FALSE(all[1].HasReplay);
  // A replay alone does not make a result verified.
  EXPECT_TRUE(store->BestResults({0, "", 10, true}).empty());

  store->SetVerdict(attached.Id, Verdict::Verified);
  // Verified-only and country filters combine: UK lists Bob, while SE lists nothing.
  const std::vector<scores::StoredResult> verified = store->BestResults({0, "UK", 10, true});
  ASSERT_EQ(verified.size(), 1u);
  EXPECT_EQ(verified[0].State, Verdict::Verified);
  EXPECT_TRUE(store->BestResults({0, "SE", 10, true}).empty());

  // A refused result is hidden everywhere, and so is its replay.
  store->SetVerdict(attached.Id, Verdict::Refused);
  // Only Ann's 400 remains, and Replay finds nothing for the refused result.
  EXPECT_EQ(this->Scores(*store), std::vector<int64_t>{400});
  EXPECT_FALSE(store->Replay(attached.Id));
}

// What a verifier still owes a verdict: results with a replay and no verdict, in the order
// stored, a page at a time.
TYPED_TEST(StoreContract, ListsTheReplaysStillWithoutAVerdict) {
  using scores::Verdict;
  const auto store = this->kind_.Open();
  std::vector<int64_t> ids;
  for (const int64_t score : {100, 200, 300, 400, 500}) {
    const std::string token = "T" + std::to_string(score);
    ASSERT_EQ(store->AddResult({"Bob", "UK", score, kStart, "a", token, kStart + 600}),
              scores::Added::Stored);
    // The 200 never gets its replay.
    if (score != 200) {
      // ids holds the results for 100, 300, 400 and 500, in that order.
      ids.push_back(store->AttachReplay(token, kStart + 1, "r").Id);
    }
  }
  // 300 is verified and 400 refused, so only 100 and 500 still wait for a verdict.
  store->SetVerdict(ids[1], Verdict::Verified);
  store->SetVerdict(ids[2], Verdict::Refused);
  const auto all = store->UnjudgedReplays(0, 10);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].Id, ids[0]);
  EXPECT_EQ(all[0].ClaimedScore, 100);
  EXPECT_EQ(all[1].Id, ids[3]);
  EXPECT_EQ(all[1].ClaimedScore, 500);
  // The first argument is the id to start after, excluding it, and the second is the page size.
  const auto page = store->UnjudgedReplays(ids[0], 1);
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0].Id, ids[3]);
  EXPECT_TRUE(store->UnjudgedReplays(ids[3], 10).empty());
}

// The same result sent again within the minute is stored once; the one stored waits for its
// replay under the newer token, until a replay has come.
TYPED_TEST(StoreContract, ARepeatedResultWaitsForItsReplayUnderTheNewToken) {
  using scores::ReplayAttach;
  const auto store = this->kind_.Open();
  ASSERT_EQ(store->AddResult({"Bob", "UK", 500, kStart, "a", "FIRST", kStart + 600}),
            scores::Added::Stored);
  // The duplicate is not stored, but the stored result now waits under SECOND, so FIRST no longer
  // finds it.
  ASSERT_EQ(store->AddResult({"Bob", "UK", 500, kStart + 30, "a", "SECOND", kStart + 630}),
            scores::Added::Duplicate);
  EXPECT_EQ(store->AttachReplay("FIRST", kStart + 31, "r").Outcome, ReplayAttach::Unknown);
  EXPECT_EQ(store->AttachReplay("SECOND", kStart + 31, "r").Outcome, ReplayAttach::Attached);
  // Once a replay is attached, a further duplicate's token is not taken on.
  ASSERT_EQ(store->AddResult({"Bob", "UK", 500, kStart + 40, "a", "THIRD", kStart + 640}),
            scores::Added::Duplicate);
  EXPECT_EQ(store->AttachReplay("THIRD", kStart + 41, "r").Outcome, ReplayAttach::Unknown);
  EXPECT_EQ(store->BestResults({0, "", 10}).size(), 1u);
}

TYPED_TEST(StoreContract, RefusesADatabaseOfANewerProgram) {
  // The temporary store creates the schema and is closed at the end of the statement.
  this->kind_.Open();
  this->kind_.SetSchemaVersion(3);
  EXPECT_THROW(this->kind_.Open(), std::runtime_error);
}

TYPED_TEST(StoreContract, TakesCallsFromManyThreadsAtOnce) {
  const auto store = this->kind_.Open();
  std::vector<std::thread> threads;
  // Six threads of 40 calls each. The scores t*1000+i are all different and each thread uses its
  // own fifth field, so none of the 240 results is a duplicate.
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        const std::string token = store->IssueToken(kStart, 600);
        EXPECT_TRUE(store->UseToken(token, kStart));
        store->Count(Counted::Request, "many", kStart, 1'000'000);
        store->AddResult({"T", "UK", t * 1000 + i, kStart, "a" + std::to_string(t)});
        store->BestResults({0, "", 10});
      }
    });
  }
  // Every thread is joined before store, captured by reference, goes out of scope.
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(store->BestResults({0, "", 1000}).size(), 240u);
  // 240 counts were made with a limit no call reaches, so one more call with limit 240 is refused.
  EXPECT_FALSE(store->Count(Counted::Request, "many", kStart, 240)) << "every count was kept";
}

// A fixture for tests that only the PostgreSQL store can meet.
class SharedPostgres : public testing::Test {
 protected:
  void SetUp() override {
    if (PostgresServer::Programs().empty()) {
      GTEST_SKIP() << "PostgreSQL's server programs are not installed (Debian package postgresql)";
    }
    std::string error;
    server_ = PostgresServer::Shared(error);
    ASSERT_TRUE(server_) << error;
    uri_ = server_->CreateDatabase(error);
    ASSERT_FALSE(uri_.empty()) << error;
  }
  PostgresServer* server_ = nullptr;
  std::string uri_;
};

TEST_F(SharedPostgres, TwoStoresOverOneDatabaseShareTokensCountsAndResults) {
  scores::PostgresStore first(uri_, {}, 2);
  scores::PostgresStore second(uri_, {}, 2);
  // The same secret means both stores hash an address to the same value, so counts and duplicates
  // match across them.
  EXPECT_EQ(first.AddressSecret(), second.AddressSecret()) << "addresses hash alike";
  const std::string token = first.IssueToken(kStart, 600);
  EXPECT_TRUE(second.UseToken(token, kStart));
  EXPECT_FALSE(first.UseToken(token, kStart));
  EXPECT_TRUE(first.Count(Counted::Upload, "a", kStart, 2));
  // One count from each store fills the shared limit of 2, so the third call is refused.
  EXPECT_TRUE(second.Count(Counted::Upload, "a", kStart, 2));
  EXPECT_FALSE(first.Count(Counted::Upload, "a", kStart, 2));
  first.AddResult({"Bob", "UK", 500, kStart, "a"});
  EXPECT_EQ(second.AddResult({"Bob", "UK", 500, kStart, "a"}), scores::Added::Duplicate);
  EXPECT_EQ(second.BestResults({}).size(), 1u);
}

TEST_F(SharedPostgres, ExpiredTokensAndEndedWindowsAreSweptAway) {
  // Twenty tokens expire at kStart+600, and twenty windows, one per address, open at kStart.
  scores::PostgresStore store(uri_, {}, 2);
  for (int i = 0; i < 20; ++i) {
    store.IssueToken(kStart, 600);
    store.Count(Counted::Request, "a" + std::to_string(i), kStart, 10);
  }
  // The first call of a later minute sweeps what ended.
  store.Count(Counted::Request, "late", kStart + 700, 10);
  EXPECT_EQ(server_->QueryOne(uri_, "SELECT count(*) FROM tokens"), "0");
  // Only the window just opened for "late" remains.
  EXPECT_EQ(server_->QueryOne(uri_, "SELECT count(*) FROM rate_windows"), "1");
}

}  // namespace

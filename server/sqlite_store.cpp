/*
 * Keeps results, replays and the address secret in one SQLite file in write-ahead mode, with
 * tokens and per-address counting handed to the tokens_, requests_ and uploads_ members. One
 * writer connection, guarded by writeMutex_, does the writes inside InTransaction, and AddResult,
 * AttachReplay and SetVerdict step the results generation as they leave, so world pages built
 * earlier count as stale. Reads take a connection from a pool of readers, opened and prepared on
 * demand and given back after use. The constructor switches on WAL and migrates the schema before
 * preparing the writer's statements, which name columns of version 2.
 */
#include "sqlite_store.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace scores {
namespace {

// Bump with a step in Migrate for every change of the tables below.
constexpr int kSchemaVersion = 2;
// An identical result from the same address within 60 seconds of an earlier one is not stored
// again.
constexpr int64_t kDuplicateWindow = 60;  // seconds

// The first schema; Migrate runs it only on a database whose user_version is below 1.
constexpr const char* kCreateVersion1 = R"sql(
CREATE TABLE results (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  country TEXT NOT NULL,
  score INTEGER NOT NULL,
  time INTEGER NOT NULL,
  address TEXT NOT NULL
);
CREATE INDEX results_by_score ON results (score DESC, time, id);
CREATE INDEX results_by_country ON results (country, score DESC, time, id);
CREATE INDEX results_by_address ON results (address, time);
CREATE TABLE secrets (name TEXT PRIMARY KEY, value BLOB NOT NULL);
)sql";

// Each result's verdict on its replay, the token its replay may come under, and the replays
// themselves, apart from the results so that ranking them never reads one. The partial indexes
// serve the world table's default view, verified results alone.
constexpr const char* kAddVersion2 = R"sql(
ALTER TABLE results ADD COLUMN verdict INTEGER NOT NULL DEFAULT 0;
ALTER TABLE results ADD COLUMN replay_token TEXT;
ALTER TABLE results ADD COLUMN replay_until INTEGER NOT NULL DEFAULT 0;
CREATE UNIQUE INDEX results_by_replay_token ON results (replay_token)
  WHERE replay_token IS NOT NULL;
CREATE INDEX results_verified_by_score ON results (score DESC, time, id) WHERE verdict = 1;
CREATE INDEX results_verified_by_country ON results (country, score DESC, time, id)
  WHERE verdict = 1;
CREATE TABLE replays (id INTEGER PRIMARY KEY REFERENCES results (id), bytes BLOB NOT NULL);
)sql";

// The four ranking queries share ?1 as the earliest time and ?2 as the row limit, the country ones
// also ?3 as the country; the last column is 1 when a replay is kept for the row. This one and the
// next leave out rows whose verdict is 2.
constexpr const char* kBest =
    "SELECT name, country, score, time, id, verdict, "
    "EXISTS (SELECT 1 FROM replays WHERE replays.id = results.id) FROM results "
    "WHERE verdict <> 2 AND time >= ?1 "
    "ORDER BY score DESC, time, id LIMIT ?2";
constexpr const char* kBestOfCountry =
    "SELECT name, country, score, time, id, verdict, "
    "EXISTS (SELECT 1 FROM replays WHERE replays.id = results.id) FROM results "
    "WHERE country = ?3 AND verdict <> 2 AND time >= ?1 "
    "ORDER BY score DESC, time, id LIMIT ?2";
// This one and the next keep only verdict 1, the rows the partial indexes of version 2 cover.
constexpr const char* kBestVerified =
    "SELECT name, country, score, time, id, verdict, "
    "EXISTS (SELECT 1 FROM replays WHERE replays.id = results.id) FROM results "
    "WHERE verdict = 1 AND time >= ?1 "
    "ORDER BY score DESC, time, id LIMIT ?2";
constexpr const char* kBestVerifiedOfCountry =
    "SELECT name, country, score, time, id, verdict, "
    "EXISTS (SELECT 1 FROM replays WHERE replays.id = results.id) FROM results "
    "WHERE country = ?3 AND verdict = 1 AND time >= ?1 "
    "ORDER BY score DESC, time, id LIMIT ?2";
// Finds the newest result with the same address, name, country and score after ?2, which AddResult
// sets to the new result's time minus kDuplicateWindow.
constexpr const char* kRecentSame =
    "SELECT id FROM results WHERE address = ?1 AND time > ?2 AND name = ?3 AND country = ?4 "
    "AND score = ?5 ORDER BY id DESC LIMIT 1";
// verdict is left to its default, 0.
constexpr const char* kInsert =
    "INSERT INTO results (name, country, score, time, address, replay_token, replay_until) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
// A repeated result that has no replay yet waits for one under the repeat's token.
constexpr const char* kRebind =
    "UPDATE results SET replay_token = ?1, replay_until = ?2 WHERE id = ?3 "
    "AND NOT EXISTS (SELECT 1 FROM replays WHERE replays.id = ?3)";

// Lets a unique_ptr finalize a prepared statement; SQLite treats finalizing null as a no-op.
struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Every store failure becomes a std::runtime_error with SQLite's message; a null handle, as when
// sqlite3_open_v2 cannot allocate one, reads as out of memory.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// The SQL text itself is the error's context.
void Execute(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail(db, sql);
  }
}

// The persistent flag tells SQLite the statement will be kept and reused; only the first statement
// in sql is prepared.
Statement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
      SQLITE_OK) {
    Fail(db, "cannot prepare a statement");
  }
  return Statement(statement);
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the bind; the
// explicit length keeps embedded nulls.
void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A NULL column reads as an empty string; the byte count is taken after the text pointer, so it
// counts the text form.
std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

// The first column of the first row; a query that yields no row counts as a failure.
int64_t QueryNumber(sqlite3* db, const char* sql) {
  Statement statement = Prepare(db, sql);
  if (sqlite3_step(statement.get()) != SQLITE_ROW) {
    Fail(db, sql);
  }
  return sqlite3_column_int64(statement.get(), 0);
}

}  // namespace

// The writer uses RecentSame, Insert and Rebind, each reader the four ranking statements; the
// others stay null.
struct SqliteStore::Connection {
  sqlite3* Db = nullptr;
  Statement Best;
  Statement BestOfCountry;
  Statement BestVerified;
  Statement BestVerifiedOfCountry;
  Statement RecentSame;
  Statement Insert;
  Statement Rebind;

  // Statements are finalized before the handle is closed, because sqlite3_close will not close a
  // connection with statements still open, and the members would otherwise be destroyed only after
  // this body.
  ~Connection() {
    Best.reset();
    BestOfCountry.reset();
    BestVerified.reset();
    BestVerifiedOfCountry.reset();
    RecentSame.reset();
    Insert.reset();
    Rebind.reset();
    sqlite3_close(Db);
  }
};

namespace {

// Moves the results' generation on as it goes out of scope: after the write it guards has
// committed, so that a page made from the results before the write is never kept as current.
class GenerationStep {
 public:
  explicit GenerationStep(std::atomic<uint64_t>& generation) : generation_(generation) {}
  // Runs on every exit, commit or thrown failure alike, so a failed write also steps the
  // generation.
  ~GenerationStep() { generation_.fetch_add(1, std::memory_order_release); }
  GenerationStep(const GenerationStep&) = delete;
  GenerationStep& operator=(const GenerationStep&) = delete;

 private:
  std::atomic<uint64_t>& generation_;
};

// Runs `body` in one immediate transaction, rolled back when it throws.
template <typename Body>
auto InTransaction(sqlite3* db, Body body) {
  // IMMEDIATE takes the write lock at the start, so waiting for another writer happens under the
  // busy timeout before any work is done.
  Execute(db, "BEGIN IMMEDIATE");
  try {
    auto result = body();
    // A failing COMMIT throws inside the try and is rolled back as well.
    Execute(db, "COMMIT");
    return result;
  } catch (...) {
    // The rollback's own result is ignored, so the first error is the one that propagates.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// A new file has user_version 0 and gets version 1 with a fresh address secret, then version 2; a
// version 1 file gets only version 2. It all runs in one transaction, so a failed step leaves the
// file at its old version.
void Migrate(sqlite3* db) {
  InTransaction(db, [db] {
    const int64_t version = QueryNumber(db, "PRAGMA user_version");
    // A newer schema is refused rather than opened, as its tables may not match the statements
    // here.
    if (version > kSchemaVersion) {
      throw std::runtime_error("the database was made by a newer quasarball-scores (schema " +
                               std::to_string(version) + ")");
    }
    if (version < 1) {
      Execute(db, kCreateVersion1);
      // 32 random bytes from OpenSSL, the key that AddressSecret hands to the address hashing.
      std::array<unsigned char, 32> secret;
      if (RAND_bytes(secret.data(), static_cast<int>(secret.size())) != 1) {
        throw std::runtime_error("no random bytes for the address secret");
      }
      Statement put = Prepare(db, "INSERT INTO secrets (name, value) VALUES ('address', ?1)");
      sqlite3_bind_blob(put.get(), 1, secret.data(), static_cast<int>(secret.size()),
                        SQLITE_TRANSIENT);
      if (sqlite3_step(put.get()) != SQLITE_DONE) {
        Fail(db, "cannot store the address secret");
      }
    }
    if (version < 2) {
      Execute(db, kAddVersion2);
    }
    // Written inside the transaction, so the version moves only together with the tables.
    Execute(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    // InTransaction needs a value to return.
    return 0;
  });
}

}  // namespace

SqliteStore::SqliteStore(const std::string& path, StoreLimits limits)
    : path_(path),
      tokens_(limits.OpenTokens),
      requests_(limits.CountedAddresses),
      uploads_(limits.CountedAddresses) {
  writer_ = Open();
  sqlite3* db = writer_->Db;
  {
    Statement mode = Prepare(db, "PRAGMA journal_mode = WAL");
    // journal_mode answers with the mode now in effect, "wal" only when the switch worked.
    if (sqlite3_step(mode.get()) != SQLITE_ROW || ColumnText(mode.get(), 0) != "wal") {
      throw std::runtime_error(path + ": cannot switch to write-ahead logging");
    }
  }
  Migrate(db);
  // Prepared only after Migrate, because these name the replay_token and replay_until columns that
  // version 2 adds.
  writer_->RecentSame = Prepare(db, kRecentSame);
  writer_->Insert = Prepare(db, kInsert);
  writer_->Rebind = Prepare(db, kRebind);
}

SqliteStore::~SqliteStore() = default;

std::unique_ptr<SqliteStore::Connection> SqliteStore::Open() const {
  auto connection = std::make_unique<Connection>();
  // NOMUTEX leaves locking to this class: the writer is used under writeMutex_, each reader by one
  // caller at a time.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path_.c_str(), &connection->Db, flags, nullptr) != SQLITE_OK) {
    Fail(connection->Db, path_);
  }
  // A locked database is retried for up to 5000 ms before a call fails as busy.
  sqlite3_busy_timeout(connection->Db, 5000);
  // In write-ahead mode a normal sync keeps every commit through a crash of the process; only a
  // power cut can lose the last ones.
  Execute(connection->Db, "PRAGMA synchronous = NORMAL");
  return connection;
}

// An idle reader is reused when there is one; otherwise a new connection is opened, outside the
// lock, with its ranking statements prepared. Readers are kept after use and none is closed here,
// so the pool grows to the most reads at once.
std::unique_ptr<SqliteStore::Connection> SqliteStore::TakeReader() {
  {
    const std::lock_guard lock(readersMutex_);
    if (!idleReaders_.empty()) {
      auto reader = std::move(idleReaders_.back());
      idleReaders_.pop_back();
      return reader;
    }
  }
  auto reader = Open();
  reader->Best = Prepare(reader->Db, kBest);
  reader->BestOfCountry = Prepare(reader->Db, kBestOfCountry);
  reader->BestVerified = Prepare(reader->Db, kBestVerified);
  reader->BestVerifiedOfCountry = Prepare(reader->Db, kBestVerifiedOfCountry);
  return reader;
}

void SqliteStore::GiveBackReader(std::unique_ptr<Connection> reader) {
  const std::lock_guard lock(readersMutex_);
  idleReaders_.push_back(std::move(reader));
}

// Read through the writer, so it takes writeMutex_ like the write methods.
std::string SqliteStore::AddressSecret() {
  const std::lock_guard lock(writeMutex_);
  Statement get = Prepare(writer_->Db, "SELECT value FROM secrets WHERE name = 'address'");
  if (sqlite3_step(get.get()) != SQLITE_ROW) {
    Fail(writer_->Db, "no address secret");
  }
  // The blob is copied into the string before get is finalized at the end of the scope.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(get.get(), 0));
  return std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(get.get(), 0)));
}

std::string SqliteStore::IssueToken(int64_t now, int64_t lifetime) {
  return tokens_.Issue(now, lifetime);
}

bool SqliteStore::UseToken(std::string_view token, int64_t now) {
  return tokens_.Use(token, now);
}

int64_t SqliteStore::OpenTokens(int64_t now) {
  return tokens_.Open(now);
}

// Uploads and requests are counted apart, each member sized by limits.CountedAddresses.
bool SqliteStore::Count(Counted kind, std::string_view address, int64_t now, int perMinute) {
  return (kind == Counted::Upload ? uploads_ : requests_).Count(address, now, perMinute);
}

// The generation step is destroyed before the lock guard, so it runs after the commit and while
// writeMutex_ is still held.
Added SqliteStore::AddResult(const NewResult& result) {
  const std::lock_guard lock(writeMutex_);
  const GenerationStep step(generation_);
  sqlite3* db = writer_->Db;
  return InTransaction(db, [&] {
    sqlite3_stmt* same = writer_->RecentSame.get();
    sqlite3_reset(same);
    BindText(same, 1, result.Address);
    // Example: a result at time 1030 matches an identical one from 1000, since 1000 > 970, but not
    // one from 960.
    sqlite3_bind_int64(same, 2, result.Time - kDuplicateWindow);
    BindText(same, 3, result.Name);
    BindText(same, 4, result.Country);
    sqlite3_bind_int64(same, 5, result.Score);
    const int found = sqlite3_step(same);
    const int64_t sameId = found == SQLITE_ROW ? sqlite3_column_int64(same, 0) : 0;
    sqlite3_reset(same);
    // A repeat is not stored again; if it brings a token, the earlier row takes that token and
    // deadline unless it has a replay already, so the replay following the repeat attaches to the
    // earlier result.
    if (found == SQLITE_ROW) {
      if (!result.ReplayToken.empty()) {
        sqlite3_stmt* rebind = writer_->Rebind.get();
        sqlite3_reset(rebind);
        BindText(rebind, 1, result.ReplayToken);
        sqlite3_bind_int64(rebind, 2, result.ReplayUntil);
        sqlite3_bind_int64(rebind, 3, sameId);
        const int rebound = sqlite3_step(rebind);
        sqlite3_reset(rebind);
        if (rebound != SQLITE_DONE) {
          Fail(db, "cannot wait for a replay");
        }
      }
      return Added::Duplicate;
    }
    // Any step result other than a row or done is a failure.
    if (found != SQLITE_DONE) {
      Fail(db, "cannot look for a repeated result");
    }
    sqlite3_stmt* insert = writer_->Insert.get();
    sqlite3_reset(insert);
    BindText(insert, 1, result.Name);
    BindText(insert, 2, result.Country);
    sqlite3_bind_int64(insert, 3, result.Score);
    sqlite3_bind_int64(insert, 4, result.Time);
    BindText(insert, 5, result.Address);
    // An empty token is stored as NULL, which the unique partial index on replay_token skips, so
    // any number of results can lack one.
    if (result.ReplayToken.empty()) {
      sqlite3_bind_null(insert, 6);
    } else {
      BindText(insert, 6, result.ReplayToken);
    }
    sqlite3_bind_int64(insert, 7, result.ReplayUntil);
    const int inserted = sqlite3_step(insert);
    sqlite3_reset(insert);
    if (inserted != SQLITE_DONE) {
      Fail(db, "cannot store a result");
    }
    return Added::Stored;
  });
}

std::vector<StoredResult> SqliteStore::BestResults(const ResultQuery& query) {
  auto reader = TakeReader();
  // One of four prepared queries is picked for this mix of verified-only and country.
  sqlite3_stmt* best =
      query.VerifiedOnly
          ? (query.Country.empty() ? reader->BestVerified : reader->BestVerifiedOfCountry).get()
          : (query.Country.empty() ? reader->Best : reader->BestOfCountry).get();
  sqlite3_reset(best);
  sqlite3_bind_int64(best, 1, query.Since);
  sqlite3_bind_int(best, 2, query.Limit);
  // ?3 is bound only for the country queries; the other two have no third parameter.
  if (!query.Country.empty()) {
    BindText(best, 3, query.Country);
  }
  std::vector<StoredResult> results;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(best)) == SQLITE_ROW) {
    // The verdict column is cast to Verdict as stored, and the replay flag is 0 or 1.
    results.push_back({ColumnText(best, 0), ColumnText(best, 1), sqlite3_column_int64(best, 2),
                       sqlite3_column_int64(best, 3), sqlite3_column_int64(best, 4),
                       static_cast<Verdict>(sqlite3_column_int(best, 5)),
                       sqlite3_column_int(best, 6) != 0});
  }
  // Resetting before the reader is given back ends the read, so an idle reader holds no snapshot
  // of the database.
  sqlite3_reset(best);
  if (step != SQLITE_DONE) {
    Fail(reader->Db, "cannot read the results");
  }
  GiveBackReader(std::move(reader));
  return results;
}

ReplayAttach SqliteStore::AttachReplay(std::string_view token, int64_t now,
                                       const std::string& replay) {
  const std::lock_guard lock(writeMutex_);
  const GenerationStep step(generation_);
  sqlite3* db = writer_->Db;
  // Finding the result and inserting the replay share one transaction under writeMutex_, so
  // between the check and the insert no other write can attach a replay.
  return InTransaction(db, [&] {
    Statement find = Prepare(db,
                             "SELECT id, score, replay_until, EXISTS (SELECT 1 FROM replays WHERE "
                             "replays.id = results.id) FROM results WHERE replay_token = ?1");
    BindText(find.get(), 1, std::string(token));
    const int found = sqlite3_step(find.get());
    if (found == SQLITE_DONE) {
      return ReplayAttach{ReplayAttach::Unknown};
    }
    if (found != SQLITE_ROW) {
      Fail(db, "cannot look for the result of a replay");
    }
    const int64_t id = sqlite3_column_int64(find.get(), 0);
    const int64_t score = sqlite3_column_int64(find.get(), 1);
    // An existing replay is reported before the deadline is checked, so a repeat after expiry
    // still answers AlreadyThere.
    if (sqlite3_column_int(find.get(), 3) != 0) {
      return ReplayAttach{ReplayAttach::AlreadyThere, id};
    }
    // The deadline is exclusive: with replay_until 1600 a replay at 1599 is taken and one at 1600
    // has expired.
    if (sqlite3_column_int64(find.get(), 2) <= now) {
      return ReplayAttach{ReplayAttach::Expired, id};
    }
    Statement put = Prepare(db, "INSERT INTO replays (id, bytes) VALUES (?1, ?2)");
    sqlite3_bind_int64(put.get(), 1, id);
    // SQLITE_STATIC is enough because replay outlives this step.
    sqlite3_bind_blob64(put.get(), 2, replay.data(), replay.size(), SQLITE_STATIC);
    if (sqlite3_step(put.get()) != SQLITE_DONE) {
      Fail(db, "cannot keep a replay");
    }
    return ReplayAttach{ReplayAttach::Attached, id, score};
  });
}

// A single statement in autocommit mode; an id with no row changes nothing and is not an error.
void SqliteStore::SetVerdict(int64_t id, Verdict verdict) {
  const std::lock_guard lock(writeMutex_);
  const GenerationStep step(generation_);
  Statement set = Prepare(writer_->Db, "UPDATE results SET verdict = ?1 WHERE id = ?2");
  sqlite3_bind_int(set.get(), 1, static_cast<int>(verdict));
  sqlite3_bind_int64(set.get(), 2, id);
  if (sqlite3_step(set.get()) != SQLITE_DONE) {
    Fail(writer_->Db, "cannot store a verdict");
  }
}

// Always has a value here, so World can cache its pages.
std::optional<uint64_t> SqliteStore::ResultsGeneration() {
  return generation_.load(std::memory_order_acquire);
}

std::optional<std::string> SqliteStore::Replay(int64_t id) {
  auto reader = TakeReader();
  // Replays of results whose verdict is 2 read as absent.
  Statement get = Prepare(reader->Db,
                          "SELECT bytes FROM replays JOIN results USING (id) "
                          "WHERE id = ?1 AND verdict <> 2");
  sqlite3_bind_int64(get.get(), 1, id);
  std::optional<std::string> replay;
  const int step = sqlite3_step(get.get());
  if (step == SQLITE_ROW) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(get.get(), 0));
    // An empty blob gives a null pointer, read here as an empty replay.
    replay =
        std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(get.get(), 0)));
  } else if (step != SQLITE_DONE) {
    Fail(reader->Db, "cannot read a replay");
  }
  // The statement is finalized before the reader goes back, so a reused reader holds no open read.
  get.reset();
  GiveBackReader(std::move(reader));
  return replay;
}

// Pages through results that have a replay and verdict 0, in id order: passing the last id
// returned as afterId gives the next page of at most limit rows.
std::vector<UnjudgedReplay> SqliteStore::UnjudgedReplays(int64_t afterId, int limit) {
  auto reader = TakeReader();
  Statement list = Prepare(reader->Db,
                           "SELECT id, score FROM results JOIN replays USING (id) "
                           "WHERE verdict = 0 AND id > ?1 ORDER BY id LIMIT ?2");
  sqlite3_bind_int64(list.get(), 1, afterId);
  sqlite3_bind_int(list.get(), 2, limit);
  std::vector<UnjudgedReplay> unjudged;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(list.get())) == SQLITE_ROW) {
    unjudged.push_back({sqlite3_column_int64(list.get(), 0), sqlite3_column_int64(list.get(), 1)});
  }
  if (step != SQLITE_DONE) {
    Fail(reader->Db, "cannot list the replays without a verdict");
  }
  list.reset();
  GiveBackReader(std::move(reader));
  return unjudged;
}

}  // namespace scores

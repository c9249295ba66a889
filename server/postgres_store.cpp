/*
 * Keeps results, upload tokens, per-address request counts and replays in PostgreSQL, where every
 * instance over the same database shares them. The constructor opens one connection, migrates the
 * schema inside one transaction under an advisory lock, and parks that connection in a pool. Each
 * public method then borrows a connection through a Lease, runs its prepared statements, and the
 * Lease returns the connection when it goes. Further connections are opened only when needed, up
 * to the cap given at construction. Expired tokens and old counting windows are swept at most once
 * a minute per store, by whichever call first finds the sweep due.
 */
#include "postgres_store.h"

#include <libpq-fe.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "local_limits.h"

namespace scores {
namespace {

// The seconds within which a result with the same address, name, country and score counts as a
// repeat. It reaches the add and rebind statements as a bound parameter.
constexpr int64_t kDuplicateWindow = 60;  // seconds
constexpr int64_t kMinute = 60;
// Any number of our own: instances starting together migrate one after the other.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7170817734297)";

// Tokens and counting windows live minutes; they are not worth a write-ahead log (a crash of
// the database server empties them: games in flight then ask again).
constexpr const char* kCreateVersion1 = R"sql(
CREATE TABLE results (
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL,
  country TEXT NOT NULL,
  score BIGINT NOT NULL,
  time BIGINT NOT NULL,
  address TEXT NOT NULL
);
CREATE INDEX results_by_score ON results (score DESC, time, id);
CREATE INDEX results_by_country ON results (country, score DESC, time, id);
-- The duplicate check (same address, name, country and score within a minute) is one lookup,
-- however many results an address sent lately.
CREATE INDEX results_by_entry ON results (address, name, country, score, time);
CREATE TABLE secrets (name TEXT PRIMARY KEY, value BYTEA NOT NULL);
CREATE UNLOGGED TABLE tokens (
  id BIGSERIAL PRIMARY KEY,
  token TEXT NOT NULL UNIQUE,
  expiry BIGINT NOT NULL
);
CREATE UNLOGGED TABLE rate_windows (
  kind SMALLINT NOT NULL,
  address TEXT NOT NULL,
  start BIGINT NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY (kind, address)
);
CREATE INDEX rate_windows_by_start ON rate_windows (start);
)sql";

// Each result's verdict on its replay, the token its replay may come under, and the replays
// themselves, apart from the results so that ranking them never reads one. The partial indexes
// serve the world table's default view, verified results alone.
constexpr const char* kAddVersion2 = R"sql(
ALTER TABLE results ADD COLUMN verdict SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE results ADD COLUMN replay_token TEXT;
ALTER TABLE results ADD COLUMN replay_until BIGINT NOT NULL DEFAULT 0;
CREATE UNIQUE INDEX results_by_replay_token ON results (replay_token)
  WHERE replay_token IS NOT NULL;
CREATE INDEX results_verified_by_score ON results (score DESC, time, id) WHERE verdict = 1;
CREATE INDEX results_verified_by_country ON results (country, score DESC, time, id)
  WHERE verdict = 1;
CREATE TABLE replays (id BIGINT PRIMARY KEY REFERENCES results (id), bytes BYTEA NOT NULL);
)sql";

// Pairs a prepared statement's name, which Run is given, with its SQL.
struct Statement {
  const char* Name;
  const char* Sql;
};

// Every statement the store runs after its start, prepared once on each connection; every
// value is a bound parameter.
constexpr std::array kStatements = {
    // Issues a token and drops those issued `cap` or more tokens before it: the oldest go first.
    Statement{"issue",
              "WITH added AS (INSERT INTO tokens (token, expiry) VALUES ($1, $2::bigint) "
              "RETURNING id) DELETE FROM tokens WHERE id <= (SELECT id FROM added) - $3::bigint"},
    Statement{"use", "DELETE FROM tokens WHERE token = $1 RETURNING expiry"},
    Statement{"open", "SELECT count(*) FROM tokens WHERE expiry > $1::bigint"},
    Statement{"count",
              "INSERT INTO rate_windows AS w (kind, address, start, count) "
              "VALUES ($1::smallint, $2, $3::bigint, 1) ON CONFLICT (kind, address) DO UPDATE SET "
              "start = CASE WHEN w.start <= $3::bigint - 60 THEN $3::bigint ELSE w.start END, "
              "count = CASE WHEN w.start <= $3::bigint - 60 THEN 1 ELSE w.count + 1 END "
              "RETURNING count"},
    Statement{"sweep_tokens", "DELETE FROM tokens WHERE expiry <= $1::bigint"},
    Statement{"sweep_counts", "DELETE FROM rate_windows WHERE start <= $1::bigint - 60"},
    Statement{"add",
              "INSERT INTO results (name, country, score, time, address, replay_token, "
              "replay_until) SELECT $1, $2, $3::bigint, $4::bigint, $5, NULLIF($7::text, ''), "
              "$8::bigint WHERE NOT EXISTS (SELECT 1 FROM results WHERE address = $5 "
              "AND time > $4::bigint - $6::bigint AND name = $1 AND country = $2 "
              "AND score = $3::bigint) RETURNING id"},
    // A repeated result that has no replay yet waits for one under the repeat's token.
    Statement{"rebind",
              "UPDATE results SET replay_token = $6, replay_until = $7::bigint WHERE id = "
              "(SELECT id FROM results WHERE address = $5 AND time > $4::bigint - $8::bigint "
              "AND name = $1 AND country = $2 AND score = $3::bigint ORDER BY id DESC LIMIT 1) "
              "AND NOT EXISTS (SELECT 1 FROM replays WHERE replays.id = results.id)"},
    Statement{"best",
              "SELECT name, country, score, time, id, verdict, "
              "EXISTS (SELECT 1 FROM replays WHERE replays.id = results.id)::int FROM results "
              "WHERE verdict <> 2 AND time >= $1::bigint "
              "ORDER BY score DESC, time, id LIMIT $2::integer"},
    Statement{"best_of_country",
              "SELECT name, country, score, time, id, verdict, "
              "EXISTS (SELECT 1 FROM replays WHERE replays.id = results.id)::int FROM results "
              "WHERE country = $3 AND verdict <> 2 AND time >= $1::bigint "
              "ORDER BY score DESC, time, id LIMIT $2::integer"},
    Statement{"best_verified",
              "SELECT name, country, score, time, id, verdict, "
              "EXISTS (SELECT 1 FROM replays WHERE replays.id = results.id)::int FROM results "
              "WHERE verdict = 1 AND time >= $1::bigint "
              "ORDER BY score DESC, time, id LIMIT $2::integer"},
    Statement{"best_verified_of_country",
              "SELECT name, country, score, time, id, verdict, "
              "EXISTS (SELECT 1 FROM replays WHERE replays.id = results.id)::int FROM results "
              "WHERE country = $3 AND verdict = 1 AND time >= $1::bigint "
              "ORDER BY score DESC, time, id LIMIT $2::integer"},
    // Two instances offered the same replay at once both find none there; the key lets one of
    // them keep it, and the other is told a replay is there already.
    Statement{"attach",
              "WITH found AS (SELECT id, score, replay_until, EXISTS (SELECT 1 FROM replays "
              "WHERE replays.id = results.id) AS had FROM results WHERE replay_token = $1), "
              "put AS (INSERT INTO replays (id, bytes) SELECT id, $3::bytea FROM found "
              "WHERE NOT had AND replay_until > $2::bigint ON CONFLICT (id) DO NOTHING "
              "RETURNING id) SELECT id, score, had::int, (replay_until > $2::bigint)::int, "
              "(SELECT count(*) FROM put) FROM found"},
    Statement{"verdict", "UPDATE results SET verdict = $2::smallint WHERE id = $1::bigint"},
    Statement{"replay",
              "SELECT replays.bytes FROM replays JOIN results ON results.id = replays.id "
              "WHERE replays.id = $1::bigint AND results.verdict <> 2"},
    Statement{"unjudged",
              "SELECT results.id, results.score FROM results JOIN replays ON replays.id = "
              "results.id WHERE results.verdict = 0 AND results.id > $1::bigint "
              "ORDER BY results.id LIMIT $2::integer"},
};

// Lets a unique_ptr free a libpq result with PQclear, so each result is released however its
// function leaves, a throw included.
struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// libpq's message on one line, as the service's log wants it.
std::string ErrorOf(PGconn* db) {
  // A null connection means PQconnectdb could not allocate one, so libpq has no message to give.
  std::string message = db ? PQerrorMessage(db) : "out of memory";
  // Line breaks and tabs become spaces, and trailing spaces are trimmed, so libpq's trailing
  // newline does not split the log line.
  std::replace_if(
      message.begin(), message.end(), [](char c) { return c == '\n' || c == '\t'; }, ' ');
  while (!message.empty() && message.back() == ' ') {
    message.pop_back();
  }
  return message;
}

// Takes ownership first, so the result is freed even when this throws. A null result counts as a
// fatal error. Only COMMAND_OK and TUPLES_OK pass, so statements that return rows and statements
// that return none both succeed.
Result Check(PGconn* db, PGresult* result, const std::string& what) {
  Result owned(result);
  const ExecStatusType status = owned ? PQresultStatus(owned.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    throw std::runtime_error("PostgreSQL, " + what + ": " + ErrorOf(db));
  }
  return owned;
}

Result Exec(PGconn* db, const std::string& sql) {
  // The first 40 characters of the SQL name it in an error.
  return Check(db, PQexec(db, sql.c_str()), sql.substr(0, 40));
}

int64_t Number(const PGresult* result, int row, int column) {
  // Reads a text-format value. stoll throws on text that is not a number, so such a value surfaces
  // as an exception from the store method.
  return std::stoll(PQgetvalue(result, row, column));
}

}  // namespace

// Owns one libpq connection, which is closed with PQfinish when the Connection goes.
struct PostgresStore::Connection {
  PGconn* Db = nullptr;
  ~Connection() { PQfinish(Db); }

  // Prepared statements exist only on the session that prepared them. Every new or reset
  // connection must therefore run this before Run, and any failure throws through Check.
  void Prepare() {
    for (const Statement& statement : kStatements) {
      Check(Db, PQprepare(Db, statement.Name, statement.Sql, 0, nullptr), statement.Name);
    }
  }

  // Runs a prepared statement with text parameters. A connection the server dropped (it
  // restarted, say) is opened again and the statement tried once more: each statement is one
  // transaction, and doing one twice does no harm (a result is stored once a minute anyway).
  // `formats` marks the values that are bytes (1) rather than text (0, or left out); a
  // `resultFormat` of 1 gives the values back as bytes.
  Result Run(const char* name, const std::vector<std::string>& values,
             std::vector<int> formats = {}, int resultFormat = 0) {
    // The pointers point into `values`, which outlives both attempts, so the retry reuses them as
    // they are.
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    for (const std::string& value : values) {
      pointers.push_back(value.c_str());
      lengths.push_back(static_cast<int>(value.size()));
    }
    // Missing formats are padded with 0 (text), so callers list formats only when a value is
    // bytes. AttachReplay passes {0, 0, 1} for its token, time and replay.
    formats.resize(values.size(), 0);
    const auto run = [&] {
      return PQexecPrepared(Db, name, static_cast<int>(values.size()), pointers.data(),
                            lengths.data(), formats.data(), resultFormat);
    };
    PGresult* result = run();
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    // Only a failure with the connection gone is retried. A statement error on a live connection,
    // such as a constraint violation, goes straight to Check and throws.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && PQstatus(Db) == CONNECTION_BAD) {
      PQclear(result);
      // The reset opens a new session without the old prepared statements, hence Prepare before
      // the second run.
      PQreset(Db);
      if (PQstatus(Db) != CONNECTION_OK) {
        throw std::runtime_error("PostgreSQL, " + std::string(name) + ": " + ErrorOf(Db));
      }
      Prepare();
      result = run();
    }
    return Check(Db, result, name);
  }
};

// A connection borrowed from the pool; back in the pool when it goes, or dropped when it broke.
class PostgresStore::Lease {
 public:
  Lease(PostgresStore& store, std::unique_ptr<Connection> connection)
      : store_(store), connection_(std::move(connection)) {}
  Lease(Lease&&) = default;
  // A moved-from Lease holds no connection, so only the last owner hands it back. GiveBack then
  // decides whether the connection rejoins the pool.
  ~Lease() {
    if (connection_) {
      store_.GiveBack(std::move(connection_));
    }
  }
  Connection* operator->() { return connection_.get(); }
  Connection& operator*() { return *connection_; }

 private:
  PostgresStore& store_;
  std::unique_ptr<Connection> connection_;
};

namespace {

// Runs in one transaction under the advisory lock, which COMMIT or ROLLBACK releases. Two
// instances starting together therefore migrate in turn, and the second finds the version the
// first wrote. Each step runs only for an older version: a fresh database goes through both steps,
// while one at version 1 gets only version 2's changes.
void Migrate(PGconn* db) {
  Exec(db, "BEGIN");
  try {
    Exec(db, kMigrationLock);
    Exec(db, "CREATE TABLE IF NOT EXISTS quasarball_schema (version INTEGER NOT NULL)");
    const Result found = Exec(db, "SELECT version FROM quasarball_schema");
    // An empty version table, as on a fresh database, reads as version 0.
    const int64_t version = PQntuples(found.get()) > 0 ? Number(found.get(), 0, 0) : 0;
    if (version > PostgresStore::kSchemaVersion) {
      throw std::runtime_error("the database was made by a newer quasarball-scores (schema " +
                               std::to_string(version) + ")");
    }
    if (version < 1) {
      Exec(db, kCreateVersion1);
      // The address secret is made once, together with the first schema, from OpenSSL's random
      // bytes. It is sent as a binary parameter (format 1), so its bytes reach the BYTEA column
      // unchanged.
      std::array<unsigned char, 32> secret;
      if (RAND_bytes(secret.data(), static_cast<int>(secret.size())) != 1) {
        throw std::runtime_error("no random bytes for the address secret");
      }
      const char* values[] = {reinterpret_cast<const char*>(secret.data())};
      const int lengths[] = {static_cast<int>(secret.size())};
      const int formats[] = {1};
      Check(db,
            PQexecParams(db, "INSERT INTO secrets (name, value) VALUES ('address', $1::bytea)", 1,
                         nullptr, values, lengths, formats, 0),
            "storing the address secret");
    }
    if (version < 2) {
      Exec(db, kAddVersion2);
    }
    // The table keeps one row: the old row is deleted before the new version goes in.
    if (version != PostgresStore::kSchemaVersion) {
      Exec(db, "DELETE FROM quasarball_schema");
      Exec(db, "INSERT INTO quasarball_schema (version) VALUES (" +
                   std::to_string(PostgresStore::kSchemaVersion) + ")");
    }
    Exec(db, "COMMIT");
  } catch (...) {
    // Any failure rolls back the whole migration, created tables included, and is thrown on to the
    // constructor's caller.
    PQclear(PQexec(db, "ROLLBACK"));
    throw;
  }
}

}  // namespace

// maxConnections_ is at least 1, even for a zero or negative count. The first connection is
// counted in connections_ and left idle, so the first Borrow reuses it.
PostgresStore::PostgresStore(const std::string& uri, StoreLimits limits, int connections)
    : uri_(uri), limits_(limits), maxConnections_(std::max(1, connections)) {
  std::unique_ptr<Connection> first = Connect();
  Migrate(first->Db);
  first->Prepare();
  connections_ = 1;
  idle_.push_back(std::move(first));
}

PostgresStore::~PostgresStore() = default;

std::unique_ptr<PostgresStore::Connection> PostgresStore::Connect() const {
  auto connection = std::make_unique<Connection>();
  connection->Db = PQconnectdb(uri_.c_str());
  if (!connection->Db || PQstatus(connection->Db) != CONNECTION_OK) {
    throw std::runtime_error("cannot connect to PostgreSQL: " + ErrorOf(connection->Db));
  }
  // The server's notices ("already exists, skipping") are not ours to print among the log's
  // request lines; its errors come back as failed results.
  PQsetNoticeProcessor(
      connection->Db, [](void*, const char*) {}, nullptr);
  return connection;
}

PostgresStore::Lease PostgresStore::Borrow() {
  std::unique_lock lock(poolMutex_);
  // Waits while every allowed connection is lent out. An idle connection is reused, the most
  // recently returned first.
  poolFree_.wait(lock, [this] { return !idle_.empty() || connections_ < maxConnections_; });
  if (!idle_.empty()) {
    std::unique_ptr<Connection> connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
  }
  // The count is raised before unlocking, so other threads see the slot as taken while this thread
  // connects outside the lock.
  ++connections_;
  lock.unlock();
  try {
    std::unique_ptr<Connection> connection = Connect();
    connection->Prepare();
    return Lease(*this, std::move(connection));
  } catch (...) {
    // A failed connect gives the slot back and wakes one waiter, which may then try to connect
    // itself.
    lock.lock();
    --connections_;
    poolFree_.notify_one();
    throw;
  }
}

void PostgresStore::GiveBack(std::unique_ptr<Connection> connection) {
  const std::lock_guard lock(poolMutex_);
  // Only a healthy connection rejoins the pool. Either way one waiter is woken, because a
  // connection or a slot became free.
  if (PQstatus(connection->Db) == CONNECTION_OK) {
    idle_.push_back(std::move(connection));
  } else {
    // A broken connection is dropped; the next borrower opens a fresh one.
    --connections_;
  }
  poolFree_.notify_one();
}

void PostgresStore::SweepIfDue(Connection& connection, int64_t now) {
  int64_t last = lastSweep_.load();
  // The compare-exchange lets only one caller claim each due sweep: two threads that read the same
  // `last` both find the sweep due, but only the first to swap in `now` deletes. With the last
  // sweep at 1000, a call at 1059 returns and a call at 1060 sweeps.
  if (now - last < kMinute || !lastSweep_.compare_exchange_strong(last, now)) {
    return;
  }
  connection.Run("sweep_tokens", {std::to_string(now)});
  connection.Run("sweep_counts", {std::to_string(now)});
}

std::string PostgresStore::AddressSecret() {
  Lease db = Borrow();
  const Result found =
      Check(db->Db,
            PQexecParams(db->Db, "SELECT value FROM secrets WHERE name = 'address'", 0, nullptr,
                         nullptr, nullptr, nullptr, 1),
            "reading the address secret");
  if (PQntuples(found.get()) != 1) {
    throw std::runtime_error("PostgreSQL: no address secret");
  }
  return std::string(PQgetvalue(found.get(), 0, 0),
                     static_cast<size_t>(PQgetlength(found.get(), 0, 0)));
}

std::string PostgresStore::IssueToken(int64_t now, int64_t lifetime) {
  // The token is drawn before a connection is borrowed, which keeps the lease short.
  std::string token = RandomToken();
  Lease db = Borrow();
  SweepIfDue(*db, now);
  // The issue statement deletes tokens whose id lies at least OpenTokens below the new one. With a
  // cap of 100000 and new id 250000, ids up to 150000 go, leaving at most the newest 100000.
  db->Run("issue", {token, std::to_string(now + lifetime), std::to_string(limits_.OpenTokens)});
  return token;
}

bool PostgresStore::UseToken(std::string_view token, int64_t now) {
  Lease db = Borrow();
  // The token is deleted whether or not it has expired, so it works once at most. The call
  // succeeds only when the row existed and `now` is before its expiry.
  const Result used = db->Run("use", {std::string(token)});
  return PQntuples(used.get()) == 1 && now < Number(used.get(), 0, 0);
}

int64_t PostgresStore::OpenTokens(int64_t now) {
  Lease db = Borrow();
  // Counts only tokens not yet expired. Expired rows that still wait for the sweep are left out.
  const Result open = db->Run("open", {std::to_string(now)});
  return Number(open.get(), 0, 0);
}

bool PostgresStore::Count(Counted kind, std::string_view address, int64_t now, int perMinute) {
  Lease db = Borrow();
  SweepIfDue(*db, now);
  // One upsert counts this call and returns the new count. A window that started 60 or more
  // seconds ago restarts at `now` with count 1: with a start of 100, a call at 159 adds to the
  // window and a call at 160 begins a new one. Refused calls raise the count too. With perMinute
  // 10, the tenth call in a window passes and the eleventh fails.
  const Result counted = db->Run(
      "count", {std::to_string(static_cast<int>(kind)), std::string(address), std::to_string(now)});
  return Number(counted.get(), 0, 0) <= perMinute;
}

Added PostgresStore::AddResult(const NewResult& result) {
  Lease db = Borrow();
  // The insert happens only when no result with the same address, name, country and score has a
  // time within kDuplicateWindow seconds before result.Time. Against a stored time of 100, a
  // repeat at 159 is a duplicate and one at 160 is stored.
  const Result added =
      db->Run("add", {result.Name, result.Country, std::to_string(result.Score),
                      std::to_string(result.Time), result.Address, std::to_string(kDuplicateWindow),
                      result.ReplayToken, std::to_string(result.ReplayUntil)});
  if (PQntuples(added.get()) == 1) {
    return Added::Stored;
  }
  // A duplicate that brings a replay token moves the newest matching result onto that token,
  // unless that result already has a stored replay. A replay uploaded under the new token then
  // still finds its result.
  if (!result.ReplayToken.empty()) {
    db->Run("rebind", {result.Name, result.Country, std::to_string(result.Score),
                       std::to_string(result.Time), result.Address, result.ReplayToken,
                       std::to_string(result.ReplayUntil), std::to_string(kDuplicateWindow)});
  }
  return Added::Duplicate;
}

std::vector<StoredResult> PostgresStore::BestResults(const ResultQuery& query) {
  Lease db = Borrow();
  // Since and Limit are $1 and $2 for all four statements. The country becomes $3 only for the
  // _of_country ones.
  std::vector<std::string> values = {std::to_string(query.Since), std::to_string(query.Limit)};
  if (!query.Country.empty()) {
    values.push_back(query.Country);
  }
  const char* name = query.VerifiedOnly
                         ? (query.Country.empty() ? "best_verified" : "best_verified_of_country")
                         : (query.Country.empty() ? "best" : "best_of_country");
  // Rows come highest score first, then earliest time, then lowest id. The views that are not
  // verified-only still leave out results whose verdict is 2.
  const Result best = db->Run(name, values);
  std::vector<StoredResult> results;
  const int rows = PQntuples(best.get());
  results.reserve(static_cast<size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    // Columns map in order to name, country, score, time, id, verdict and whether a replay is
    // stored; the ::int cast makes the last one 0 or 1.
    results.push_back({PQgetvalue(best.get(), row, 0), PQgetvalue(best.get(), row, 1),
                       Number(best.get(), row, 2), Number(best.get(), row, 3),
                       Number(best.get(), row, 4), static_cast<Verdict>(Number(best.get(), row, 5)),
                       Number(best.get(), row, 6) != 0});
  }
  return results;
}

ReplayAttach PostgresStore::AttachReplay(std::string_view token, int64_t now,
                                         const std::string& replay) {
  Lease db = Borrow();
  // One statement finds the result by replay token. It inserts the replay only when none is stored
  // and replay_until is still after `now`. The fifth column counts rows actually inserted, so an
  // instance that lost a concurrent insert on the primary key reads 0 and reports AlreadyThere.
  const Result attached =
      db->Run("attach", {std::string(token), std::to_string(now), replay}, {0, 0, 1});
  // No row means no result carries this token.
  if (PQntuples(attached.get()) != 1) {
    return {ReplayAttach::Unknown};
  }
  const int64_t id = Number(attached.get(), 0, 0);
  if (Number(attached.get(), 0, 4) == 1) {
    return {ReplayAttach::Attached, id, Number(attached.get(), 0, 1)};
  }
  // Expired is reported only when no replay was there and the window had closed. A stored replay
  // reports AlreadyThere even past replay_until.
  if (Number(attached.get(), 0, 2) == 0 && Number(attached.get(), 0, 3) == 0) {
    return {ReplayAttach::Expired, id};
  }
  return {ReplayAttach::AlreadyThere, id};
}

void PostgresStore::SetVerdict(int64_t id, Verdict verdict) {
  Lease db = Borrow();
  // The verdict goes in as its integer value. An unknown id updates no row and raises no error.
  db->Run("verdict", {std::to_string(id), std::to_string(static_cast<int>(verdict))});
}

std::optional<std::string> PostgresStore::Replay(int64_t id) {
  Lease db = Borrow();
  // The binary result format returns the replay's bytes as stored, and PQgetlength gives their
  // length, since they may hold NUL bytes. A result whose verdict is 2 gives nothing.
  const Result found = db->Run("replay", {std::to_string(id)}, {}, 1);
  if (PQntuples(found.get()) != 1) {
    return std::nullopt;
  }
  return std::string(PQgetvalue(found.get(), 0, 0),
                     static_cast<size_t>(PQgetlength(found.get(), 0, 0)));
}

std::vector<UnjudgedReplay> PostgresStore::UnjudgedReplays(int64_t afterId, int limit) {
  Lease db = Borrow();
  // Pages through results that have a stored replay and verdict 0, in id order. Pass the last id
  // of one page as afterId to get the next page, starting from 0; an empty vector means no more.
  const Result found = db->Run("unjudged", {std::to_string(afterId), std::to_string(limit)});
  std::vector<UnjudgedReplay> unjudged;
  const int rows = PQntuples(found.get());
  for (int row = 0; row < rows; ++row) {
    unjudged.push_back({Number(found.get(), row, 0), Number(found.get(), row, 1)});
  }
  return unjudged;
}

}  // namespace scores

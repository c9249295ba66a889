// The results, the upload tokens and the per-address request counts in one PostgreSQL
// database, so that any number of service instances over it share them: a token issued by one
// instance is good at another, and an address's requests are counted across all of them.
// The schema's version is the one row of quasarball_schema; a newer program migrates an older
// database at start, under an advisory lock, so instances starting together do it once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "score_store.h"

namespace scores {

class PostgresStore final : public ScoreStore {
 public:
  // The newest schema this program writes.
  static constexpr int kSchemaVersion = 2;

  // Connects to `uri` (a libpq connection URI) and brings the schema up to date; keeps up to
  // `connections` connections, one per thread using the store at once. Throws
  // std::runtime_error when the database cannot be used.
  PostgresStore(const std::string& uri, StoreLimits limits, int connections);
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  std::string AddressSecret() override;
  std::string IssueToken(int64_t now, int64_t lifetime) override;
  bool UseToken(std::string_view token, int64_t now) override;
  int64_t OpenTokens(int64_t now) override;
  bool Count(Counted kind, std::string_view address, int64_t now, int perMinute) override;
  Added AddResult(const NewResult& result) override;
  std::vector<StoredResult> BestResults(const ResultQuery& query) override;
  ReplayAttach AttachReplay(std::string_view token, int64_t now,
                            const std::string& replay) override;
  void SetVerdict(int64_t id, Verdict verdict) override;
  std::optional<std::string> Replay(int64_t id) override;
  std::vector<UnjudgedReplay> UnjudgedReplays(int64_t afterId, int limit) override;

 private:
  struct Connection;
  class Lease;
  std::unique_ptr<Connection> Connect() const;
  Lease Borrow();
  void GiveBack(std::unique_ptr<Connection> connection);
  // Once a minute per instance: drops expired tokens and ended counting windows.
  void SweepIfDue(Connection& connection, int64_t now);

  std::string uri_;
  StoreLimits limits_;
  int maxConnections_;
  std::mutex poolMutex_;
  std::condition_variable poolFree_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int connections_ = 0;
  std::atomic<int64_t> lastSweep_ = 0;
};

}  // namespace scores

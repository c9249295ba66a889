// The one door from the service to what it keeps: results, upload tokens and the per-address
// request counts. Everything a second service instance has to share sits behind it: the SQLite
// store keeps tokens and counts in its process, the PostgreSQL store keeps them in the database,
// where every instance over it sees them. What a store holds is bounded: open tokens up to a
// total (the oldest expire first), request counts for the current minute only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scores {

// What the service knows of a result's score. The numbers are stored: never renumber them.
enum class Verdict : int {
  Unverified = 0,  // no replay yet, or none the service could judge
  Verified = 1,    // its replay, re-run by the service, reached the score
  Refused = 2,     // its replay reached another score or was refused: the result is hidden
};

// Times are Unix seconds throughout.
struct NewResult {
  std::string Name;     // 0-10 ASCII letters
  std::string Country;  // 0-10 ASCII letters
  int64_t Score = 0;
  int64_t Time = 0;
  std::string Address;  // the client address's hash, never the address itself
  // The upload's one-time token, under which the result's replay may follow until ReplayUntil.
  std::string ReplayToken{};
  int64_t ReplayUntil = 0;
};

struct StoredResult {
  std::string Name;
  std::string Country;
  int64_t Score = 0;
  int64_t Time = 0;
  int64_t Id = 0;
  Verdict State = Verdict::Unverified;
  bool HasReplay = false;
};

// What came of offering a replay under an upload's token.
struct ReplayAttach {
  enum Outcome { Attached, Unknown, Expired, AlreadyThere } Outcome = Unknown;
  int64_t Id = 0;     // the result's, when attached
  int64_t Score = 0;  // the score the upload claimed, when attached
};

// A kept replay that has no verdict yet.
struct UnjudgedReplay {
  int64_t Id = 0;
  int64_t ClaimedScore = 0;
};

// The caps on what a store holds, whatever clients send.
struct StoreLimits {
  int64_t OpenTokens = 100'000;        // beyond it, the oldest open tokens are dropped
  int64_t CountedAddresses = 100'000;  // per kind of count, in this process (SQLite store)
};

struct ResultQuery {
  int64_t Since = 0;    // only results stored at or after this time
  std::string Country;  // only this country's results; empty for all
  int Limit = 100;
  bool VerifiedOnly = false;  // only verified results; otherwise every result but the refused
};

// What a per-address limit counts; a new kind of request with a limit of its own adds one.
enum class Counted { Request, Upload };
enum class Added { Stored, Duplicate };

class ScoreStore {
 public:
  virtual ~ScoreStore() = default;

  // A secret of the service's own, kept with the data, that keys the address hash.
  virtual std::string AddressSecret() = 0;

  // A fresh one-time upload token, valid for `lifetime` seconds from `now`.
  virtual std::string IssueToken(int64_t now, int64_t lifetime) = 0;
  // True, once, for a token that was issued and has not expired; it is used up by this call.
  virtual bool UseToken(std::string_view token, int64_t now) = 0;
  // How many tokens are open (issued, neither used nor expired) at `now`.
  virtual int64_t OpenTokens(int64_t now) = 0;

  // Counts one request of this kind from `address` and tells whether that address is still
  // within `perMinute` in the current minute.
  virtual bool Count(Counted kind, std::string_view address, int64_t now, int perMinute) = 0;

  // Stores a result, unless the same name, country and score came from the same address within
  // the last minute; then that result, while it has no replay, waits for one under the new
  // token instead. Throws std::runtime_error when the storage fails.
  virtual Added AddResult(const NewResult& result) = 0;
  // The best results, highest score first and, among equal scores, the earliest first.
  virtual std::vector<StoredResult> BestResults(const ResultQuery& query) = 0;

  // Keeps `replay` with the result stored under `token`, if that result waits for one at `now`;
  // a result takes one replay only.
  virtual ReplayAttach AttachReplay(std::string_view token, int64_t now,
                                    const std::string& replay) = 0;
  virtual void SetVerdict(int64_t id, Verdict verdict) = 0;
  // The replay kept with a result that is not refused; nothing otherwise.
  virtual std::optional<std::string> Replay(int64_t id) = 0;
  // Up to `limit` results after the result `afterId`, in the order stored, that have a replay and
  // still no verdict: the service stopped before their turn came, had no verifier for their rules,
  // or its verifier could not judge them.
  virtual std::vector<UnjudgedReplay> UnjudgedReplays(int64_t afterId, int limit) = 0;

  // A number that moves on with every write that may change what BestResults answers, for a
  // store whose database no one else writes; nothing for a store that other instances share,
  // whose answers may change at any time.
  virtual std::optional<uint64_t> ResultsGeneration() { return std::nullopt; }
};

}  // namespace scores

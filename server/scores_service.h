// The requests on /cgi/version.pl: the version request that hands out upload tokens, the upload
// of a result and the world page; and on /cgi/replay: the replay that follows an upload under its
// token, and the replays kept. Free of HTTP, so the rules are tested without a socket.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "replay_verifier.h"
#include "score_store.h"
#include "world_page_cache.h"

namespace scores {

inline constexpr const char* kScoresPath = "/cgi/version.pl";
inline constexpr const char* kReplayPath = "/cgi/replay";
inline constexpr size_t kMaxQueryBytes = 8 * 1024;
inline constexpr int64_t kTokenLifetime = 10 * 60;  // seconds
inline constexpr int64_t kMaxScore = 100'000'000;
// A replay's size at most: the most a replay file may have.
inline constexpr size_t kMaxReplayBytes = size_t{4} << 20;

struct ServiceSettings {
  int UploadLimit = 10;                     // uploads per minute and address
  int RequestLimit = 120;                   // requests per minute and address
  std::string Message = "Break them all!";  // the message of the day, without '|'
};

struct ScoresRequest {
  std::string Path;
  std::multimap<std::string, std::string> Params;  // decoded query keys and values
  size_t QueryBytes = 0;                           // length of the raw query
  std::string Address;                             // the client address's hash
  int64_t Now = 0;                                 // Unix seconds
  bool Post = false;                               // a POST rather than a GET or HEAD
  size_t BodyBytes = 0;                            // the length of the body it announced
  std::optional<std::string> Body{};               // the body, when it was read
  bool BodyCrowded = false;  // not read: the bodies being read already take what is allowed
};

struct ScoresReply {
  int Status = 200;
  std::string ContentType = "text/plain; charset=utf-8";
  std::string Body;
  std::string Kind;                                            // what the request was, for the log
  std::vector<std::pair<std::string, std::string>> Headers{};  // besides the content type
  std::string Refusal{};  // why a replay was refused, for the metrics; empty otherwise
};

class ScoresService {
 public:
  // Without a verifier every replay is kept unverified.
  ScoresService(ScoreStore& store, ServiceSettings settings, ReplayVerifier* verifier = nullptr);

  // Whether a POST's body of `bytes` is to be read for `path`: a replay's, within its size.
  static bool TakesBody(std::string_view path, size_t bytes);

  // The client address as it is logged and stored: a keyed hash, 16 hex digits.
  std::string HashAddress(std::string_view address) const;
  ScoresReply Handle(const ScoresRequest& request);
  // Counts a request refused before the rules saw it (by the HTTP layer: a method or a header
  // the service does not take, headers too large or too slow) against its address's limit.
  void CountRefused(const std::string& address, int64_t now);
  // Counts a request outside /cgi/version.pl (the metrics page); false when the address is over
  // its request limit.
  bool Admit(const std::string& address, int64_t now);
  // Replays queued for verification or being re-run.
  size_t ReplaysWaiting() const;

 private:
  ScoresReply Version(const ScoresRequest& request);
  ScoresReply Upload(const ScoresRequest& request);
  ScoresReply World(const ScoresRequest& request);
  ScoresReply ReplayUpload(const ScoresRequest& request);
  ScoresReply ReplayFile(const ScoresRequest& request);

  ScoreStore& store_;
  ServiceSettings settings_;
  ReplayVerifier* verifier_;
  std::string secret_;
  WorldPageCache pages_;
};

}  // namespace scores

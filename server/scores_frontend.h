// Between the HTTP layer and the service's rules: which requests reach the rules (and which
// bodies are read for them: a replay's), the client address each is counted and logged under,
// the reply's headers, the log line and the metrics.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "http_server.h"
#include "metrics.h"
#include "score_store.h"
#include "scores_service.h"

namespace scores {

inline constexpr const char* kMetricsPath = "/metrics";

class ScoresFrontend {
 public:
  // `now` gives Unix seconds; `openConnections` the HTTP layer's count, for the metrics.
  ScoresFrontend(ScoresService& service, ScoreStore& store, Metrics& metrics, bool trustProxy,
                 std::function<int()> openConnections, std::function<int64_t()> now);

  // Whether the HTTP layer is to read the body of this request (its headers).
  static bool TakesBody(const HttpRequest& request);
  HttpReply Handle(const HttpRequest& request);
  // A request or connection the HTTP layer refused: logged, counted in the metrics and, when
  // the peer is the client itself (not a proxy), against its address's request limit.
  void Refused(const std::string& peer, Refusal why, int status);

  // Behind a proxy the last X-Forwarded-For entry is the one our own proxy added; earlier ones
  // come from the client and prove nothing.
  static std::string ClientAddress(const HttpRequest& request, bool trustProxy);

  // One line of the log: the time, the address's hash, the kind, the status (000 for none) and
  // the milliseconds spent.
  void Log(const std::string& address, std::string_view kind, int status, double millis);

 private:
  ScoresService& service_;
  ScoreStore& store_;
  Metrics& metrics_;
  bool trustProxy_;
  std::function<int()> openConnections_;
  std::function<int64_t()> now_;
  std::mutex logMutex_;
};

}  // namespace scores

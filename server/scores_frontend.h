// Between the HTTP layer and the service's rules: which requests reach the rules, the client
// address each is counted and logged under, the reply's headers, the log line and the metrics.
// A further request (a replay's upload, say) is one more branch in ScoresService::Handle, or one
// more path here when it is not a query on /cgi/version.pl.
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

  HttpReply Handle(const HttpRequest& request);
  // A request or connection the HTTP layer refused: logged, counted in the metrics and, when
  // the peer is the client itself (not a proxy), against its address's request limit.
  void Refused(const std::string& peer, Refusal why, int status);

  // Behind a proxy the last X-Forwarded-For entry is the one our own proxy added; earlier ones
  // come from the client and prove nothing.
  static std::string ClientAddress(const HttpRequest& request, bool trustProxy);

 private:
  void Log(const std::string& address, std::string_view kind, int status, double millis);

  ScoresService& service_;
  ScoreStore& store_;
  Metrics& metrics_;
  bool trustProxy_;
  std::function<int()> openConnections_;
  std::function<int64_t()> now_;
  std::mutex logMutex_;
};

}  // namespace scores

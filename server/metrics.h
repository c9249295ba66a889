// What /metrics shows, in Prometheus's text format: requests by kind and status, their
// latencies, refusals by reason, rate-limited requests, verdicts on replays, open tokens and
// connections, replays waiting for verification.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace scores {

class Metrics {
 public:
  // Upper bounds of the latency histogram's buckets, in seconds.
  static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                      0.05,   0.1,   0.25,   0.5,   1,    2.5};

  // One answered request; `seconds` from its headers to its reply.
  void Request(std::string_view kind, int status, double seconds);
  // One request or connection refused before the service's rules saw it.
  void Refused(std::string_view reason);
  // One request refused by a per-address limit ("request" or "upload").
  void Limited(std::string_view limit);
  // One replay judged ("verified", "refused" or "unverified").
  void Judged(std::string_view verdict);

  std::string Render(int64_t openTokens, int openConnections, size_t replaysWaiting) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, uint64_t> requests_;
  std::map<std::string, uint64_t> refused_;
  std::map<std::string, uint64_t> limited_;
  std::map<std::string, uint64_t> judged_;
  std::array<uint64_t, kBuckets.size()> buckets_{};  // not cumulative; summed when rendered
  uint64_t count_ = 0;
  double sum_ = 0;
};

}  // namespace scores

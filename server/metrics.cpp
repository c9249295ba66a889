/*
 * Keeps the service's counters under one mutex and writes them out in Prometheus's text format.
 * Each recording method bumps one map entry or one histogram bucket. Render reads every map in key
 * order under the same lock, so a scrape never sees a request half recorded. Latency buckets are
 * stored one per bucket and made cumulative only while rendering; the three gauges Render prints
 * come from its caller and are not stored here.
 */
#include "metrics.h"

#include <cstdio>

namespace scores {

// Each request lands in one bucket at most: the first whose upper bound it does not exceed. For
// example, 0.003 s passes 0.0005, 0.001 and 0.0025 and counts in the 0.005 bucket. A request
// slower than 2.5 s falls in no bucket, and shows only in count_ and sum_.
void Metrics::Request(std::string_view kind, int status, double seconds) {
  const std::lock_guard lock(mutex_);
  ++requests_[{std::string(kind), status}];
  for (size_t i = 0; i < kBuckets.size(); ++i) {
    if (seconds <= kBuckets[i]) {
      ++buckets_[i];
      break;
    }
  }
  ++count_;
  sum_ += seconds;
}

void Metrics::Refused(std::string_view reason) {
  const std::lock_guard lock(mutex_);
  ++refused_[std::string(reason)];
}

void Metrics::Limited(std::string_view limit) {
  const std::lock_guard lock(mutex_);
  ++limited_[std::string(limit)];
}

void Metrics::Judged(std::string_view verdict) {
  const std::lock_guard lock(mutex_);
  ++judged_[std::string(verdict)];
}

std::string Metrics::Render(int64_t openTokens, int openConnections, size_t replaysWaiting) const {
  std::string text;
  char line[256];
  const auto add = [&](const char* format, auto... values) {
    std::snprintf(line, sizeof line, format, values...);
    text += line;
  };
  // The lock is held for the whole rendering, so every figure printed comes from the same moment.
  const std::lock_guard lock(mutex_);
  text +=
      "# HELP quasarball_requests_total Requests answered, by kind and HTTP status.\n"
      "# TYPE quasarball_requests_total counter\n";
  for (const auto& [key, count] : requests_) {
    add("quasarball_requests_total{kind=\"%s\",status=\"%d\"} %llu\n", key.first.c_str(),
        key.second, static_cast<unsigned long long>(count));
  }
  text +=
      "# HELP quasarball_request_duration_seconds Time from a request's headers to its reply.\n"
      "# TYPE quasarball_request_duration_seconds histogram\n";
  // The running total turns per-bucket counts into Prometheus's cumulative le buckets. With 3
  // requests at 0.0004 s and 2 at 0.0008 s, le 0.0005 shows 3 and le 0.001 shows 5.
  uint64_t cumulative = 0;
  for (size_t i = 0; i < kBuckets.size(); ++i) {
    cumulative += buckets_[i];
    add("quasarball_request_duration_seconds_bucket{le=\"%g\"} %llu\n", kBuckets[i],
        static_cast<unsigned long long>(cumulative));
  }
  // The +Inf bucket prints count_ rather than the running total, so requests above the last bound
  // of 2.5 s are still counted there.
  add("quasarball_request_duration_seconds_bucket{le=\"+Inf\"} %llu\n",
      static_cast<unsigned long long>(count_));
  add("quasarball_request_duration_seconds_sum %.6f\n", sum_);
  add("quasarball_request_duration_seconds_count %llu\n", static_cast<unsigned long long>(count_));
  text +=
      "# HELP quasarball_refused_total Requests and connections refused before the rules saw "
      "them, by reason.\n"
      "# TYPE quasarball_refused_total counter\n";
  for (const auto& [reason, count] : refused_) {
    add("quasarball_refused_total{reason=\"%s\"} %llu\n", reason.c_str(),
        static_cast<unsigned long long>(count));
  }
  text +=
      "# HELP quasarball_rate_limited_total Requests refused by a per-address limit.\n"
      "# TYPE quasarball_rate_limited_total counter\n";
  for (const auto& [limit, count] : limited_) {
    add("quasarball_rate_limited_total{limit=\"%s\"} %llu\n", limit.c_str(),
        static_cast<unsigned long long>(count));
  }
  text +=
      "# HELP quasarball_verdicts_total Replays re-run by a verifier, by the verdict.\n"
      "# TYPE quasarball_verdicts_total counter\n";
  for (const auto& [verdict, count] : judged_) {
    add("quasarball_verdicts_total{verdict=\"%s\"} %llu\n", verdict.c_str(),
        static_cast<unsigned long long>(count));
  }
  text +=
      "# HELP quasarball_replays_waiting Replays queued for verification or being re-run.\n"
      "# TYPE quasarball_replays_waiting gauge\n";
  add("quasarball_replays_waiting %zu\n", replaysWaiting);
  text +=
      "# HELP quasarball_open_tokens Upload tokens issued and neither used nor expired.\n"
      "# TYPE quasarball_open_tokens gauge\n";
  add("quasarball_open_tokens %lld\n", static_cast<long long>(openTokens));
  text +=
      "# HELP quasarball_open_connections Client connections open on this instance.\n"
      "# TYPE quasarball_open_connections gauge\n";
  add("quasarball_open_connections %d\n", openConnections);
  return text;
}

}  // namespace scores

/*
 * Turns each parsed HTTP request into a reply. Handle first refuses what no rule takes (other
 * methods, stray bodies, ranges), answers the metrics page itself and hands everything else to
 * ScoresService as a ScoresRequest. Every path, a thrown store error included, ends in one tail
 * that adds the common headers, records the request in the metrics and writes one log line. The
 * client address is resolved by ClientAddress and hashed before anything counts or logs it.
 * Refused covers requests the HTTP layer turned away before Handle, and Log serializes log lines
 * across threads with one mutex.
 */
#include "scores_frontend.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "http_target.h"

namespace scores {
namespace {

using Clock = std::chrono::steady_clock;

// Formats the current UTC time as year-month-dayThour:minute:second plus milliseconds and Z; the
// 19 characters from strftime and the 5 of ".mmmZ" fit the 40-byte buffer, and snprintf writes
// right after what strftime wrote.
std::string UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The milliseconds past the whole second, 0 to 999, taken from the same instant as the seconds
  // so both parts agree.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm parts{};
  // gmtime_r fills the caller's struct, so concurrent handlers share no static result.
  gmtime_r(&seconds, &parts);
  char text[40];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
  return text;
}

// A text reply whose body is the reason plus a newline; headers start empty so callers can add
// their own.
HttpReply Plain(int status, std::string reason) {
  return {status, "text/plain; charset=utf-8", std::move(reason) + "\n", {}};
}

}  // namespace

ScoresFrontend::ScoresFrontend(ScoresService& service, ScoreStore& store, Metrics& metrics,
                               bool trustProxy, std::function<int()> openConnections,
                               std::function<int64_t()> now)
    : service_(service),
      store_(store),
      metrics_(metrics),
      trustProxy_(trustProxy),
      openConnections_(std::move(openConnections)),
      now_(std::move(now)) {}

std::string ScoresFrontend::ClientAddress(const HttpRequest& request, bool trustProxy) {
  if (trustProxy) {
    if (const std::optional<std::string> chain = request.Header("X-Forwarded-For")) {
      const size_t comma = chain->rfind(',');
      const std::string last = comma == std::string::npos ? *chain : chain->substr(comma + 1);
      const size_t start = last.find_first_not_of(" \t");
      const size_t end = last.find_last_not_of(" \t");
      if (start != std::string::npos) {
        return last.substr(start, end - start + 1);
      }
    }
  }
  return request.Peer;
}

// Only a POST to the replay path announcing a length from 1 to the replay limit has its body read.
bool ScoresFrontend::TakesBody(const HttpRequest& request) {
  return request.Method == "POST" &&
         ScoresService::TakesBody(ParseTarget(request.Target).Path, request.BodyLength);
}

HttpReply ScoresFrontend::Handle(const HttpRequest& request) {
  // The clock starts before hashing and the rules, so the measured and logged time covers the
  // whole request.
  const auto start = Clock::now();
  const std::string address = service_.HashAddress(ClientAddress(request, trustProxy_));
  const int64_t now = now_();
  std::string kind;
  HttpReply reply;
  try {
    const Target target = ParseTarget(request.Target);
    const bool replayUpload = request.Method == "POST" && target.Path == kReplayPath;
    // Only GET and HEAD pass, plus POST on the replay path; the three refusals below count against
    // the address's request limit, since the service never sees them.
    if (request.Method != "GET" && request.Method != "HEAD" && !replayUpload) {
      // Nothing else takes a body; the library closes the connection after this reply instead
      // of reading one.
      service_.CountRefused(address, now);
      metrics_.Refused("method");
      kind = "method";
      reply = Plain(405,
                    "only GET and HEAD are answered here, and POST on " + std::string(kReplayPath));
      reply.Headers.emplace_back("Allow", "GET, HEAD");
    } else if (request.HasBody && !replayUpload) {
      service_.CountRefused(address, now);
      metrics_.Refused("body");
      kind = "body";
      reply = Plain(413, "no request here takes a body");
    } else if (request.Has("Range") || request.Has("If-Range")) {
      // No answer here comes in parts, and a request that asks for parts is not carried out:
      // an upload with a range stores nothing and keeps its token.
      service_.CountRefused(address, now);
      metrics_.Refused("range");
      kind = "range";
      reply = Plain(416, "ranges are not served here; ask without a Range header");
    } else if (target.Path == kMetricsPath) {
      kind = "metrics";
      if (!service_.Admit(address, now)) {
        metrics_.Limited("request");
        reply = Plain(429, "too many requests from this address; try again in a minute");
      } else {
        reply = {
            200,
            "text/plain; version=0.0.4; charset=utf-8",
            metrics_.Render(store_.OpenTokens(now), openConnections_(), service_.ReplaysWaiting()),
            {}};
      }
    } else {
      // Everything else, 404s for unknown paths included, goes to the service, which applies its
      // own limits and names the kind.
      ScoresRequest in;
      in.Path = target.Path;
      in.Params = target.Params;
      in.QueryBytes = target.QueryBytes;
      in.Address = address;
      in.Now = now;
      in.Post = replayUpload;
      in.BodyBytes = request.BodyLength;
      in.Body = request.Body;
      in.BodyCrowded = request.BodyCrowded;
      const ScoresReply out = service_.Handle(in);
      kind = out.Kind;
      reply = {out.Status, out.ContentType, out.Body, out.Headers};
      // A 429 from the service is split in the metrics: the two upload kinds count as upload
      // limits, any other kind as a request limit.
      if (out.Status == 429) {
        metrics_.Limited(out.Kind == "upload" || out.Kind == "replay-upload" ? "upload"
                                                                             : "request");
      }
      // Only replay uploads set a refusal reason, so other service refusals reach the metrics
      // through their status alone.
      if (!out.Refusal.empty()) {
        metrics_.Refused(out.Refusal);
      }
    }
  } catch (const std::exception& error) {
    kind = "failed";
    reply = Plain(500, "the score store failed");
    std::cerr << "quasarball-scores: " << error.what() << "\n";
  }
  // Only HTML replies, the world page, get the policy: no scripts or outside resources, inline
  // styles and same-origin forms allowed.
  if (reply.ContentType.starts_with("text/html")) {
    reply.Headers.emplace_back("Content-Security-Policy",
                               "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
  }
  // These two go on every reply, refusals and failures included.
  reply.Headers.emplace_back("X-Content-Type-Options", "nosniff");
  reply.Headers.emplace_back("Accept-Ranges", "none");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  metrics_.Request(kind, reply.Status, seconds);
  Log(address, kind, reply.Status, seconds * 1000);
  return reply;
}

// Logged with 0 milliseconds, as no handling time was spent.
void ScoresFrontend::Refused(const std::string& peer, Refusal why, int status) {
  const std::string address = service_.HashAddress(peer);
  metrics_.Refused(RefusalName(why));
  // Behind a proxy the peer is the proxy, whose limit is everyone's: the refusal is only
  // logged and counted in the metrics.
  if (!trustProxy_) {
    // This runs outside Handle's error handling, so a store failure while counting is caught and
    // only reported.
    try {
      service_.CountRefused(address, now_());
    } catch (const std::exception& error) {
      std::cerr << "quasarball-scores: " << error.what() << "\n";
    }
  }
  Log(address, RefusalName(why), status, 0);
}

void ScoresFrontend::Log(const std::string& address, std::string_view kind, int status,
                         double millis) {
  // Formatted before the lock is taken, so only the write is serialized; the kind is printed with
  // an explicit length because a string_view need not end in a null.
  char line[200];
  std::snprintf(line, sizeof line, "%s %s %.*s %03d %.2fms\n", UtcNow().c_str(), address.c_str(),
                static_cast<int>(kind.size()), kind.data(), status, millis);
  const std::lock_guard lock(logMutex_);
  std::fputs(line, stderr);
}

}  // namespace scores

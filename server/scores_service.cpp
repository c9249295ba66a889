/*
 * Applies the scoring rules to one request at a time, free of HTTP. Handle counts the request
 * against the address's limit, checks length, path and program, then dispatches by path and query
 * key to the version, upload, world, replay-upload and replay-file handlers. A version request
 * issues a token; the upload that follows spends it and stores its result with that token as the
 * replay token, and a later POST on the replay path attaches the replay under it and, when a
 * verifier judges its rules version, queues it. Addresses arrive hashed by HashAddress; world
 * pages are cached per view under the store's results generation.
 */
#include "scores_service.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "online/record_codec.h"
#include "replay/replay_format.h"
#include "world_page.h"

namespace scores {
namespace {

constexpr size_t kMaxTextLetters = 10;
// Nine digits reach 999999999, above kMaxScore, so the range check is still needed but no accepted
// digit string can overflow int64_t.
constexpr size_t kMaxScoreDigits = 9;
// One week in seconds, 604800, for the world page's week range.
constexpr int64_t kWeek = 7 * 24 * 60 * 60;

ScoresReply Refuse(int status, std::string kind, std::string reason) {
  return {status, "text/plain; charset=utf-8", std::move(reason) + "\n", std::move(kind)};
}

// Letters only, at most ten; an empty string passes, so a name or country may be blank.
bool IsAsciiLetters(std::string_view text) {
  return text.size() <= kMaxTextLetters && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
         });
}

// A whole number in plain decimal digits from 0 to kMaxScore; nothing for anything else.
std::optional<int64_t> ParseScore(std::string_view text) {
  // Example: "00042" parses to 42; "-1", "4e2" and "" fail the digit check, and "100000001" fails
  // the comparison with kMaxScore.
  if (text.empty() || text.size() > kMaxScoreDigits ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int64_t score = 0;
  for (const char c : text) {
    score = score * 10 + (c - '0');
  }
  return score <= kMaxScore ? std::optional(score) : std::nullopt;
}

// The value of a key given exactly once; a missing key and a repeated key both yield null, so
// prg=Quasarball&prg=Quasarball is refused like a missing prg.
const std::string* Single(const ScoresRequest& request, const std::string& key) {
  const auto [first, last] = request.Params.equal_range(key);
  return first != last && std::next(first) == last ? &first->second : nullptr;
}

// True for a key given any number of times with any value, empty included.
bool Has(const ScoresRequest& request, const std::string& key) {
  return request.Params.count(key) > 0;
}

// A whole number in plain decimal digits, at most `most`.
std::optional<int64_t> ParseNumber(const std::string* text, int64_t most) {
  // At most 18 digits keeps std::stoll inside int64_t, whose largest value has 19, so it never
  // throws here; leading zeros are accepted.
  if (!text || text->empty() || text->size() > 18 ||
      !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int64_t value = std::stoll(*text);
  return value <= most ? std::optional(value) : std::nullopt;
}

}  // namespace

// The address secret is read once here; hashes stay the same only while the store keeps the same
// secret.
ScoresService::ScoresService(ScoreStore& store, ServiceSettings settings, ReplayVerifier* verifier)
    : store_(store),
      settings_(std::move(settings)),
      verifier_(verifier),
      secret_(store.AddressSecret()) {}

bool ScoresService::TakesBody(std::string_view path, size_t bytes) {
  return path == kReplayPath && bytes > 0 && bytes <= kMaxReplayBytes;
}

std::string ScoresService::HashAddress(std::string_view address) const {
  // HMAC-SHA256 keyed with the store's secret; only its first 8 bytes become the 16 hex digits, so
  // equal addresses always give equal hashes.
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
  unsigned length = 0;
  HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()),
       reinterpret_cast<const unsigned char*>(address.data()), address.size(), digest.data(),
       &length);
  std::string hex;
  for (size_t i = 0; i < 8 && i < length; ++i) {
    std::array<char, 3> pair;
    std::snprintf(pair.data(), pair.size(), "%02x", digest[i]);
    hex.append(pair.data(), 2);
  }
  return hex;
}

// Admit's answer is dropped: the refused request has its reply already and only uses up one of the
// address's requests.
void ScoresService::CountRefused(const std::string& address, int64_t now) {
  Admit(address, now);
}

bool ScoresService::Admit(const std::string& address, int64_t now) {
  return store_.Count(Counted::Request, address, now, settings_.RequestLimit);
}

ScoresReply ScoresService::Handle(const ScoresRequest& request) {
  // Every request is counted first, even one that ends as a 414, 404 or 400 below.
  if (!store_.Count(Counted::Request, request.Address, request.Now, settings_.RequestLimit)) {
    return Refuse(429, "limited", "too many requests from this address; try again in a minute");
  }
  if (request.QueryBytes > kMaxQueryBytes) {
    return Refuse(414, "too-long", "the query is longer than 8 KiB");
  }
  if (request.Path != kScoresPath && request.Path != kReplayPath) {
    return Refuse(404, "other", "nothing here");
  }
  const std::string* program = Single(request, "prg");
  if (!program || *program != "Quasarball") {
    return Refuse(400, "other", "prg must be Quasarball");
  }
  // A GET of a replay counts only as a request; a POST also counts as an upload before anything
  // about its body is checked.
  if (request.Path == kReplayPath) {
    if (!request.Post) {
      return ReplayFile(request);
    }
    // Every replay offered counts as an upload, refused or not: its bytes cost what an upload's
    // do, and more.
    if (!store_.Count(Counted::Upload, request.Address, request.Now, settings_.UploadLimit)) {
      return Refuse(429, "replay-upload",
                    "too many uploads from this address; try again in a minute");
    }
    return ReplayUpload(request);
  }
  // The three query keys are tried in this order, so a request carrying both version and hs is a
  // version request.
  if (Has(request, "version")) {
    return Version(request);
  }
  if (Has(request, "hs")) {
    if (!store_.Count(Counted::Upload, request.Address, request.Now, settings_.UploadLimit)) {
      return Refuse(429, "upload", "too many uploads from this address; try again in a minute");
    }
    return Upload(request);
  }
  if (Has(request, "show")) {
    return World(request);
  }
  return Refuse(400, "other", "unknown request");
}

ScoresReply ScoresService::Version(const ScoresRequest& request) {
  // Each version request issues a fresh token valid for kTokenLifetime, 600 seconds; the reply's
  // fields are separated by '|', which is why the message must not contain one.
  const std::string token = store_.IssueToken(request.Now, kTokenLifetime);
  return {200, "text/plain; charset=utf-8",
          "OK|quasarball-scores|1|" + settings_.Message + "|" + token + "|", "version"};
}

// Each check refuses with 400 and kind upload; the token is spent only after every other check
// passed, so a malformed record leaves its token usable for a corrected one.
ScoresReply ScoresService::Upload(const ScoresRequest& request) {
  const auto refuse = [](std::string reason) { return Refuse(400, "upload", std::move(reason)); };
  const std::string* inf = Single(request, "inf");
  if (!inf) {
    return refuse("the upload needs one inf");
  }
  const std::optional<std::string> text = DecodeRecord(*inf);
  if (!text) {
    return refuse("inf is not in the record encoding");
  }
  const TRecordParse parse = ParseResultRecord(*text);
  if (!parse.Record) {
    return refuse(parse.Error);
  }
  const TResultRecord& record = *parse.Record;
  if (record.Type != "0") {
    return refuse("type must be 0");
  }
  if (!IsAsciiLetters(record.Name)) {
    return refuse("the name must be 0 to 10 ASCII letters");
  }
  if (!IsAsciiLetters(record.Country)) {
    return refuse("the country must be 0 to 10 ASCII letters");
  }
  const std::optional<int64_t> score = ParseScore(record.Score);
  if (!score) {
    return refuse("the score must be a whole number from 0 to 100000000");
  }
  // The key field must be exactly the one character kRecordKey.
  if (record.Key != std::string(1, kRecordKey)) {
    return refuse("wrong key");
  }
  if (!store_.UseToken(record.P, request.Now)) {
    return refuse("the token is unknown, expired or used");
  }
  // The upload's token is kept with the result as its replay token, open until now plus 600
  // seconds; the client gets OK whether the store keeps the result or finds it a recent duplicate.
  store_.AddResult({record.Name, record.Country, *score, request.Now, request.Address, record.P,
                    request.Now + kTokenLifetime});
  return {200, "text/plain; charset=utf-8", "OK", "upload"};
}

size_t ScoresService::ReplaysWaiting() const {
  return verifier_ ? verifier_->Busy() : 0;
}

ScoresReply ScoresService::ReplayUpload(const ScoresRequest& request) {
  // Each refusal carries kind replay-upload for the log and replay-<why> for the metrics, for
  // example replay-busy.
  const auto refuse = [](int status, const char* why, std::string reason) {
    ScoresReply reply = Refuse(status, "replay-upload", std::move(reason));
    reply.Refusal = std::string("replay-") + why;
    return reply;
  };
  // The checks run from cheapest on: the HTTP layer's crowding, the announced size, the body
  // itself, the query, and only then the replay's framing.
  if (request.BodyCrowded) {
    return refuse(503, "crowded", "too many replays are arriving at once; try again in a minute");
  }
  if (request.BodyBytes > kMaxReplayBytes) {
    return refuse(413, "oversized", "a replay may have at most 4 MiB");
  }
  if (!request.Body || request.Body->empty()) {
    return refuse(400, "no-body", "the replay must be the request's body, with its length");
  }
  const std::string* token = Single(request, "token");
  if (!token || token->empty() || token->size() > 64) {
    return refuse(400, "token", "the replay needs the token of its result's upload");
  }
  // rules must be one plain decimal number from 0 to 4294967295, so the cast to uint32_t below
  // keeps its value.
  const std::optional<int64_t> rules = ParseNumber(Single(request, "rules"), UINT32_MAX);
  if (!rules) {
    return refuse(400, "rules", "the replay needs the version of its rules");
  }
  const std::string& bytes = *request.Body;
  const std::string problem =
      ReplayFrameProblem({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  if (!problem.empty()) {
    return refuse(400, "garbage", "not a replay: " + problem);
  }
  const uint32_t version = static_cast<uint32_t>(*rules);
  const bool judged = verifier_ && verifier_->Judges(version);
  ReplayVerifier::Slot slot;
  // The verifier slot is reserved before the store is touched, so when verification is full the
  // replay is refused without being stored.
  if (judged) {
    slot = verifier_->Reserve();
    if (!slot) {
      return refuse(503, "busy", "too many replays wait for verification; try again in a minute");
    }
  }
  // The store decides by the token alone; Upload tied the token to its result.
  const ReplayAttach attach = store_.AttachReplay(*token, request.Now, bytes);
  switch (attach.Outcome) {
    case ReplayAttach::Unknown:
      return refuse(400, "token", "no result waits for a replay under this token");
    case ReplayAttach::Expired:
      return refuse(400, "expired", "the time for this result's replay is over");
    case ReplayAttach::AlreadyThere:
      return refuse(409, "repeated", "this result has its replay already");
    case ReplayAttach::Attached:
      break;
  }
  // Without a verifier for this rules version the replay is still kept, unverified, and the reply
  // says so.
  if (!judged) {
    return {202, "text/plain; charset=utf-8",
            "OK, kept unverified: this service has no verifier for rules version " +
                std::to_string(version) + "\n",
            "replay-upload"};
  }
  // The reserved slot is handed over with the result's id, its stored score, the rules version and
  // the bytes.
  verifier_->Submit(std::move(slot), {attach.Id, attach.Score, version, bytes});
  return {202, "text/plain; charset=utf-8", "OK", "replay-upload"};
}

ScoresReply ScoresService::ReplayFile(const ScoresRequest& request) {
  // Ids above INT64_MAX / 10 are refused like malformed ones.
  const std::optional<int64_t> id = ParseNumber(Single(request, "id"), INT64_MAX / 10);
  if (!id) {
    return Refuse(400, "replay", "id must be a result's number");
  }
  std::optional<std::string> replay = store_.Replay(*id);
  if (!replay) {
    return Refuse(404, "replay", "no replay is kept for this result");
  }
  ScoresReply reply{200, "application/octet-stream", std::move(*replay), "replay", {}};
  // Example: the replay of result 42 downloads as quasarball-42.qbr.
  reply.Headers.emplace_back("Content-Disposition",
                             "attachment; filename=\"quasarball-" + std::to_string(*id) + ".qbr\"");
  return reply;
}

// Defaults: all countries, all time, HTML and verified results only; the key all, with any value,
// widens the view to every result.
ScoresReply ScoresService::World(const ScoresRequest& request) {
  const std::string* type = Single(request, "type");
  if (!type || *type != "0") {
    return Refuse(400, "world", "type must be 0");
  }
  WorldView view;
  if (const std::string* country = Single(request, "country")) {
    if (!IsAsciiLetters(*country)) {
      return Refuse(400, "world", "the country must be 0 to 10 ASCII letters");
    }
    view.Country = *country;
  }
  if (const std::string* range = Single(request, "range")) {
    if (*range != "all" && *range != "week") {
      return Refuse(400, "world", "range must be all or week");
    }
    view.LastWeek = *range == "week";
  }
  view.All = Has(request, "all");
  bool json = false;
  if (const std::string* format = Single(request, "format")) {
    if (*format != "html" && *format != "json") {
      return Refuse(400, "world", "format must be html or json");
    }
    json = *format == "json";
  }
  // Example: a week's view at Now 1000000 asks for results since 395200; at most 100 rows are
  // read.
  const ResultQuery query{view.LastWeek ? request.Now - kWeek : 0, view.Country, 100, !view.All};
  ScoresReply reply = json ? ScoresReply{200, "application/json", {}, "world-json"}
                           : ScoresReply{200, "text/html; charset=utf-8", {}, "world"};
  // Read before the results, so that a write meanwhile leaves the page made here stale.
  const std::optional<uint64_t> generation = store_.ResultsGeneration();
  // Example keys: world/0/verified/ for the default page, world-json/395200/all/DE for a week's
  // JSON of DE with every result; a week's Since moves with Now, so its pages are kept per second.
  const std::string key = reply.Kind + "/" + std::to_string(query.Since) + "/" +
                          (query.VerifiedOnly ? "verified/" : "all/") + query.Country;
  // Without a generation from the store nothing is looked up or kept, and every page is built from
  // the results.
  if (generation) {
    if (std::optional<std::string> page = pages_.Find(key, *generation)) {
      reply.Body = std::move(*page);
      return reply;
    }
  }
  // On a miss the page is built and kept under the generation read before the results, so a write
  // in between makes it stale at once.
  const std::vector<StoredResult> results = store_.BestResults(query);
  reply.Body = json ? WorldPageJson(view, results) : WorldPageHtml(view, results);
  if (generation) {
    pages_.Keep(key, *generation, reply.Body);
  }
  return reply;
}

}  // namespace scores

// The high-score service's requests: the target of a GET ("/cgi/version.pl?prg=…&hs=1&inf=…")
// split and decoded as the server does it, then handled by the service over a store in memory,
// so only the parsing and the rules run. A target on the replay's path is a replay's POST too,
// with the bytes after its first line break as the body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "http_target.h"
#include "scores_service.h"

namespace {

// Every token counts as issued and every address as within its limits, so the fuzzer reaches
// all of an upload's checks; what a stored result holds is checked instead.
class MemoryStore final : public scores::ScoreStore {
 public:
  std::string AddressSecret() override { return "fuzz"; }
  std::string IssueToken(int64_t, int64_t) override { return "TOKEN"; }
  bool UseToken(std::string_view, int64_t) override { return true; }
  int64_t OpenTokens(int64_t) override { return 1; }
  bool Count(scores::Counted, std::string_view, int64_t, int) override { return true; }
  scores::Added AddResult(const scores::NewResult& result) override {
    added.push_back(result);
    return scores::Added::Stored;
  }
  std::vector<scores::StoredResult> BestResults(const scores::ResultQuery&) override {
    return {{"Anonymous", "Nowhere", 100, 0}};
  }
  scores::ReplayAttach AttachReplay(std::string_view, int64_t, const std::string&) override {
    return {scores::ReplayAttach::Attached, 1, 100};
  }
  void SetVerdict(int64_t, scores::Verdict) override {}
  std::optional<std::string> Replay(int64_t) override { return std::string("replay"); }
  std::vector<scores::UnjudgedReplay> UnjudgedReplays(int64_t, int) override { return {}; }
  std::vector<scores::NewResult> added;
};

bool Letters(const std::string& text) {
  return text.size() <= 10 &&
         text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") ==
             std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = input.find('\n');
  const scores::Target target = scores::ParseTarget(input.substr(0, lineEnd));
  scores::ScoresRequest request;
  if (target.Path == scores::kReplayPath && lineEnd != std::string_view::npos) {
    request.Post = true;
    request.Body = std::string(input.substr(lineEnd + 1));
    request.BodyBytes = request.Body->size();
  }
  request.Path = target.Path;
  request.Params = target.Params;
  request.QueryBytes = target.QueryBytes;
  request.Address = "0123456789abcdef";
  request.Now = 1'700'000'000;

  MemoryStore store;
  scores::ScoresService service(store, {});
  const scores::ScoresReply reply = service.Handle(request);
  fuzz::Check(reply.Status == 200 || !reply.Body.empty(), "a refusal says why");
  for (const scores::NewResult& result : store.added) {
    fuzz::Check(Letters(result.Name) && Letters(result.Country), "names of letters only");
    fuzz::Check(result.Score >= 0 && result.Score <= scores::kMaxScore, "a score in range");
  }
  return 0;
}

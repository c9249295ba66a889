// A replay file, as the game's viewer and the verifier meet one from anywhere. The same bytes are
// also read as an unpacked body, which a fuzzer could otherwise hardly reach behind the checksum
// and the packing. Whatever is read writes back and reads again as the same replay, and its rules
// version read alone, as the service reads it, is the version read with the rest.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "fuzz_check.h"
#include "replay/replay.h"
#include "replay/replay_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);

  const TReplayRead file = DecodeReplay(input);
  fuzz::Check(file.Replay.has_value() == file.Error.empty(), "a replay or a reason");
  const std::optional<uint32_t> version = ReplayRulesVersion(input);
  if (file.Replay)
    fuzz::Check(version == file.Replay->RulesVersion, "a replay's version is read alone alike");
  if (file.Replay) {
    const TReplayWrite written = EncodeReplay(*file.Replay);
    fuzz::Check(written.Error.empty(), "a replay that was read can be written");
    const TReplayRead again = DecodeReplay(written.Bytes);
    fuzz::Check(again.Replay && *again.Replay == *file.Replay, "a written replay reads the same");
  }

  const TReplayRead body = DecodeReplayBody(input);
  fuzz::Check(body.Replay.has_value() == body.Error.empty(), "a body or a reason");
  if (body.Replay) {
    fuzz::Check(ReplayProblem(*body.Replay).empty(), "a body that was read fits a file");
    const TReplayRead again = DecodeReplayBody(EncodeReplayBody(*body.Replay));
    fuzz::Check(again.Replay && *again.Replay == *body.Replay, "a written body reads the same");
  }
  return 0;
}

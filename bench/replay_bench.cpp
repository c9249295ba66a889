// What an hour of play costs as a replay: the file's size (the "file_bytes" counter, against the
// target of well under 1 MiB), the unpacked body's size, and the time to write it when a game ends
// and to read it back. The argument is the spread of the measured step times in microseconds:
// the step times are the one part of a replay that is mostly noise, so they set its size.
#include <benchmark/benchmark.h>

#include "replay/replay.h"
#include "replay/replay_format.h"
#include "sample_replay.h"

namespace {

constexpr size_t kHourOfSteps = 60 * 60 * 60;

void EncodeHour(benchmark::State& state) {
  const TReplay replay = SampleReplay(kHourOfSteps, 1, static_cast<double>(state.range(0)));
  size_t fileBytes = 0;
  for (auto _ : state) {
    const TReplayWrite file = EncodeReplay(replay);
    fileBytes = file.Bytes.size();
    benchmark::DoNotOptimize(file.Bytes.data());
  }
  state.counters["file_bytes"] = static_cast<double>(fileBytes);
  state.counters["body_bytes"] = static_cast<double>(EncodeReplayBody(replay).size());
  state.counters["steps"] = static_cast<double>(replay.Steps.size());
}
BENCHMARK(EncodeHour)->Arg(0)->Arg(50)->Arg(150)->Arg(500)->Unit(benchmark::kMillisecond);

void DecodeHour(benchmark::State& state) {
  const std::vector<uint8_t> file = EncodeReplay(SampleReplay(kHourOfSteps, 1)).Bytes;
  for (auto _ : state) {
    const TReplayRead read = DecodeReplay(file);
    benchmark::DoNotOptimize(read.Replay->Steps.data());
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(DecodeHour)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

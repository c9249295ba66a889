// Level sets as the game meets them: finding and listing the sets in a folder (the menu's list,
// read at start; target under 50 ms for 100 sets), and reading and compiling one set of 100
// levels when it is played. The sets are the game's own thirty levels, repeated.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "levels/level_set_file.h"
#include "levels/set_catalog.h"

namespace {

class SetFolder {
 public:
  SetFolder(int sets, int levelsPerSet) {
    path_ = std::filesystem::temp_directory_path() /
            ("quasarball-set-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path_);
    const std::vector<qblevels::LevelSource> campaign =
        qblevels::LoadCampaign(std::filesystem::path(QB_LEVEL_SOURCES_DIR) / "campaign.txt");
    for (int n = 0; n < sets; ++n) {
      qblevels::LevelSet set{"Set " + std::to_string(n + 1), "Bench", {}};
      for (int level = 0; level < levelsPerSet; ++level)
        set.levels.push_back(campaign[static_cast<size_t>(level) % campaign.size()]);
      std::ofstream(path_ / ("set-" + std::to_string(n + 1) + ".lvl"))
          << qblevels::FormatLevelSet(set);
    }
  }
  ~SetFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void ListSets(benchmark::State& state) {
  const SetFolder folder(static_cast<int>(state.range(0)), 100);
  size_t found = 0;
  for (auto _ : state) {
    found = qblevels::FindSets({folder.Path()}).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["sets"] = static_cast<double>(found);
}
BENCHMARK(ListSets)->Arg(100)->Unit(benchmark::kMillisecond);

void ReadAndCompileSet(benchmark::State& state) {
  const SetFolder folder(1, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const qblevels::LevelSet set = qblevels::ReadLevelSet(folder.Path() / "set-1.lvl");
    std::vector<qblevels::Level> levels;
    for (const qblevels::LevelSource& source : set.levels)
      levels.push_back(source.level);
    benchmark::DoNotOptimize(qblevels::EncodeLevels(levels).levels.data());
  }
}
BENCHMARK(ReadAndCompileSet)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

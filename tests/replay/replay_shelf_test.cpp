// The player's replays: the last game replaced, the ten best kept by score, and whatever else is
// in the folder (damaged files, other files, leftovers of a write cut off) never in the way.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "replay/replay.h"
#include "replay/replay_shelf.h"
#include "sample_replay.h"

namespace {

class ReplayShelf : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qb_shelf_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    data_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(data_); }

  // A replay file that says which game it is by its seed.
  static std::vector<uint8_t> Game(uint32_t seed) {
    return EncodeReplay(SampleReplay(20, seed)).Bytes;
  }

  static uint32_t SeedIn(const std::filesystem::path& file) {
    const TReplayRead read = ReadReplayFile(file);
    EXPECT_TRUE(read.Replay) << read.Error;
    return read.Replay ? read.Replay->Seed : 0;
  }

  std::vector<int32_t> Scores() const {
    std::vector<int32_t> scores;
    for (const TShelvedReplay& replay : ListBestReplays(data_))
      scores.push_back(replay.Score);
    return scores;
  }

  void Put(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(ReplayShelfFolder(data_));
    std::ofstream(ReplayShelfFolder(data_) / name) << text;
  }

  std::filesystem::path data_;
};

TEST_F(ReplayShelf, LastGameIsReplaced) {
  ASSERT_TRUE(SaveLastReplay(data_, Game(1)));
  ASSERT_TRUE(SaveLastReplay(data_, Game(2)));
  EXPECT_EQ(SeedIn(LastReplayPath(data_)), 2u);
  EXPECT_EQ(LastReplayPath(data_).parent_path(), data_ / "replays");
  EXPECT_TRUE(ListBestReplays(data_).empty());
}

TEST_F(ReplayShelf, KeepsTheTenBestBestFirst) {
  const int32_t offered[] = {500, -20, 900, 100, 700, 0, 300, 800, 200, 600};
  for (const int32_t score : offered)
    EXPECT_TRUE(OfferBestReplay(data_, score, Game(static_cast<uint32_t>(score + 1000))));
  EXPECT_EQ(Scores(), (std::vector<int32_t>{900, 800, 700, 600, 500, 300, 200, 100, 0, -20}));

  // The eleventh: a score equal to the lowest does not enter, a higher one drops the lowest.
  EXPECT_FALSE(OfferBestReplay(data_, -20, Game(1)));
  EXPECT_TRUE(OfferBestReplay(data_, 400, Game(1400)));
  EXPECT_EQ(Scores(), (std::vector<int32_t>{900, 800, 700, 600, 500, 400, 300, 200, 100, 0}));
  EXPECT_FALSE(OfferBestReplay(data_, -5, Game(1)));

  // Every score's file is the game offered with it.
  for (const TShelvedReplay& replay : ListBestReplays(data_))
    EXPECT_EQ(SeedIn(replay.Path), static_cast<uint32_t>(replay.Score + 1000));
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(ReplayShelfFolder(data_)))
    ++files;
  EXPECT_EQ(files, 10u);
}

TEST_F(ReplayShelf, EqualScoresKeepTheOlder) {
  for (uint32_t game = 1; game <= 10; ++game)
    ASSERT_TRUE(OfferBestReplay(data_, game <= 8 ? 1000 : 50, Game(game)));
  // Full: another 50 stays out, and a 60 drops the newer of the two 50s.
  EXPECT_FALSE(OfferBestReplay(data_, 50, Game(11)));
  ASSERT_TRUE(OfferBestReplay(data_, 60, Game(12)));
  std::vector<uint32_t> seeds;
  for (const TShelvedReplay& replay : ListBestReplays(data_))
    seeds.push_back(SeedIn(replay.Path));
  EXPECT_EQ(seeds, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 12, 9}));
}

TEST_F(ReplayShelf, OtherFilesAreIgnoredAndLeftoversRemoved) {
  // Named like a best replay but damaged or not one at all; names nearly ours; a folder; and
  // what writes cut off by a crash leave.
  Put("best-p0000099999-0000000040.qbr", "not a replay");
  std::vector<uint8_t> damaged = Game(99);
  damaged[damaged.size() / 2] ^= 0x10;
  std::ofstream(ReplayShelfFolder(data_) / "best-p0000088888-0000000041.qbr", std::ios::binary)
      .write(reinterpret_cast<const char*>(damaged.data()),
             static_cast<std::streamsize>(damaged.size()));
  Put("best-p1234-1.qbr", "");
  Put("best-x0000000001-0000000001.qbr", "");
  Put("best-p9999999999-0000000001.qbr", "");
  Put("notes.txt", "the player's own");
  std::filesystem::create_directories(ReplayShelfFolder(data_) / "best-p0000077777-0000000042.qbr");
  Put("last.qbr.new", "half");
  Put("best-p0000000001-0000000043.qbr.new", "half");

  EXPECT_TRUE(ListBestReplays(data_).empty());
  // Damaged ones take no place among the ten, and a new one never takes a name already there.
  for (int32_t score = 1; score <= 10; ++score)
    ASSERT_TRUE(OfferBestReplay(data_, score, Game(static_cast<uint32_t>(score))));
  EXPECT_EQ(Scores(), (std::vector<int32_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  std::vector<std::string> numbers;
  for (const TShelvedReplay& replay : ListBestReplays(data_))
    numbers.push_back(replay.Path.stem().string().substr(std::string("best-p0000000001-").size()));
  EXPECT_EQ(numbers, (std::vector<std::string>{
                         "0000000051", "0000000050", "0000000049", "0000000048", "0000000047",
                         "0000000046", "0000000045", "0000000044", "0000000043", "0000000042"}));

  const auto shelf = ReplayShelfFolder(data_);
  EXPECT_FALSE(std::filesystem::exists(shelf / "last.qbr.new"));
  EXPECT_FALSE(std::filesystem::exists(shelf / "best-p0000000001-0000000043.qbr.new"));
  EXPECT_TRUE(std::filesystem::exists(shelf / "notes.txt"));
  EXPECT_TRUE(std::filesystem::exists(shelf / "best-p0000099999-0000000040.qbr"));
}

TEST_F(ReplayShelf, ReadingAFileRefusesWhatIsNoReplay) {
  const auto shelf = ReplayShelfFolder(data_);
  Put("empty.qbr", "");
  Put("huge.qbr", "");
  std::filesystem::resize_file(shelf / "huge.qbr", kReplayFileMax + 1);
  const struct {
    std::filesystem::path path;
    const char* reason;
  } cases[] = {
      {shelf / "missing.qbr", "No such file"},
      {shelf, "directory"},
      {shelf / "empty.qbr", "cut short"},
      {shelf / "huge.qbr", "more than the 4194304"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const TReplayRead read = ReadReplayFile(c.path);
    EXPECT_FALSE(read.Replay);
    EXPECT_NE(read.Error.find(c.reason), std::string::npos) << read.Error;
  }
}

}  // namespace

// The level editor's model without a display: painting in strokes, travelling blocks, undo and
// redo without limit, the set's levels, the compiler's faults on their cells, saving, and the
// bot's verdict read from its report.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "model/bot_check.h"
#include "model/game_process.h"
#include "model/set_document.h"

namespace qbeditor {
namespace {

class EditorFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::path(::testing::TempDir()) /
        ("editor-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Read(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::filesystem::path folder_;
};

// A stroke's twenty paints become one undo step, while each paint made outside a stroke is its own
// step; the 1000 undos and the one after them below rely on that count.
TEST(SetDocument, AStrokeIsOneStepAndUndoHasNoLimit) {
  SetDocument document;
  EXPECT_FALSE(document.Modified());
  document.BeginStroke();
  for (int column = 1; column <= 20; ++column) {
    EXPECT_TRUE(document.Paint(4, column, 2));
  }
  EXPECT_FALSE(document.Paint(4, 1, 2));   // the same value: no change
  EXPECT_FALSE(document.Paint(21, 1, 2));  // off the grid
  document.EndStroke();
  EXPECT_TRUE(document.Modified());
  // Each of these paints changes its cell: a column comes round again every 20 paints, and 20 is
  // not a multiple of 3, so the value differs from the one left there. Example: n = 0 puts 1 in
  // column 1, and n = 20 puts 3 there. That makes exactly 1000 steps to undo.
  for (int n = 0; n < 1000; ++n) {
    document.Paint(10, n % 20 + 1, n % 3 + 1);
  }
  const qblevels::LevelSet painted = document.Set();
  for (int n = 0; n < 1000; ++n) {
    document.Undo();
  }
  EXPECT_EQ(document.Level().level.cells[3][19], 2);
  EXPECT_EQ(document.Level().level.cells[9][0], 0);
  document.Undo();  // the whole stroke at once
  EXPECT_EQ(document.Level().level.cells[3][0], 0);
  // Modified is false again once every step is undone, so it compares against the unedited state
  // and does not merely record that edits were made.
  EXPECT_FALSE(document.Modified());
  EXPECT_FALSE(document.CanUndo());
  // 1001 redoes: the stroke plus the 1000 single paints.
  for (int n = 0; n < 1001; ++n) {
    document.Redo();
  }
  EXPECT_EQ(document.Set(), painted);
  document.Undo();
  document.Paint(1, 1, 3);  // a new edit drops what could be redone
  EXPECT_FALSE(document.CanRedo());
}

TEST(SetDocument, TravellingBlocksAndTheirFaultsOnTheirCells) {
  SetDocument document;
  document.Paint(6, 8, 1);
  // Paint takes the row first, while movers and waypoints take the column first: the fixed block
  // painted at row 6, column 8 is the waypoint 8,6 below. SetLegTime then replaces the first
  // waypoint's 1200 with 1500, as the expected block shows.
  const size_t mover = document.AddMover(4, 3, 6, 1200);
  document.AddWaypoint(mover, 12, 6, 800);
  document.SetLegTime(mover, 0, 1500);
  EXPECT_TRUE(document.Faults(0).empty());
  const qblevels::TravellingBlock& block = document.Level().level.travellers[mover];
  EXPECT_EQ(block, (qblevels::TravellingBlock{4, {{3, 6, 1500}, {12, 6, 800}}}));

  document.MoveWaypoint(mover, 1, 8, 6);  // onto the fixed block
  document.Paint(1, 1, 7);                // a stack on the edge
  const std::vector<CellFault> faults = document.Faults(0);
  // The fault on row 1 comes before the one on row 6, although its edit was made later.
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0].row, 1);
  EXPECT_EQ(faults[0].column, 1);
  EXPECT_NE(faults[0].message.find("sits on the edge"), std::string::npos);
  EXPECT_EQ(faults[1].row, 6);
  EXPECT_EQ(faults[1].column, 8);
  EXPECT_EQ(faults[1].message, "mover 1: waypoint 8,6 lies on a fixed block");

  document.SetLegTime(mover, 1, 0);
  document.SetMoverKind(mover, 8);
  EXPECT_EQ(document.Faults(0).size(), 4u);
  EXPECT_EQ(document.FirstFaultyLevel(), 0u);

  document.RemoveWaypoint(mover, 1);
  document.RemoveWaypoint(mover, 0);  // its last: the mover goes
  EXPECT_TRUE(document.Level().level.travellers.empty());
  // Six undos take back the last six edits one each: two waypoint removals, the kind, the leg
  // time, the edge stack and the waypoint move. That leaves the second waypoint back at column 12.
  for (int n = 0; n < 6; ++n) {
    document.Undo();
  }
  EXPECT_EQ(document.Level().level.travellers[mover].waypoints[1].column, 12);
}

// A waypoint's time is the leg from it to the next, and the last leg returns to the first. The
// cycle is 1.0 + 0.5 + 2.0 = 3.5 s. At 2.5 s the mover is 1.0 s into the 2 s leg from 6,9 to 2,5,
// so it is halfway, at 4,7. At 4.0 s it is 0.5 s into the first leg again, at column 4.
TEST(SetDocument, MoversTravelEachLegInItsTime) {
  const qblevels::TravellingBlock mover{1, {{2, 5, 1000}, {6, 5, 500}, {6, 9, 2000}}};
  const struct {
    double seconds;
    double column;
    double row;
  } cases[] = {
      {0, 2, 5},   {0.5, 4, 5}, {1.0, 6, 5}, {1.25, 6, 7},
      {1.5, 6, 9}, {2.5, 4, 7}, {3.5, 2, 5}, {4.0, 4, 5},  // round again after 3.5 s
  };
  for (const auto& c : cases) {
    const GridPoint at = MoverPosition(mover, c.seconds);
    EXPECT_NEAR(at.column, c.column, 1e-9) << c.seconds;
    EXPECT_NEAR(at.row, c.row, 1e-9) << c.seconds;
  }
}

TEST(SetDocument, LevelsAreInsertedCopiedMovedAndDeleted) {
  SetDocument document;
  document.SetLevelTitle("A");
  // InsertLevel makes the new level current, since "B" names it and not "A". PasteLevel likewise
  // makes the copy current, so "A2" names the copy, and MoveLevel takes the current level with it
  // to index 0.
  document.InsertLevel(1);
  document.SetLevelTitle("B");
  document.CopyLevel(0);
  EXPECT_TRUE(document.PasteLevel(2));
  document.SetLevelTitle("A2");
  document.MoveLevel(2, 0);
  const auto titles = [&] {
    std::string all;
    for (const auto& level : document.Set().levels) {
      all += level.title + " ";
    }
    return all;
  };
  EXPECT_EQ(titles(), "A2 A B ");
  EXPECT_EQ(document.Current(), 0u);
  EXPECT_TRUE(document.DeleteLevel(1));
  EXPECT_EQ(titles(), "A2 B ");
  EXPECT_TRUE(document.DeleteLevel(0));
  EXPECT_FALSE(document.DeleteLevel(0));  // the last one stays
  EXPECT_EQ(titles(), "B ");
  // Each delete is one undo step, so two undos bring back both levels in their places.
  document.Undo();
  document.Undo();
  EXPECT_EQ(titles(), "A2 A B ");
}

TEST_F(EditorFolder, SavesAtomicallyAndNeverAFaultySetOverAGoodOne) {
  SetDocument document;
  document.SetSetTitle("Moon Base");
  document.SetAuthor("Ann");
  document.Paint(5, 5, 3);
  document.AddMover(2, 3, 8, 900);
  const auto path = folder_ / "moon.lvl";
  ASSERT_TRUE(document.Save(path).saved);
  EXPECT_FALSE(document.Modified());
  // The new contents are written beside the file under a ".new" name, and none of that must be
  // left after a good save.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "moon.lvl.new"));
  const SetDocument again = SetDocument::Open(path);
  EXPECT_EQ(again.Set(), document.Set());
  EXPECT_EQ(again.Path(), path);

  const std::string good = Read(path);
  document.Paint(1, 1, 8);  // a stack on the edge
  const SaveOutcome refused = document.Save(path);
  EXPECT_FALSE(refused.saved);
  // The message counts levels from 1, so level 1 is the level at index 0.
  EXPECT_NE(refused.message.find("level 1 has faults"), std::string::npos) << refused.message;
  EXPECT_EQ(Read(path), good);
  EXPECT_TRUE(document.Modified());
  // Under a name of its own the faulty set is kept, to be mended later.
  EXPECT_TRUE(document.Save(folder_ / "draft.lvl").saved);
  // The file written under the new name is refused when opened, so the faults travel with it.
  EXPECT_THROW(SetDocument::Open(folder_ / "draft.lvl"), qblevels::SourceError);
}

TEST_F(EditorFolder, TheGamesOwnLevelsAreSavedUnderANewName) {
  const SetDocument document = SetDocument::FromGame({qblevels::Level{}, qblevels::Level{}});
  EXPECT_EQ(document.LevelCount(), 2u);
  EXPECT_TRUE(document.Path().empty());
  EXPECT_FALSE(document.Modified());
}

TEST(BotReport, LinesMakeTheVerdict) {
  BotVerdict verdict;
  for (const char* line : {
           "level  1 seed   1  cleared     time   84.0 s  balls lost  1  longest no-touch   3.0 s"
           "  capsules -",
           "  balls lost at (x,y): -3.20,-14.90",
           "  longest untouched flight 6.5 s; path 0.00,-10.00 1.60,-8.80 3.20,-7.60",
           "level  1 seed   2  lost        time  120.0 s  balls lost  3  longest no-touch   9.0 s"
           "  capsules 8x1",
           "  balls lost at (x,y): 1.00,-15.00 2.00,-15.00 -16.95,3.00",
           "  longest untouched flight 4.0 s; path 5.00,5.00 6.00,6.00",
           "level  1 seed   3  unfinished  time  600.0 s  balls lost  0  longest no-touch  60.0 s"
           "  capsules -",
           "  blocks left (column,row): 3,4",
           "level  runs  cleared  lost  unfinished  mean time s  balls lost",
           "garbage",
       }) {
    ReadReportLine(line, verdict);
  }
  // The header line and "garbage" are ignored, so only the three lines starting "level  1 seed"
  // count as runs. Their times are 84 + 120 + 600 = 804, which gives a mean of 268.
  EXPECT_EQ(verdict.runs, 3);
  EXPECT_EQ(verdict.cleared, 1);
  EXPECT_EQ(verdict.lost, 1);
  EXPECT_EQ(verdict.unfinished, 1);
  EXPECT_DOUBLE_EQ(verdict.MeanSeconds(), 268);
  ASSERT_EQ(verdict.losses.size(), 4u);
  EXPECT_DOUBLE_EQ(verdict.losses[3].x, -16.95);
  // The longest flight is taken from the "longest untouched flight" lines, where 6.5 beats 4.0,
  // and not from the "longest no-touch" column, whose highest value is 60.
  EXPECT_DOUBLE_EQ(verdict.longest_flight, 6.5);
  ASSERT_EQ(verdict.longest_path.size(), 3u);
  EXPECT_DOUBLE_EQ(verdict.longest_path[2].y, -7.6);
  // The grid's cells in playfield units: column 1 centred at -15.2, row 1 at 10.8.
  EXPECT_DOUBLE_EQ(ColumnOf(-15.2), 1);
  EXPECT_DOUBLE_EQ(ColumnOf(15.2), 20);
  EXPECT_DOUBLE_EQ(RowOf(10.8), 1);
  EXPECT_NEAR(RowOf(-12.0), 20, 1e-9);
}

TEST_F(EditorFolder, TheBotPlaysInTheBackgroundAndItsVerdictArrives) {
  qblevels::LevelSet set{"Bot", "", {{"one row", {}}}};
  for (int column = 0; column < 20; ++column) {
    set.levels[0].level.cells[4][column] = 1;
  }
  const auto path = folder_ / "bot.lvl";
  std::ofstream(path) << qblevels::FormatLevelSet(set);
  BotCheck bot;
  // The verdict below has two runs. Each run ends cleared, lost or unfinished, so those three
  // counts sum to two.
  ASSERT_TRUE(bot.Start(QB_AUTOPLAY, path, 1, 2)) << bot.Error();
  EXPECT_TRUE(bot.Running());  // Start returns at once; the runs go on beside the caller
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  // The loop polls every 20 ms for up to three minutes, so a bot that never ends fails the checks
  // below instead of hanging the test.
  while (bot.Running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const BotVerdict verdict = bot.Verdict();
  EXPECT_EQ(verdict.runs, 2);
  EXPECT_EQ(verdict.cleared + verdict.lost + verdict.unfinished, 2);
  EXPECT_GT(verdict.MeanSeconds(), 0);
  EXPECT_FLOAT_EQ(bot.Progress(), 1.0f);

  EXPECT_FALSE(bot.Start(folder_ / "no-such-bot", path, 1, 1));
  EXPECT_FALSE(bot.Error().empty());
}

TEST(GameProcess, IsWatchedWithoutWaitingAndReapedWhenItEnds) {
  GameProcess process;
  // The shell lives for about 0.2 s and then exits with status 3. Running reports it without
  // blocking, and ExitStatus returns that 3 once the loop sees the process has ended.
  ASSERT_TRUE(process.Start("/bin/sh", {"-c", "sleep 0.2; exit 3"}));
  EXPECT_TRUE(process.Running());
  EXPECT_FALSE(process.Start("/bin/sh", {"-c", "exit 0"}));  // one test play at a time
  while (process.Running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(process.ExitStatus(), 3);
  // A program that does not exist makes Start itself return false.
  EXPECT_FALSE(process.Start("/no/such/program", {}));
}

}  // namespace
}  // namespace qbeditor

// Level sets in the running program: found in the player's folder, chosen with Left and Right on
// START GAME, a faulty one named and refused, a good one played, each with its own records table
// and its own replay folder, and no world upload.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/app_state.h"
#include "app/input_keys.h"
#include "app/level_sets.h"
#include "app/program.h"
#include "app/saved_files.h"
#include "game/game.h"
#include "headless/headless.h"
#include "menus/exit_menu.h"
#include "menus/main_menu.h"
#include "menus/record_input_menu.h"
#include "persist/records.h"
#include "program_test.h"

namespace {

std::string Grid(int row_of_blocks) {
  std::string text = "grid\n";
  for (int row = 1; row <= 20; ++row)
    text += row == row_of_blocks ? "..1111..............\n" : "....................\n";
  return text;
}

bool Printed(const std::string& text) {
  for (const auto& view : headless::PrintedTexts())
    if (view.text == text)
      return true;
  return false;
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LevelSetsTest : public ProgramTest {
 protected:
  void WriteSets() {
    const auto sets = folder.Path() / "data" / "levels";
    std::filesystem::create_directories(sets);
    std::ofstream(sets / "moon.lvl") << "set Moon Base\nauthor Ann\nlevel\n" << Grid(5);
    std::ofstream(sets / "broken.lvl") << "set Broken\nlevel\ngrid\n....Q...............\n";
  }
  std::filesystem::path Data(const char* name) const { return folder.Path() / "data" / name; }
};

TEST_F(LevelSetsTest, ASetIsChosenBesideStartGameAndAFaultyOneIsNamed) {
  WriteSets();
  RunSteps({
      [] {
        EXPECT_EQ(Program->LevelSets->Sets.size(), 3u);
        Program->MainMenu->Current = 1;
        return true;
      },
      [] {
        EXPECT_TRUE(Printed("< Quasarball >"));
        headless::TapKey(kScanRight);
        return true;
      },
      [] {
        EXPECT_TRUE(Printed("< Broken >"));
        headless::TapKey(kScanEnter);
        return true;
      },
      [] {
        // Named with its file and line; the menu stays, the game's levels untouched.
        const auto boxes = headless::MessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        if (!boxes.empty()) {
          EXPECT_NE(boxes.back().text.find("broken.lvl:4: unknown cell 'Q' in column 5"),
                    std::string::npos)
              << boxes.back().text;
        }
        EXPECT_EQ(Program->AppState, StateMainMenu);
        EXPECT_TRUE(Rules->LevelsFile.empty());
        headless::TapKey(kScanLeft);
        return true;
      },
      [] {
        EXPECT_TRUE(Printed("< Quasarball >"));
        headless::TapKey(kScanLeft);  // wraps round to the last
        return true;
      },
      [] {
        EXPECT_TRUE(Printed("< Moon Base >"));
        EXPECT_EQ(ChosenRecordsFile(), "data\\records-moon.dat");
        headless::TapKey(kScanEnter);
        return true;
      },
      [] { return Program->AppState == StatePlaying; },
      [] {
        const auto& grid = Rules->Game->LevelGrid;
        for (int column = 1; column <= 20; ++column)
          EXPECT_EQ(grid[5][column], column >= 3 && column <= 6 ? 1 : 0) << column;
        EXPECT_EQ(grid[6][3], 0);
        return true;
      },
  });
  // The game left unfinished is kept in the set's own folder, not as the game's own last game.
  EXPECT_TRUE(std::filesystem::exists(Data("sets") / "moon" / "replays" / "last.qbr"));
  EXPECT_FALSE(std::filesystem::exists(Data("replays") / "last.qbr"));
}

// A result in another set goes into that set's table: the game's own table stays byte for byte,
// and the form goes back to the menu without asking whether to send the result to the world.
TEST_F(LevelSetsTest, EachSetKeepsItsOwnTableAndSendsNothingToTheWorld) {
  WriteSets();
  TRecordsTable table = DefaultRecords();
  table[0] = {"Zed", 60000};
  const auto bytes = SerializeRecords(table);
  const std::vector<uint8_t> gameTable(bytes.begin(), bytes.end());
  std::ofstream(Data("records.dat"), std::ios::binary)
      .write(reinterpret_cast<const char*>(gameTable.data()),
             static_cast<std::streamsize>(gameTable.size()));
  FindLevelSets();
  ChooseSetFile(Data("levels") / "moon.lvl");
  const std::vector<std::function<bool()>> steps = {
      [] {
        Rules->Game->SetScore(50000);
        headless::TapKey(kScanEscape);
        return true;
      },
      [] {
        Program->ExitMenu->Focus = 1;
        headless::TapKey(kScanEnter);
        return true;
      },
      [] {
        EXPECT_EQ(Program->AppState, StateRecordName);
        headless::TapKey(kScanEnter);
        return true;
      },
      [] {
        headless::TapKey(kScanEnter);
        return true;
      },
      [] {
        headless::TapKey(kScanEnter);
        return true;
      },
      [] {
        EXPECT_EQ(Program->AppState, StateMainMenu);
        EXPECT_EQ(Program->Records[0].Score, 50000);
        return true;
      },
  };
  size_t next = 0;
  PlayUntil([&](uint64_t) {
    if (next < steps.size() && steps[next]())
      ++next;
    return next == steps.size();
  });
  EXPECT_EQ(next, steps.size());
  EXPECT_EQ(ReadAll(Data("records.dat")), gameTable);
  const std::vector<uint8_t> own = ReadAll(Data("records-moon.dat"));
  ASSERT_EQ(own.size(), 160u);
  EXPECT_NE(own, gameTable);
}

TEST_F(LevelSetsTest, WithTheGameSetAloneLeftAndRightChangeNothing) {
  RunSteps({
      [] {
        Program->MainMenu->Current = 1;
        headless::TapKey(kScanRight);
        return true;
      },
      [] {
        EXPECT_EQ(Program->LevelSets->Sets.size(), 1u);
        EXPECT_TRUE(GameSetChosen());
        EXPECT_FALSE(Printed("< Quasarball >"));
        EXPECT_EQ(ChosenRecordsFile(), "data\\records.dat");
        return true;
      },
  });
}

}  // namespace

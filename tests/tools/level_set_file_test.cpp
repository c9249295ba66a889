// Level sets from outside: the text form, its faults at their lines, the caps, and finding sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "levels/level_set_file.h"
#include "levels/set_catalog.h"

namespace qblevels {
namespace {

// Builds a grid section of 21 lines, the header plus 20 rows, in which only the first row can be
// set.
std::string Grid(const std::string& first_row = "....................") {
  std::string text = "grid\n" + first_row + "\n";
  for (int row = 1; row < 20; ++row) {
    text += "....................\n";
  }
  return text;
}

// Turns every line ending into CR LF, so the parser is tried on Windows-style text.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  return out;
}

TEST(LevelSetFile, ReadsGoodSets) {
  const std::string two = "# mine\nset Moon Base\nauthor Ann Example\n\nlevel\ntitle One\n" +
                          Grid("1...................") + "\nlevel\ntitle Two\n" +
                          Grid("..2.................") + "mover 4  3,5 900ms 9,5 900ms\n";
  const struct {
    std::string name;
    std::string text;
    std::string title;
    std::string author;
    size_t levels;
  } cases[] = {
      {"two levels", two, "Moon Base", "Ann Example", 2},
      {"CRLF and a byte-order mark", "\xEF\xBB\xBF" + WithCrLf(two), "Moon Base", "Ann Example", 2},
      {"a level file of its own", "title Lonely\n" + Grid("3..................."), "Lonely", "", 1},
      {"a level file without a title", Grid("3..................."), "plain", "", 1},
      {"a byte-order mark before a lone grid", "\xEF\xBB\xBF" + WithCrLf(Grid()), "plain", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LevelSet set = ParseLevelSetText(c.text, "sets/plain.lvl");
    EXPECT_EQ(set.title, c.title);
    EXPECT_EQ(set.author, c.author);
    EXPECT_EQ(set.levels.size(), c.levels);
  }
  const LevelSet set = ParseLevelSetText(two, "moon.lvl");
  EXPECT_EQ(set.levels[0].level.cells[0][0], 1);
  EXPECT_EQ(set.levels[1].level.cells[0][2], 2);
  ASSERT_EQ(set.levels[1].level.travellers.size(), 1u);
  // Formatting a parsed set and parsing it again must give an equal set, travellers included.
  EXPECT_EQ(ParseLevelSetText(FormatLevelSet(set), "again.lvl"), set);
}

// A fault is named at its line in the whole file, not in the level it is part of.
TEST(LevelSetFile, NamesEachFaultWithItsLine) {
  const std::string head = "set Faults\nauthor Bo\n";  // lines 1-2
  const std::string good = "level\n" + Grid();         // lines 3-24
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {head, "f.lvl:2: the set holds no level"},
      {head + good + "level\n" + Grid("..Q................."),
       "f.lvl:27: unknown cell 'Q' in column 3"},
      {head + good + "level\n" + Grid() + "mover 2  40,3 100ms\n",
       "f.lvl:47: waypoint 40,3 is outside the grid"},
      {head + good + "level\ntitle x\n" + Grid(".7..................") + "\n",
       "f.lvl:28: a stack in column 2 sits on the edge"},
      {head + "level\ngrid\n....................\n", "f.lvl:4: the grid has 1 rows"},
      {WithCrLf(head + good + "level\n" + Grid() + "mover 3  1,1 0ms\n"),
       "f.lvl:47: travel time 0ms must be above 0 ms"},
      {head + "speed 4\n" + Grid(), "f.lvl:3: unknown line 'speed'"},
  };
  for (const auto& c : cases) {
    try {
      ParseLevelSetText(c.text, "f.lvl");
      ADD_FAILURE() << "accepted, expected: " << c.message;
    } catch (const SourceError& error) {
      // rfind from position 0 returns 0 only when what() starts with the message, so each expected
      // message only needs to be a prefix.
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u)
          << "got: " << error.what() << "\nexpected: " << c.message;
    }
  }
}

class SetFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder, named after the test. It is wiped before use, so files left
    // by an earlier run cannot change what FindSets sees.
    folder_ =
        std::filesystem::path(::testing::TempDir()) /
        ("sets-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Creates any missing parent folders and writes in binary mode, so CR LF and the byte-order mark
  // reach the file exactly as given.
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories((folder_ / name).parent_path());
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return folder_ / name;
  }
  std::filesystem::path folder_;
};

// The count is refused at the line of the level past the cap, before the rest is read.
TEST_F(SetFolder, RefusesTooManyLevelsAndTooLargeFiles) {
  std::string many;
  const std::string level = "level\n" + Grid("1...................");
  // The loop writes kMaxSetLevels + 1 levels of 22 lines each. Level n starts at line n * 22 + 1,
  // so the first level past the cap starts at line kMaxSetLevels * 22 + 1.
  for (size_t n = 0; n <= kMaxSetLevels; ++n) {
    many += level;
  }
  try {
    ParseLevelSetText(many, "many.lvl");
    ADD_FAILURE() << "a set of " << kMaxSetLevels + 1 << " levels was accepted";
  } catch (const SourceError& error) {
    EXPECT_EQ(std::string(error.what()), "many.lvl:" + std::to_string(kMaxSetLevels * 22 + 1) +
                                             ": a set holds at most 9999 levels");
  }

  const auto large = Write("large.lvl", "set Large\n");
  // Grows the file to one byte over kMaxSetBytes, so only the size check can be what refuses it.
  std::filesystem::resize_file(large, kMaxSetBytes + 1);
  try {
    ReadLevelSet(large);
    ADD_FAILURE() << "a file above the cap was read";
  } catch (const SourceError& error) {
    EXPECT_NE(std::string(error.what())
                  .find("large.lvl:1: the file is 100 MB; a level file may "
                        "be at most 100 MB"),
              std::string::npos)
        << error.what();
  }
}

TEST_F(SetFolder, FindsFilesAndFoldersAndReadsOnlyTheirHeads) {
  // c-broken.lvl has a grid with no rows, yet it is still listed, because finding sets reads only
  // the heads; reading the whole set later throws. notes.txt, the folder without campaign.txt and
  // the missing folder give no entries. The campaign folder takes its folder name as its title.
  Write("b-moon.lvl", "set Moon Base\nauthor Ann\nlevel\n" + Grid());
  Write("a-single.lvl", "\xEF\xBB\xBFtitle Lonely\r\n" + WithCrLf(Grid()));
  Write("c-broken.lvl", "set Broken\nlevel\ngrid\n");
  Write("notes.txt", "not a set");
  Write("campaign/campaign.txt", "one.lvl\n");
  Write("campaign/one.lvl", Grid("1..................."));
  Write("empty/readme.txt", "no campaign here");
  const std::vector<SetEntry> sets = FindSets({folder_, folder_ / "missing"});
  // The expected order follows the names a-single, b-moon, c-broken and campaign.
  ASSERT_EQ(sets.size(), 4u);
  EXPECT_EQ(sets[0].title, "Lonely");
  EXPECT_EQ(sets[1].title, "Moon Base");
  EXPECT_EQ(sets[1].author, "Ann");
  EXPECT_EQ(sets[2].title, "Broken");
  EXPECT_EQ(sets[3].title, "campaign");
  EXPECT_EQ(ReadLevelSet(sets[3].path).levels.size(), 1u);
  EXPECT_THROW(ReadLevelSet(sets[2].path), SourceError);
}

// A key is made from the last path part without its extension: spaces become '-', non-ASCII
// letters are dropped, a trailing slash takes the folder name, and a name with nothing usable left
// becomes "set".
TEST(SetCatalog, KeysNameSavedFilesSafely) {
  const struct {
    std::string path;
    std::string key;
  } cases[] = {
      {"/x/moon-base.lvl", "moon-base"},
      {"/x/My Set v2.lvl", "My-Set-v2"},
      {"/x/../../etc/passwd", "passwd"},
      {"/x/folder/", "folder"},
      {"/x/ünï.lvl", "n"},
      {"/x/....lvl", "set"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetFileKey(c.path), c.key) << c.path;
  }
}

}  // namespace
}  // namespace qblevels

// The options, help and records panels beside the main menu, driven as a player would in the
// running program: their keys and pointer, what they print, and what reaches the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/input_keys.h"
#include "app/program.h"
#include "app/saved_files.h"
#include "app/startup_scene.h"
#include "game/music.h"
#include "headless/headless.h"
#include "menus/exit_menu.h"
#include "menus/help_menu.h"
#include "menus/link_failure.h"
#include "menus/main_menu.h"
#include "menus/opt_menu.h"
#include "menus/records_menu.h"
#include "online/scores_service.h"
#include "persist/records.h"
#include "persist/settings.h"
#include "program_test.h"

namespace {

using Step = std::function<bool()>;

// Scan codes tapped below; the KeyNames table at the end of the file names 16 as Q and 59 as F1,
// and 63 prints as F5 once bound as the boss key.
constexpr int kScanQ = 16;
constexpr int kScanF1 = 59;
constexpr int kScanF5 = 63;

// Reads a whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Collects the strings printed this frame in the order the headless engine reports them; the tests
// compare whole lists, so that order matters.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (const auto& view : headless::PrintedTexts())
    texts.push_back(view.text);
  return texts;
}

// True when the mesh with this handle is drawn in the current frame.
bool Visible(int32_t mesh) {
  for (const auto& view : headless::VisibleMeshes())
    if (view.handle == mesh)
      return true;
  return false;
}

// Whether the sound with this handle is playing; a handle the engine does not list counts as
// silent.
bool Playing(int32_t sound) {
  for (const auto& view : headless::Sounds())
    if (view.handle == sound)
      return view.playing;
  return false;
}

// The engine volume of this sound, or -1 when its handle is not listed.
float Volume(int32_t sound) {
  for (const auto& view : headless::Sounds())
    if (view.handle == sound)
      return view.volume;
  return -1;
}

// Page 2 prints its key lines top to bottom: boss key, fire, right, left.

// Main-menu item `item` chosen with Enter, then the steps wait until its panel is in place.
std::vector<Step> OpenWithKeys(int item) {
  // Returns two steps: the first makes the item current and taps Enter, the second repeats each
  // pass until the item's panel has slid fully in, at a Slide of 100.
  return {[item] {
            Program->MainMenu->Current = static_cast<uint8_t>(item);
            headless::TapKey(kScanEnter);
            return true;
          },
          [item] {
            // Item 2 is the options panel and 3 the records panel; any other item is read as the
            // help panel, so only 2, 3 and 4 give a sensible wait.
            const int32_t slide = item == 2   ? Program->OptMenu->Slide
                                  : item == 3 ? Program->RecordsMenu->Slide
                                              : Program->HelpMenu->Slide;
            return slide == 100;
          }};
}

// Appends the second list of steps to a copy of the first, which is taken by value, so the
// caller's lists are left as they were.
std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& next) {
  first.insert(first.end(), next.begin(), next.end());
  return first;
}

// A step that taps the key and moves on at once.
Step Tap(int key) {
  return [key] {
    headless::TapKey(key);
    return true;
  };
}

class PanelsTest : public ProgramTest {
 protected:
  // The bytes of the settings file as written now. The tests read byte 0 for the display mode, 4
  // for the sound volume, 8 for the music volume, 23 to 26 for the boss key and its Shift, Alt and
  // Ctrl, 28 and 29 for the left key and 32 for the fire key.
  std::vector<uint8_t> SettingsBytes() const { return ReadAll(folder.Data("settings.dat")); }
  // What a default TSettings serialises to, the file a player has before changing anything;
  // expectations patch single bytes of it.
  std::vector<uint8_t> DefaultSettingsBytes() const {
    const auto bytes = TSettings{}.Serialize();
    return {bytes.begin(), bytes.end()};
  }
};

// Each row: the page, the row before, the key, the row after. The move sound plays every time.
TEST_F(PanelsTest, TheOptionsCursorMovesBetweenTheTabRowAndThePageRows) {
  struct Case {
    uint8_t page, before;
    int key;
    uint8_t after;
  };
  // Row 50 is the tab row above the page rows: Up from row 1 reaches it, Down leaves it for row 1,
  // and Up on it stays. Down stays on the last row of a page, 3 on page 1 and 5 on page 2, yet the
  // sound still plays.
  const std::vector<Case> cases = {
      {1, 1, kScanUp, 50},  {1, 50, kScanDown, 1}, {1, 50, kScanUp, 50},
      {1, 2, kScanUp, 1},   {1, 2, kScanDown, 3},  {1, 3, kScanDown, 3},
      {2, 4, kScanDown, 5}, {2, 5, kScanDown, 5},  {2, 5, kScanUp, 4},
  };
  std::vector<Step> steps = OpenWithKeys(2);
  for (const Case& c : cases) {
    steps.push_back([c] {
      headless::AdvanceClock(5);  // the previous move sound has ended
      // Page and row are set directly before each key, so each case starts where its row says,
      // whatever the previous case left.
      Program->OptMenu->Page = c.page;
      Program->OptMenu->Row = c.before;
      headless::TapKey(c.key);
      return true;
    });
    steps.push_back([c] {
      EXPECT_EQ(Program->OptMenu->Row, c.after)
          << "page " << int(c.page) << " row " << int(c.before);
      EXPECT_TRUE(Playing(Program->MenuMoveSound))
          << "page " << int(c.page) << " row " << int(c.before);
      return true;
    });
  }
  RunSteps(steps);
}

// Holding an arrow on a volume row steps by 4 at most once per 100 ms; the music follows at once
// and every step is written.
TEST_F(PanelsTest, AHeldArrowStepsTheVolumeAtMostTenTimesASecond) {
  // Passes counted while the key is held; the waiting steps below end after a fixed number of
  // them.
  int held = 0;
  int32_t before = 0;
  RunSteps(Then(OpenWithKeys(2),
                {[&] {
                   Program->OptMenu->Row = 2;
                   // Starting at 40 leaves room for ten steps of 4 without meeting the top at 100,
                   // so the rise measures only how many steps were taken.
                   Rules->Settings.MusicVolume = 40;
                   before = Rules->Settings.MusicVolume;
                   headless::PressKey(kScanRight);
                   return true;
                 },
                 [&] { return ++held == 60; },  // one second at 60 passes a second
                 [&] {
                   headless::ReleaseKey(kScanRight);
                   // At most one step per 100 ms allows at most ten in the held second, a rise of
                   // 40; the lower bound of 32, eight steps, leaves room for where the steps fall
                   // against the passes.
                   const int32_t raised = Rules->Settings.MusicVolume - before;
                   EXPECT_LE(raised, 40);
                   EXPECT_GE(raised, 32);
                   EXPECT_EQ(raised % 4, 0);
                   // The menu music already plays at the new volume, converted by EngineVolume.
                   EXPECT_FLOAT_EQ(Volume(Rules->MenuMusic),
                                   EngineVolume(Rules->Settings.MusicVolume));
                   // Byte 8 of the file matches, so the last step was written, and the panel's
                   // working copy agrees with the settings in force.
                   EXPECT_EQ(SettingsBytes()[8], Rules->Settings.MusicVolume);
                   EXPECT_EQ(Program->SettingsEdit.MusicVolume, Rules->Settings.MusicVolume);
                   // From 90, steps of 4 would go 94, 98, 102; the value stops at 100.
                   Rules->Settings.MusicVolume = 90;
                   held = 0;
                   headless::PressKey(kScanRight);
                   return true;
                 },
                 [&] { return ++held == 60; },
                 [&] {
                   headless::ReleaseKey(kScanRight);
                   EXPECT_EQ(Rules->Settings.MusicVolume, 100);
                   // Row 3 is the sound volume; Left is held for ten passes, about 167 ms at 60
                   // passes a second.
                   Program->OptMenu->Row = 3;
                   held = 0;
                   headless::PressKey(kScanLeft);
                   return true;
                 },
                 [&] { return ++held == 10; },
                 [&] {
                   headless::ReleaseKey(kScanLeft);
                   // Two steps of 4 down from the default 100 give 92, and the file's byte 4
                   // already holds it.
                   EXPECT_EQ(Rules->Settings.SoundVolume, 92);  // two steps in 10 passes
                   EXPECT_EQ(SettingsBytes()[4], 92);
                   return true;
                 }}));
}

// Each row: the slider's y, the pointer's x, the volume stored.
TEST_F(PanelsTest, AClickOnASliderSetsTheVolumeWhereThePointerIs) {
  // Each case clicks at (x, y): y 375 is the music slider and 415 the sound slider, as the music
  // flag says; x 476 gives 0, 620 gives 50 and 769 gives 100 on both.
  struct Case {
    int y, x;
    int32_t volume;
    bool music;
  };
  const std::vector<Case> cases = {
      {415, 476, 0, false}, {415, 620, 50, false}, {415, 769, 100, false},
      {375, 476, 0, true},  {375, 620, 50, true},  {375, 769, 100, true},
  };
  std::vector<Step> steps = OpenWithKeys(2);
  for (const Case& c : cases) {
    steps.push_back([c] {
      headless::MoveMouse(static_cast<float>(c.x), static_cast<float>(c.y));
      headless::ClickMouse(0);
      return true;
    });
    steps.push_back([this, c] {
      const int32_t stored = c.music ? Rules->Settings.MusicVolume : Rules->Settings.SoundVolume;
      EXPECT_EQ(stored, c.volume) << c.x << "," << c.y;
      // The stored volume is written at byte 8 for music and 4 for sound, and the click also moves
      // the row cursor to the slider's row, 2 or 3.
      EXPECT_EQ(SettingsBytes()[c.music ? 8 : 4], c.volume) << c.x << "," << c.y;
      EXPECT_EQ(Program->OptMenu->Row, c.music ? 2 : 3);
      // Only the music volume is checked against a playing sound.
      if (c.music) {
        EXPECT_FLOAT_EQ(Volume(Rules->MenuMusic), EngineVolume(c.volume));
      }
      return true;
    });
  }
  RunSteps(steps);
}

// Dragging a knob past the end of its track keeps it at the end; releasing the button saves.
TEST_F(PanelsTest, ADraggedKnobFollowsThePointerAndIsSavedOnRelease) {
  // The press at (620, 375) lands on the music knob and starts a drag; moving to x 790, past the
  // track's right end, gives 100, and to x 300, past its left end, gives 0.
  RunSteps(Then(OpenWithKeys(2), {[] {
                                    headless::MoveMouse(620, 375);
                                    headless::PressMouseButton(0);
                                    return true;
                                  },
                                  [] {
                                    EXPECT_TRUE(Program->OptMenu->DragMusic);
                                    headless::MoveMouse(790, 380);
                                    return true;
                                  },
                                  [] {
                                    EXPECT_EQ(Rules->Settings.MusicVolume, 100);
                                    headless::MoveMouse(300, 380);
                                    return true;
                                  },
                                  [] {
                                    EXPECT_EQ(Rules->Settings.MusicVolume, 0);
                                    // After the release the drag ends and byte 8 of the file holds
                                    // 0, the value the knob had when let go.
                                    headless::ReleaseMouseButton(0);
                                    headless::MoveMouse(301, 380);
                                    return true;
                                  },
                                  [this] {
                                    EXPECT_FALSE(Program->OptMenu->DragMusic);
                                    EXPECT_EQ(SettingsBytes()[8], 0);
                                    return true;
                                  }}));
}

// A step that shows page 2, with its key lines printed again, puts the cursor on a row and taps
// Enter. Row 1 binds Left, 2 Right, 3 Fire, 4 the boss key, and 5 restores the defaults, as the
// tests below show.
Step OnPage2Row(uint8_t row) {
  return [row] {
    Program->OptMenu->Page = 2;
    Program->OptMenu->ShowPage();
    Program->OptMenu->Row = row;
    headless::TapKey(kScanEnter);
    return true;
  };
}

TEST_F(PanelsTest, BindingTheLeftKeyIgnoresKeysThatCannotSteerAndStoresALetter) {
  RunSteps(Then(OpenWithKeys(2),
                {OnPage2Row(1),
                 [] {
                   EXPECT_EQ(Program->AppState, StateBindLeft);
                   // While Left waits for a key, its line, the last printed, shows a question mark
                   // in place of the name of the default 203.
                   EXPECT_EQ(Texts(), (std::vector<std::string>{"F12", "SPACE", "->", "?"}));
                   // F1 cannot steer, so the panel keeps waiting and the left key stays 203.
                   headless::TapKey(kScanF1);
                   return true;
                 },
                 [] {
                   EXPECT_EQ(Program->AppState, StateBindLeft);  // still waiting
                   EXPECT_EQ(Rules->Settings.KeyLeft, 203);
                   headless::TapKey(kScanQ);
                   return true;
                 },
                 [this] {
                   EXPECT_EQ(Program->AppState, StateOptions);
                   EXPECT_EQ(Rules->Settings.KeyLeft, 16);
                   EXPECT_EQ(Texts(), (std::vector<std::string>{"F12", "SPACE", "->", "Q"}));
                   // The file differs from the defaults only in the left key's bytes: 16 at 28 and
                   // 0 at 29.
                   auto expected = DefaultSettingsBytes();
                   expected[28] = 16;
                   expected[29] = 0;
                   EXPECT_EQ(SettingsBytes(), expected);
                   return true;
                 },
                 OnPage2Row(3),
                 Tap(kScanEnter),  // Enter leaves the binding unchanged
                 [] {
                   // The wait ends with the panel back in StateOptions and Fire still 57, the code
                   // printed as SPACE.
                   EXPECT_EQ(Program->AppState, StateOptions);
                   EXPECT_EQ(Rules->Settings.KeyFire, 57);
                   return true;
                 }}));
}

// A key already bound to another action changes places: once, Fire bound to Left was kept beside
// Left, and one key both steered and fired.
TEST_F(PanelsTest, BindingAKeyOfAnotherActionSwapsTheTwo) {
  // Fire is given 203, which Left holds, so Left takes Fire's old 57 and Right keeps 205. The
  // lines print boss, fire, right, left as F12, <-, ->, SPACE, and the file changes at bytes 28
  // and 32 only.
  RunSteps(Then(OpenWithKeys(2),
                {OnPage2Row(3), Tap(kScanLeft),
                 [this] {
                   EXPECT_EQ(Program->AppState, StateOptions);
                   EXPECT_EQ(Rules->Settings.KeyFire, 203);
                   EXPECT_EQ(Rules->Settings.KeyLeft, 57);
                   EXPECT_EQ(Rules->Settings.KeyRight, 205);
                   EXPECT_EQ(Texts(), (std::vector<std::string>{"F12", "<-", "->", "SPACE"}));
                   auto expected = DefaultSettingsBytes();
                   expected[28] = 57;
                   expected[32] = 203;
                   EXPECT_EQ(SettingsBytes(), expected);
                   return true;
                 },
                 // Its own key again changes nothing.
                 OnPage2Row(2), Tap(kScanRight),
                 [] {
                   // Tapping Right while Right waits gives it 205, the code it already had, so no
                   // key moves.
                   EXPECT_EQ(Rules->Settings.KeyRight, 205);
                   EXPECT_EQ(Rules->Settings.KeyLeft, 57);
                   EXPECT_EQ(Rules->Settings.KeyFire, 203);
                   return true;
                 }}));
}

TEST_F(PanelsTest, TheBossKeyIsBoundWithItsModifiersAndPrintedAsOneLine) {
  RunSteps(Then(OpenWithKeys(2), {OnPage2Row(4),
                                  [] {
                                    // Ctrl and Alt are held first; the line shows CTRL+ALT+? until
                                    // a key that is not a modifier comes.
                                    EXPECT_EQ(Program->AppState, StateBindBossKey);
                                    headless::PressKey(kScanLeftCtrl);
                                    headless::PressKey(kScanLeftAlt);
                                    return true;
                                  },
                                  [] {
                                    EXPECT_EQ(Program->AppState, StateBindBossKey);
                                    EXPECT_EQ(Texts()[0], "CTRL+ALT+?");
                                    headless::TapKey(kScanF5);
                                    return true;
                                  },
                                  // The two modifiers' own presses are read and passed over
                                  // first, one a step.
                                  [] { return Program->AppState == StateOptions; },
                                  [this] {
                                    // Releasing the modifiers after the binding has ended changes
                                    // neither the state nor the printed line.
                                    headless::ReleaseKey(kScanLeftAlt);
                                    headless::ReleaseKey(kScanLeftCtrl);
                                    EXPECT_EQ(Program->AppState, StateOptions);
                                    EXPECT_EQ(Texts()[0], "CTRL+ALT+F5");
                                    auto expected = DefaultSettingsBytes();
                                    expected[23] = 63;  // key
                                    expected[24] = 0;   // Shift
                                    expected[25] = 1;   // Alt
                                    expected[26] = 1;   // Ctrl
                                    EXPECT_EQ(SettingsBytes(), expected);
                                    // The boss key in memory is the same 63 as the byte written at
                                    // offset 23.
                                    EXPECT_EQ(Rules->Settings.BossKey, 63);
                                    return true;
                                  },
                                  OnPage2Row(4),
                                  Tap(kScanUp),  // Up leaves the binding for the row above
                                  [] {
                                    // The stored boss key stays 63, so Up was not taken as the new
                                    // binding.
                                    EXPECT_EQ(Program->AppState, StateOptions);
                                    EXPECT_EQ(Program->OptMenu->Row, 3);
                                    EXPECT_EQ(Rules->Settings.BossKey, 63);
                                    return true;
                                  }}));
}

TEST_F(PanelsTest, TheDefaultKeysComeBackFromTheDefaultsRow) {
  RunSteps(Then(OpenWithKeys(2),
                {[] {
                   // Left, Right, Fire and the boss key with Shift are changed and saved, so the
                   // file differs from the defaults before the defaults row is chosen.
                   Rules->Settings.KeyLeft = 16;
                   Rules->Settings.KeyRight = 17;
                   Rules->Settings.KeyFire = 18;
                   Rules->Settings.BossKey = 2;
                   Rules->Settings.BossShift = 1;
                   SaveSettings();
                   return true;
                 },
                 OnPage2Row(5),
                 [this] {
                   // One Enter on row 5 reprints all four lines with the default names and writes
                   // a file equal to the defaults byte for byte.
                   EXPECT_EQ(Texts(), (std::vector<std::string>{"F12", "SPACE", "->", "<-"}));
                   EXPECT_EQ(SettingsBytes(), DefaultSettingsBytes());
                   return true;
                 }}));
}

// A code outside the bindable ones, as a damaged or edited file may hold, prints nothing and can
// be rebound.
TEST_F(PanelsTest, AnUnnamedKeyCodeFromTheFilePrintsNothingAndCanBeRebound) {
  RunSteps(Then(OpenWithKeys(2),
                {[] {
                   // Left gets 0x1234 and the boss key 250, codes the name table does not hold;
                   // the panel's working copy is set to match and page 2 reprinted so it shows
                   // them.
                   Rules->Settings.KeyLeft = 0x1234;
                   Rules->Settings.BossKey = 250;
                   Program->SettingsEdit = Rules->Settings;
                   Program->OptMenu->Page = 2;
                   Program->OptMenu->ShowPage();
                   return true;
                 },
                 [] {
                   // The boss line and the left line, the first and last of the four, print empty.
                   EXPECT_EQ(Texts(), (std::vector<std::string>{"", "SPACE", "->", ""}));
                   return true;
                 },
                 OnPage2Row(1), Tap(kScanQ),
                 [] {
                   // Q replaces the unnamed code: Left becomes 16 and its line, the fourth, prints
                   // Q.
                   EXPECT_EQ(Rules->Settings.KeyLeft, 16);
                   EXPECT_EQ(Texts()[3], "Q");
                   return true;
                 }}));
}

TEST_F(PanelsTest, KeyNamesCoverTheTableAndNothingElse) {
  // Each pair is a code and its expected name. Codes inside the named runs give their key; codes
  // between them, 28, 39, 58, 69 and 204, and the ends 0 and 65535 give an empty name.
  const std::vector<std::pair<uint32_t, std::string>> cases = {
      {1, "ESCAPE"},     {2, "1"},    {10, "9"},   {11, "0"},   {12, "-"}, {13, "="},
      {14, "BACKSPACE"}, {15, "TAB"}, {16, "Q"},   {25, "P"},   {26, "["}, {27, "]"},
      {28, ""},          {30, "A"},   {38, "L"},   {39, ""},    {44, "Z"}, {50, "M"},
      {57, "SPACE"},     {58, ""},    {59, "F1"},  {68, "F10"}, {69, ""},  {87, "F11"},
      {88, "F12"},       {203, "<-"}, {205, "->"}, {204, ""},   {0, ""},   {65535, ""},
  };
  for (const auto& [code, name] : cases)
    EXPECT_EQ(KeyName(code), name) << code;
}

// Switching the display commits at once and reopens the engine in the other mode; the panel is
// open and answers after the reopen (once it stayed on screen while the keys went to the main
// menu behind it, and Escape then Enter quit the game), and switching back reopens it in a
// window.
TEST_F(PanelsTest, TheDisplayButtonReopensInTheOtherModeWithThePanelAnswering) {
  RunSteps(
      Then(OpenWithKeys(2), {[] {
                               // Row 1 is the display row; Enter switches it, and the next step
                               // waits until the engine is full screen and byte 0 of the file is
                               // 0.
                               Program->OptMenu->Row = 1;
                               headless::TapKey(kScanEnter);
                               return true;
                             },
                             [this] { return headless::FullScreen() && SettingsBytes()[0] == 0; },
                             [] {
                               // The switch is taken in full: the setting is 0, the panel still
                               // holds the keys and its DisplayChanged flag has been cleared.
                               EXPECT_EQ(Rules->Settings.Windowed, 0);
                               EXPECT_EQ(Program->AppState, StateOptions);
                               EXPECT_FALSE(Program->OptMenu->DisplayChanged);
                               EXPECT_TRUE(Program->OptMenu->Open);
                               EXPECT_TRUE(Visible(Program->OptMenu->FrameSprite->Mesh));
                               // Only the cursor's row is lit on the new pictures.
                               for (const auto& mesh : headless::VisibleMeshes()) {
                                 // Row 1, the display row under the cursor, has its light at alpha
                                 // 1; the other two row lights and the music knob's light are at
                                 // 0.
                                 if (mesh.handle == Program->OptMenu->RowLights[0]->Mesh) {
                                   EXPECT_EQ(mesh.alpha, 1.0f);
                                 }
                                 if (mesh.handle == Program->OptMenu->RowLights[1]->Mesh ||
                                     mesh.handle == Program->OptMenu->RowLights[2]->Mesh ||
                                     mesh.handle == Program->OptMenu->MusicKnobLight->Mesh) {
                                   EXPECT_EQ(mesh.alpha, 0.0f);
                                 }
                               }
                               return true;
                             },
                             // The mode in force shows as chosen.
                             [] { return Program->OptMenu->FullScreenButton->GlowAlpha > 0.9f; },
                             [] {
                               // Once the full-screen button glows, the window button has no glow
                               // at all.
                               EXPECT_EQ(Program->OptMenu->WindowButton->GlowAlpha, 0.0f);
                               // Escape leaves for the main menu and closes the panel, which shows
                               // the keys reach the panel after the reopen.
                               headless::TapKey(kScanEscape);
                               return true;
                             },
                             [] {
                               EXPECT_EQ(Program->AppState, StateMainMenu);
                               EXPECT_FALSE(Program->OptMenu->Open);
                               Program->MainMenu->Current = 2;
                               headless::TapKey(kScanEnter);
                               return true;
                             },
                             [] { return Program->OptMenu->Slide == 100; },
                             [] {
                               // Right on the display row switches back; the defaults are
                               // windowed, so once the window returns the file equals the
                               // defaults.
                               Program->OptMenu->Row = 1;
                               headless::TapKey(kScanRight);
                               return true;
                             },
                             [this] { return !headless::FullScreen() && SettingsBytes()[0] == 1; },
                             [this] {
                               EXPECT_EQ(Program->AppState, StateOptions);
                               EXPECT_EQ(SettingsBytes(), DefaultSettingsBytes());
                               return true;
                             }}));
}

// The settings write fails (the file's place is taken by a folder): the game goes on with the
// values in memory.
TEST_F(PanelsTest, AFailedSettingsWriteKeepsTheGameRunningWithWhatItHas) {
  RunSteps(Then(OpenWithKeys(2), {[this] {
                                    // Removing the file and putting a folder in its place makes
                                    // later writes to it fail; the click at (620, 415) sets the
                                    // sound slider to 50.
                                    std::filesystem::remove(folder.Data("settings.dat"));
                                    std::filesystem::create_directory(folder.Data("settings.dat"));
                                    headless::MoveMouse(620, 415);
                                    headless::ClickMouse(0);
                                    return true;
                                  },
                                  [this] {
                                    // The value is kept in memory and the panel goes on; the
                                    // folder is still there, so nothing replaced it.
                                    EXPECT_EQ(Rules->Settings.SoundVolume, 50);
                                    EXPECT_EQ(Program->AppState, StateOptions);
                                    EXPECT_TRUE(
                                        std::filesystem::is_directory(folder.Data("settings.dat")));
                                    headless::TapKey(kScanEscape);
                                    return true;
                                  },
                                  [] {
                                    EXPECT_EQ(Program->AppState, StateMainMenu);
                                    // Leaving the panel with the write still failing reaches the
                                    // main menu with the volume still 50.
                                    EXPECT_EQ(Rules->Settings.SoundVolume, 50);
                                    return true;
                                  }}));
}

// Each panel: the main-menu item that opens it, the state it takes input in, whether it is open.
struct PanelCase {
  int item;
  AppStateValue state;
  // Read through functions so each check sees the panel's state at that moment, not when the case
  // was built.
  std::function<bool()> open;
  // How far the panel has slid in, 0 when gone and 100 when fully in.
  std::function<int32_t()> slide;
};

std::vector<PanelCase> AllPanels() {
  // Options, records and help, at the main menu's items 2, 3 and 4.
  return {
      {2, StateOptions, [] { return Program->OptMenu->Open; },
       [] { return Program->OptMenu->Slide; }},
      {3, StateRecords, [] { return Program->RecordsMenu->Open; },
       [] { return Program->RecordsMenu->Slide; }},
      {4, StateHelp, [] { return Program->HelpMenu->Open; },
       [] { return Program->HelpMenu->Slide; }},
  };
}

// Every panel slides in over 33 frames, and Escape sends it out again and gives the keys back
// to the main menu.
TEST_F(PanelsTest, EachPanelSlidesInAndEscapeLeavesIt) {
  std::vector<Step> steps;
  for (const PanelCase& panel : AllPanels()) {
    // The counter is shared between the waiting step and the step after it, each holding its own
    // copy of its lambda, so the later step reads what the earlier one counted.
    auto frames = std::make_shared<int>(0);
    steps.push_back([panel] {
      Program->MainMenu->Current = static_cast<uint8_t>(panel.item);
      headless::TapKey(kScanEnter);
      return true;
    });
    // Runs once a pass until the panel is fully in, counting every pass, the last included.
    steps.push_back([panel, frames] {
      EXPECT_EQ(Program->AppState, panel.state) << panel.item;
      EXPECT_TRUE(panel.open()) << panel.item;
      ++*frames;
      return panel.slide() == 100;
    });
    steps.push_back([panel, frames] {
      // Sliding in takes exactly 33 passes from the first pass after Enter.
      EXPECT_EQ(*frames, 33) << panel.item;
      headless::TapKey(kScanEscape);
      return true;
    });
    // Repeats until the panel has slid fully out.
    steps.push_back([panel] {
      EXPECT_EQ(Program->AppState, StateMainMenu) << panel.item;
      EXPECT_FALSE(panel.open()) << panel.item;
      return panel.slide() == 0;
    });
    steps.push_back([panel] {
      // The keys reach the main menu again.
      Program->MainMenu->Current = 3;
      headless::TapKey(kScanDown);
      return true;
    });
    steps.push_back([panel] {
      // Down from item 3 makes item 4 current only if the main menu, not the closed panel, took
      // the key.
      EXPECT_EQ(Program->MainMenu->Current, 4) << panel.item;
      return true;
    });
  }
  RunSteps(steps);
}

// Choosing another main-menu item with the mouse closes the open panel; the options panel is
// committed as it closes.
TEST_F(PanelsTest, AnotherMenuItemClosesTheOpenPanel) {
  RunSteps(Then(OpenWithKeys(2), {[] {
                                    // An edit made in the panel but not yet committed; the pointer
                                    // at y 370 then makes item 3 current.
                                    Program->SettingsEdit.SoundVolume = 12;
                                    headless::MoveMouse(100, 370);  // item 3 alone
                                    return true;
                                  },
                                  [] {
                                    EXPECT_EQ(Program->MainMenu->Current, 3);
                                    headless::ClickMouse(0);
                                    return true;
                                  },
                                  [this] {
                                    // Clicking item 3 opens the records panel and closes the
                                    // options panel, committing 12 both in memory and at byte 4 of
                                    // the file.
                                    EXPECT_EQ(Program->AppState, StateRecords);
                                    EXPECT_TRUE(Program->RecordsMenu->Open);
                                    EXPECT_FALSE(Program->OptMenu->Open);
                                    EXPECT_EQ(Rules->Settings.SoundVolume, 12);
                                    EXPECT_EQ(SettingsBytes()[4], 12);
                                    headless::MoveMouse(100, 410);  // item 4
                                    return true;
                                  },
                                  [] {
                                    headless::ClickMouse(0);
                                    return true;
                                  },
                                  [] {
                                    EXPECT_EQ(Program->AppState, StateHelp);
                                    EXPECT_TRUE(Program->HelpMenu->Open);
                                    EXPECT_FALSE(Program->RecordsMenu->Open);
                                    return true;
                                  }}));
}

// The 1-based number of the help page on screen, or 0 when none is; two pages at once fail the
// test.
int ShownPage() {
  int shown = 0;
  for (int i = 0; i < THelpMenu::kPages; ++i) {
    if (Visible(Program->HelpMenu->Pages[i]->Mesh)) {
      EXPECT_EQ(shown, 0) << "two pages at once";
      shown = i + 1;
    }
  }
  return shown;
}

// Back from page 1 wraps to 6, forward from 6 to 1; the first Right only moves the focus. Each
// page's number is printed between the buttons.
TEST_F(PanelsTest, HelpPagesWrapAroundAndEveryOpeningStartsOnPageOne) {
  using Lines = std::vector<std::string>;
  RunSteps(Then(OpenWithKeys(4), {[] {
                                    EXPECT_EQ(ShownPage(), 1);
                                    EXPECT_EQ(Texts(), Lines{"1 / 6"});
                                    // Focus 1 is the back button: Enter on page 1 wraps to page 6
                                    // and plays the select sound.
                                    Program->HelpMenu->Focus = 1;
                                    headless::TapKey(kScanEnter);
                                    return true;
                                  },
                                  [] {
                                    EXPECT_EQ(ShownPage(), 6);
                                    EXPECT_EQ(Texts(), Lines{"6 / 6"});
                                    EXPECT_TRUE(Playing(Program->MenuSelectSound));
                                    // With focus on back, Right moves it to the next button and
                                    // the page stays 6; the following Right turns to page 1.
                                    headless::TapKey(kScanRight);
                                    return true;
                                  },
                                  [] {
                                    EXPECT_EQ(Program->HelpMenu->Focus, 2);
                                    EXPECT_EQ(ShownPage(), 6);
                                    headless::TapKey(kScanRight);
                                    return true;
                                  },
                                  [] {
                                    EXPECT_EQ(ShownPage(), 1);
                                    // Left takes the focus back to the back button without turning
                                    // the page.
                                    headless::TapKey(kScanLeft);
                                    return true;
                                  },
                                  [] {
                                    EXPECT_EQ(Program->HelpMenu->Focus, 1);
                                    EXPECT_EQ(ShownPage(), 1);
                                    // Hovering the next button gives it the focus; a click then
                                    // turns to page 2.
                                    headless::MoveMouse(690, 500);  // the next-page button
                                    return true;
                                  },
                                  [] {
                                    EXPECT_EQ(Program->HelpMenu->Focus, 2);
                                    headless::ClickMouse(0);
                                    return true;
                                  },
                                  [] {
                                    EXPECT_EQ(ShownPage(), 2);
                                    EXPECT_EQ(Texts(), Lines{"2 / 6"});
                                    // Escape hides the page and its number at once, and opening
                                    // help again starts on page 1 though page 2 was last shown.
                                    headless::TapKey(kScanEscape);
                                    return true;
                                  },
                                  [] {
                                    EXPECT_EQ(ShownPage(), 0);  // the pages go at once
                                    EXPECT_TRUE(Texts().empty());
                                    Program->MainMenu->Current = 4;
                                    headless::TapKey(kScanEnter);
                                    return true;
                                  },
                                  [] {
                                    EXPECT_EQ(ShownPage(), 1);
                                    return true;
                                  }}));
}

TEST_F(PanelsTest, TheRecordsTablePrintsTenAlignedLines) {
  RunSteps(Then(
      OpenWithKeys(3),
      {[] {
         const auto texts = headless::PrintedTexts();
         // The default table: ten players named Anonymous, from 10000 down to 1000 in steps of
         // 1000.
         EXPECT_EQ(texts.size(), 10u);
         if (texts.size() != 10u)
           return true;
         EXPECT_EQ(texts.front().text, " Anonymous   10000");
         EXPECT_EQ(texts.back().text, " Anonymous    1000");
         for (size_t i = 0; i < texts.size(); ++i) {
           const std::string score = std::to_string(10000 - 1000 * i);
           // Names take 10 columns and scores 8, both right-aligned: 10000 is five digits, so one
           // space pads it to six after the two separating spaces.
           EXPECT_EQ(texts[i].text, " Anonymous  " + std::string(6 - score.size(), ' ') + score);
           EXPECT_FLOAT_EQ(texts[i].position.x, 3.5f);
           // Lines stand 1.048 apart below y 4.5: the first at 3.452, the tenth at -5.98, all at x
           // 3.5 in the menu font.
           EXPECT_FLOAT_EQ(texts[i].position.y, 4.5f - 1.048f * static_cast<float>(i + 1));
           EXPECT_EQ(texts[i].font, Rules->MenuFont);
         }
         // A ten-letter name with a seven-digit score, an empty name, and a three-byte name that
         // is not plain letters.
         Program->Records[0] = {"ABCDEFGHIJ", 1234567};
         Program->Records[1] = {"", 9000};
         Program->Records[2] = {std::string("\x01\xff#", 3), 8000};
         return true;
       },
       [] {
         const auto texts = Texts();
         EXPECT_EQ(texts.size(), 10u);
         if (texts.size() != 10u)
           return true;
         // A score longer than six digits keeps all seven after the two spaces; an empty name is
         // ten spaces; a short name is padded on the left to ten.
         EXPECT_EQ(texts[0], "ABCDEFGHIJ  1234567");
         EXPECT_EQ(texts[1], std::string(10, ' ') + "    9000");
         EXPECT_EQ(texts[2], "       \x01\xff#    8000");
         return true;
       }}));
}

// A damaged records file: a name length past its field and bytes that are not letters. The line
// shows the field's 10 bytes and nothing of the byte after them.
TEST_F(PanelsTest, ARecordNameFromADamagedFileStaysWithinItsField) {
  auto bytes = SerializeRecords(DefaultRecords());
  // Byte 0 is the first name's length, set past the 10-byte field; bytes 1 to 10 are the name,
  // digits with byte 5 set to 0xE9, and byte 11, just after the field, is Z.
  bytes[0] = 0xFF;
  for (int i = 1; i <= 10; ++i)
    bytes[i] = static_cast<uint8_t>(i == 5 ? 0xE9 : '0' + i % 10);
  bytes[11] = 'Z';
  {
    std::ofstream out(folder.Data("records.dat"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  RunSteps(Then(OpenWithKeys(3), {[] {
                  const auto texts = Texts();
                  EXPECT_FALSE(texts.empty());
                  if (!texts.empty()) {
                    // The line holds the ten field bytes and no Z, then 10000 padded to eight
                    // columns.
                    EXPECT_EQ(texts[0],
                              "1234\xe9"
                              "67890   10000");
                  }
                  return true;
                }}));
}

TEST_F(PanelsTest, TheRecordsButtonsTakeTheFocusAndAskBeforeClearing) {
  RunSteps(Then(OpenWithKeys(3), {[] {
                                    // Focus 2 is the rightmost button: Right leaves it there but
                                    // still plays the move sound.
                                    Program->RecordsMenu->Focus = 2;
                                    headless::TapKey(kScanRight);
                                    return true;
                                  },
                                  [] {
                                    EXPECT_EQ(Program->RecordsMenu->Focus, 2);
                                    EXPECT_TRUE(Playing(Program->MenuMoveSound));
                                    headless::TapKey(kScanLeft);
                                    return true;
                                  },
                                  [this] {
                                    EXPECT_EQ(Program->RecordsMenu->Focus, 1);
                                    // A saved score of 99999 shows whether a refused clear leaves
                                    // table and file alone; its low byte, at file offset 12, is
                                    // 99999 & 0xFF, which is 159.
                                    Program->Records[0].Score = 99999;
                                    SaveRecords();
                                    headless::TapKey(kScanEnter);
                                    return true;
                                  },
                                  [] {
                                    // Enter on focus 1 asks first, closing the records panel while
                                    // the question is up.
                                    EXPECT_EQ(Program->AppState, StateConfirmClearRecords);
                                    EXPECT_EQ(Program->ExitMenu->Focus, 2);  // No glows first
                                    EXPECT_FALSE(Program->RecordsMenu->Open);
                                    // Escape answers No: the records panel returns with 99999 in
                                    // memory and in the file.
                                    headless::TapKey(kScanEscape);
                                    return true;
                                  },
                                  [this] {
                                    EXPECT_EQ(Program->AppState, StateRecords);
                                    EXPECT_TRUE(Program->RecordsMenu->Open);
                                    EXPECT_EQ(Program->Records[0].Score, 99999);
                                    EXPECT_EQ(ReadAll(folder.Data("records.dat"))[12],
                                              99999 & 0xFF);
                                    headless::TapKey(kScanEnter);
                                    return true;
                                  },
                                  [] {
                                    // Yes resets the table, so the first score is the default
                                    // 10000 again and the panel is back.
                                    Program->ExitMenu->Focus = 1;
                                    headless::TapKey(kScanEnter);  // Yes
                                    return true;
                                  },
                                  [] {
                                    EXPECT_EQ(Program->AppState, StateRecords);
                                    EXPECT_EQ(Program->Records[0].Score, 10000);
                                    return true;
                                  }}));
}

// The browser gets the window: it is minimised until the player brings it back.
TEST_F(PanelsTest, TheWorldTableOpensInTheBrowserFromTheService) {
  bool minimised = false;
  // Marks the game as minimised when the program idles and posts a restore, as a player bringing
  // the window back would.
  headless::SetIdleHook([&] {
    minimised = true;
    PostMessageToGame(WM_SYSCOMMAND, SC_RESTORE);
  });
  RunSteps(Then(OpenWithKeys(3), {[] {
                                    // Focus 2 is the world table button; Enter hands its page to
                                    // the shell once, with show command 0, and leaves the records
                                    // panel for the main menu.
                                    Program->RecordsMenu->Focus = 2;
                                    headless::TapKey(kScanEnter);
                                    return true;
                                  },
                                  [&] {
                                    EXPECT_TRUE(minimised);
                                    const auto opened = headless::ShellOpened();
                                    EXPECT_EQ(opened.size(), 1u);
                                    if (!opened.empty()) {
                                      EXPECT_EQ(opened.back().file,
                                                "https://quasarball.example.org/cgi/version.pl"
                                                "?prg=Quasarball&show&type=0");
                                      EXPECT_EQ(opened.back().showCommand, 0);
                                    }
                                    EXPECT_EQ(Program->AppState, StateMainMenu);
                                    EXPECT_FALSE(Program->RecordsMenu->Open);
                                    return true;
                                  }}));
}

// Show state of the first live window with the game's title; false when there is none.
bool GameWindowMinimised() {
  for (const auto& view : headless::Windows())
    if (!view.destroyed && view.title == "Quasarball")
      return view.show == headless::ShowState::kMinimised;
  return false;
}

// With no browser on the desktop, the game comes back and shows the address to type elsewhere; Yes
// tries again, Escape goes back to the menu.
TEST_F(PanelsTest, ALinkNothingOpensComesBackWithItsAddress) {
  // From here every shell open fails.
  headless::SetOpenerFails(true);
  RunSteps(Then(OpenWithKeys(3),
                {[] {
                   Program->RecordsMenu->Focus = 2;
                   headless::TapKey(kScanEnter);
                   return true;
                 },
                 [] { return Program->AppState == StateLinkFailed; },
                 [] {
                   // After the failure the window is not minimised and the dialog frame shows the
                   // address broken into lines, with a question to try again.
                   EXPECT_FALSE(GameWindowMinimised());
                   EXPECT_TRUE(Visible(Program->ExitMenu->DialogFrame->Mesh));
                   const auto texts = Texts();
                   for (const char* line :
                        {"No browser opened", "https://quasarball.example.org/", "cgi/version.pl",
                         "?prg=Quasarball&show&type=0", "Try again?"})
                     EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;
                   // Yes tries the shell again; it fails the same way, so the next step waits for
                   // StateLinkFailed and finds two opens in all.
                   Program->ExitMenu->Focus = 1;
                   headless::TapKey(kScanEnter);
                   return true;
                 },
                 [] { return Program->AppState == StateLinkFailed; },
                 [] {
                   EXPECT_EQ(headless::ShellOpened().size(), 2u);
                   // Escape closes the dialog and its texts and returns to the main menu.
                   headless::TapKey(kScanEscape);
                   return true;
                 },
                 [] {
                   EXPECT_EQ(Program->AppState, StateMainMenu);
                   EXPECT_FALSE(Visible(Program->ExitMenu->DialogFrame->Mesh));
                   EXPECT_TRUE(Texts().empty());
                   return true;
                 }}));
}

// Full screen waits closed on the taskbar after a link; a failed link opens it again, dialog on
// top. The mail's address is the home page it recommends.
TEST_F(PanelsTest, ALinkNothingOpensBringsFullScreenBack) {
  // Saved as full screen; item 7 opens a link that fails, and the step waits until the dialog
  // state is set and the engine is open again.
  SaveWindowed(0);
  headless::SetOpenerFails(true);
  RunSteps({[] {
              Program->MainMenu->Current = 7;
              headless::TapKey(kScanEnter);
              return true;
            },
            [] { return Program->AppState == StateLinkFailed && headless::EngineOpen(); },
            [] {
              EXPECT_TRUE(headless::FullScreen());
              EXPECT_FALSE(GameWindowMinimised());
              EXPECT_TRUE(Visible(Program->ExitMenu->DialogFrame->Mesh));
              const auto texts = Texts();
              EXPECT_NE(std::find(texts.begin(), texts.end(), "https://quasarball.example.org/"),
                        texts.end());
              headless::TapKey(kScanEscape);
              return true;
            },
            [] {
              EXPECT_EQ(Program->AppState, StateMainMenu);
              return true;
            }});
}

TEST(LinkAddress, LongAddressesBreakBeforeTheQueryOrAfterASlash) {
  struct Case {
    std::string address;
    std::vector<std::string> lines;
  };
  // Each case is an address and the lines it breaks into at a width of 34.
  const std::vector<Case> cases = {
      {"https://quasarball.example.org/", {"https://quasarball.example.org/"}},
      {"https://quasarball.example.org/subscribe",
       {"https://quasarball.example.org/", "subscribe"}},
      {"http://127.0.0.1:8080/cgi/version.pl?prg=Quasarball&show&type=0",
       {"http://127.0.0.1:8080/cgi/", "version.pl", "?prg=Quasarball&show&type=0"}},
      {std::string(40, 'a'), {std::string(34, 'a'), std::string(6, 'a')}},
  };
  // An address that fits stays whole; a longer one breaks after its last slash that fits, a query
  // starts its own line, and with no break point the line is cut at 34, so 40 letters give 34 and
  // 6. In the third case the part before the query is 36 characters, so it breaks again after the
  // slash at 26.
  for (const Case& c : cases)
    EXPECT_EQ(AddressLines(c.address, 34), c.lines) << c.address;
}

TEST(ScoresService, TheEnvironmentNamesAServiceOfOnesOwn) {
  struct Case {
    const char* variable;  // nullptr: unset
    std::string url;
  };
  // Unset and empty both give the default service; trailing slashes are stripped, however many.
  const std::vector<Case> cases = {
      {nullptr, "https://quasarball.example.org"},
      {"", "https://quasarball.example.org"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://127.0.0.1:8080//", "http://127.0.0.1:8080"},
  };
  for (const Case& c : cases) {
    // setenv with overwrite 1 replaces any earlier value; a null case unsets the variable instead.
    if (c.variable)
      setenv("QUASARBALL_SCORES_URL", c.variable, 1);
    else
      unsetenv("QUASARBALL_SCORES_URL");
    EXPECT_EQ(ScoresServiceUrl(), c.url);
  }
  // With a trailing slash set, the world page is built on the trimmed service address.
  setenv("QUASARBALL_SCORES_URL", "http://127.0.0.1:8080/", 1);
  EXPECT_EQ(WorldScoresPage(), "http://127.0.0.1:8080/cgi/version.pl?prg=Quasarball&show&type=0");
  // Unset again so later tests get the default service.
  unsetenv("QUASARBALL_SCORES_URL");
}

}  // namespace

// The record-entry form in the running program: how a game's end opens it, typing a name and a
// country, storing the result, and the way back when the player cancels.
#include "app/program.h"
#include "menus/record_input_menu.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "app/app_state.h"
#include "app/input_keys.h"
#include "app/startup_scene.h"
#include "game/game.h"
#include "headless/headless.h"
#include "menus/exit_menu.h"
#include "menus/main_menu.h"
#include "menus/records_menu.h"
#include "persist/records.h"
#include "persist/settings.h"
#include "program_test.h"
#include "replay/replay_shelf.h"
#include "scores_process.h"

namespace {

using Step = std::function<bool()>;

constexpr int kScanA = 30, kScanB = 48, kScanC = 46, kScanU = 22, kScanK = 37, kScanOne = 2;

Step Tap(int key) {
  return [key] {
    headless::TapKey(key);
    return true;
  };
}

// Shift pressed a step before the key (its own press is the lowest key of its step), released
// a step after.
std::vector<Step> ShiftTap(int key) {
  return {[] {
            headless::PressKey(kScanLeftShift);
            return true;
          },
          [key] {
            headless::TapKey(key);
            return true;
          },
          [] {
            headless::ReleaseKey(kScanLeftShift);
            return true;
          }};
}

bool Printed(const std::string& text, float* x = nullptr) {
  for (const auto& view : headless::PrintedTexts()) {
    if (view.text == text) {
      if (x)
        *x = view.position.x;
      return true;
    }
  }
  return false;
}

bool FormShown() {
  for (const auto& view : headless::VisibleMeshes())
    if (view.handle == Program->RecordInputMenu->Form->Mesh)
      return true;
  return false;
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RecordEntryTest : public ProgramTest {
 protected:
  // Plays until the first level runs, gives the game `score` and leaves it through "Exit To
  // Menu?" -> Yes; then runs `steps`, one per pass.
  void EndGameWith(int32_t score, std::vector<Step> steps) {
    std::vector<Step> all = {[score] {
                               Rules->Game->SetScore(score);
                               headless::TapKey(kScanEscape);
                               return true;
                             },
                             [] {
                               EXPECT_EQ(Program->AppState, StateConfirmQuitGame);
                               Program->ExitMenu->Focus = 1;
                               headless::TapKey(kScanEnter);
                               return true;
                             }};
    all.insert(all.end(), steps.begin(), steps.end());
    size_t next = 0;
    PlayUntil([&](uint64_t) {
      if (next < all.size() && all[next]())
        ++next;
      return next == all.size();
    });
  }

  // From the end of a game with `score` to the question whether to send it: an empty name, the
  // country as the settings have it, OK.
  void AskUploadThen(int32_t score, const std::vector<Step>& steps) {
    std::vector<Step> all = {Tap(kScanEnter), Tap(kScanEnter), Tap(kScanEnter), [] {
                               EXPECT_EQ(Program->AppState, StateAskUpload);
                               Program->ExitMenu->Focus = 1;
                               return true;
                             }};
    all.insert(all.end(), steps.begin(), steps.end());
    EndGameWith(score, all);
  }

  std::filesystem::path RecordsFile() const { return folder.Path() / "data" / "records.dat"; }
};

TEST_F(RecordEntryTest, ANameAndACountryAreTypedAndTheResultGoesIntoTheTable) {
  std::vector<Step> steps = {[] {
                               EXPECT_EQ(Program->AppState, StateRecordName);
                               EXPECT_TRUE(FormShown());
                               float x = 0;
                               EXPECT_TRUE(Printed("Your score is 12345", &x));
                               EXPECT_FLOAT_EQ(x, -5.8f);  // two digits in 12
                               EXPECT_TRUE(Printed("Please enter your name:"));
                               return true;
                             },
                             Tap(kScanA)};
  for (const Step& step : ShiftTap(kScanB))
    steps.push_back(step);
  steps.push_back(Tap(kScanC));
  steps.push_back(Tap(kScanOne));
  steps.push_back(Tap(kScanSpace));
  steps.push_back([] {
    EXPECT_EQ(Program->RecordInputMenu->Name, "aBc");
    headless::TapKey(kScanEnter);
    return true;
  });
  for (const Step& step : ShiftTap(kScanU))
    steps.push_back(step);
  for (const Step& step : ShiftTap(kScanK))
    steps.push_back(step);
  steps.push_back([] {
    EXPECT_EQ(Program->AppState, StateRecordCountry);
    EXPECT_EQ(Program->RecordInputMenu->Country, "UK");
    headless::TapKey(kScanEnter);
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(Program->AppState, StateRecordEntry);
    EXPECT_EQ(Program->RecordInputMenu->Focus, 3);
    headless::TapKey(kScanEnter);  // OK
    return true;
  });
  steps.push_back([this] {
    EXPECT_EQ(Program->AppState, StateAskUpload);
    EXPECT_FALSE(FormShown());
    EXPECT_TRUE(Printed("Send The result"));
    EXPECT_EQ(Program->Records[0].Name, "aBc");
    EXPECT_EQ(Program->Records[0].Score, 12345);
    for (int place = 1; place < kRecordCount; ++place)
      EXPECT_EQ(Program->Records[place].Score, 10000 - 1000 * (place - 1)) << place;
    EXPECT_EQ(Rules->Settings.Country, "UK");
    const auto saved = SerializeRecords(Program->Records);
    EXPECT_EQ(ReadAll(RecordsFile()), std::vector<uint8_t>(saved.begin(), saved.end()));
    return true;
  });
  EndGameWith(12345, steps);
}

// Ten letters at most, Backspace on an empty field does nothing, and a result at place 10
// replaces the last entry alone.
TEST_F(RecordEntryTest, TheFieldsHoldTenLettersAndTheTenthPlaceReplacesOnlyTheLast) {
  std::vector<Step> steps = {Tap(kScanBackspace)};
  for (int i = 0; i < 11; ++i)
    steps.push_back(Tap(kScanA));
  steps.push_back([] {
    EXPECT_EQ(Program->RecordInputMenu->Name, std::string(10, 'a'));
    headless::TapKey(kScanBackspace);
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(Program->RecordInputMenu->Name, std::string(9, 'a'));
    headless::TapKey(kScanDown);  // to the country
    return true;
  });
  steps.push_back(Tap(kScanDown));  // to OK
  steps.push_back([] {
    EXPECT_EQ(Program->RecordInputMenu->Focus, 3);
    EXPECT_EQ(Program->AppState, StateRecordEntry);
    headless::TapKey(kScanEnter);
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(Program->AppState, StateAskUpload);
    EXPECT_EQ(Program->Records[8].Score, 2000);
    EXPECT_EQ(Program->Records[9].Name, std::string(9, 'a'));
    EXPECT_EQ(Program->Records[9].Score, 1500);
    return true;
  });
  EndGameWith(1500, steps);
}

// Letters typed quickly go down in one pass; the form takes one key a step, the lowest scan code
// first, and none is lost (once, only the lowest of the pass was ever seen: these became "a").
TEST_F(RecordEntryTest, LettersPressedInOnePassAreAllTyped) {
  EndGameWith(12345, {[] {
                        headless::TapKey(kScanC);
                        headless::TapKey(kScanA);
                        headless::TapKey(kScanB);
                        return true;
                      },
                      [] { return Program->RecordInputMenu->Name.size() == 3; },
                      [] {
                        EXPECT_EQ(Program->RecordInputMenu->Name, "acb");  // A 30, C 46, B 48
                        return true;
                      }});
}

TEST_F(RecordEntryTest, CancelDropsTheResultAndReturnsToTheMainMenu) {
  std::vector<uint8_t> before;
  EndGameWith(50000, {[&] {
                        before = ReadAll(RecordsFile());
                        headless::TapKey(kScanA);
                        return true;
                      },
                      Tap(kScanEscape),
                      [&] {
                        EXPECT_EQ(Program->AppState, StateMainMenu);
                        EXPECT_FALSE(FormShown());
                        EXPECT_EQ(Program->Records[0].Score, 10000);
                        EXPECT_EQ(ReadAll(RecordsFile()), before);
                        EXPECT_EQ(Rules->Game->GetScore(), 0);
                        EXPECT_TRUE(Program->MenuBackgroundOn);
                        return true;
                      }});
}

// Game over with a score that enters the table opens the form once the last picture has stood
// for 3 s; the form keeps the name typed earlier in the run.
TEST_F(RecordEntryTest, GameOverWithARecordScoreOpensTheForm) {
  bool ended = false;
  PlayUntil([&](uint64_t) {
    if (!ended) {
      ended = true;
      Program->RecordInputMenu->Name = "Ann";
      Rules->Game->SetScore(9500);
      Rules->Game->GameEnded = true;
      Rules->GameOverSprite->Show();
      return false;
    }
    if (Program->AppState != StateRecordName)
      return false;
    EXPECT_TRUE(FormShown());
    EXPECT_EQ(Program->RecordPosition, 2);
    EXPECT_EQ(Program->RecordInputMenu->Name, "Ann");
    EXPECT_FALSE(Rules->Game->GameEnded);
    return true;
  });
}

// Waits, a few milliseconds a pass, until the upload thread has answered.
Step UntilStateIsNot(AppStateValue state) {
  return [state] {
    if (Program->AppState != state)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return false;
  };
}

bool PrintedInRed(const std::string& text) {
  for (const auto& view : headless::PrintedTexts())
    if (view.text == text)
      return view.colour.r == 1 && view.colour.g == 0 && view.colour.b == 0;
  return false;
}

// The upload questions read Escape before Enter: both in one pass decline, with Yes in focus.
TEST_F(RecordEntryTest, EscapeAndEnterTogetherDeclineTheUpload) {
  AskUploadThen(20000, {[] {
                          EXPECT_EQ(Program->ExitMenu->Focus, 1);
                          headless::TapKey(kScanEnter);
                          headless::TapKey(kScanEscape);
                          return true;
                        },
                        [] {
                          EXPECT_EQ(Program->AppState, StateRecords);
                          EXPECT_TRUE(Program->RecordsMenu->Open);
                          EXPECT_EQ(Program->Records[0].Score, 20000);
                          return true;
                        }});
}

TEST_F(RecordEntryTest, YesSendsTheResultAndTheRecordsPanelOpens) {
  scores_test::TempFolder service;
  auto scores =
      scores_test::ScoresProcess::Start(service.File("scores.sqlite"), {}, service.File("log.txt"));
  ASSERT_TRUE(scores);
  setenv("QUASARBALL_SCORES_URL", ("http://127.0.0.1:" + std::to_string(scores->Port())).c_str(),
         1);
  AskUploadThen(20000, {Tap(kScanEnter),
                        [] {
                          EXPECT_EQ(Program->AppState, StateUploading);
                          EXPECT_TRUE(PrintedInRed("Please wait..."));
                          return true;
                        },
                        UntilStateIsNot(StateUploading),
                        [] {
                          EXPECT_EQ(Program->AppState, StateRecords);
                          EXPECT_TRUE(Program->RecordsMenu->Open);
                          EXPECT_TRUE(Program->MenuBackgroundOn);
                          EXPECT_EQ(Rules->Game->GetScore(), 0);
                          EXPECT_EQ(Program->Records[0].Score, 20000);
                          return true;
                        }});
  unsetenv("QUASARBALL_SCORES_URL");
}

// The line just entered stands out for as long as the panel stays open, and only then.
TEST_F(RecordEntryTest, TheRecordsPanelMarksTheNewLineUntilItCloses) {
  const auto marked = [] {
    std::vector<int> lines;
    const auto texts = headless::PrintedTexts();
    for (size_t i = 0; i < texts.size(); ++i)
      if (!(texts[i].colour.r == 0 && texts[i].colour.g == 0 && texts[i].colour.b == 1))
        lines.push_back(static_cast<int>(i) + 1);
    return lines;
  };
  int passes = 0;
  AskUploadThen(5500, {Tap(kScanEscape),
                       [&] {
                         EXPECT_EQ(Program->AppState, StateRecords);
                         EXPECT_EQ(Program->Records[5].Score, 5500);
                         EXPECT_EQ(marked(), std::vector<int>{6});
                         return ++passes == 60;
                       },
                       [&] {
                         EXPECT_EQ(marked(), std::vector<int>{6});
                         headless::TapKey(kScanEscape);
                         return true;
                       },
                       [] {
                         EXPECT_EQ(Program->AppState, StateMainMenu);
                         Program->MainMenu->Current = 3;
                         headless::TapKey(kScanEnter);
                         return true;
                       },
                       [&] {
                         EXPECT_EQ(Program->AppState, StateRecords);
                         EXPECT_EQ(headless::PrintedTexts().size(), 10u);
                         EXPECT_TRUE(marked().empty());
                         return true;
                       }});
}

// A service that cannot be reached: the retry question, a fresh try on Yes, and No (here
// Escape) to the records panel with the table kept.
TEST_F(RecordEntryTest, AFailedUploadAsksAgainAndNoKeepsTheLocalTable) {
  setenv("QUASARBALL_SCORES_URL", "http://127.0.0.1:9", 1);  // the discard port: refused
  AskUploadThen(20000, {Tap(kScanEnter), UntilStateIsNot(StateUploading),
                        [] {
                          EXPECT_EQ(Program->AppState, StateUploadFailed);
                          return true;
                        },
                        [] {
                          EXPECT_TRUE(PrintedInRed("Can't connect"));
                          EXPECT_TRUE(PrintedInRed("to server! Repeat?"));
                          Program->ExitMenu->Focus = 1;
                          headless::TapKey(kScanEnter);
                          return true;
                        },
                        [] {
                          EXPECT_EQ(Program->AppState, StateUploading);
                          return true;
                        },
                        UntilStateIsNot(StateUploading), Tap(kScanEscape),
                        [] {
                          EXPECT_EQ(Program->AppState, StateRecords);
                          EXPECT_TRUE(Program->RecordsMenu->Open);
                          EXPECT_EQ(Program->Records[0].Score, 20000);
                          return true;
                        }});
  unsetenv("QUASARBALL_SCORES_URL");
}

// A service of the test's own that takes the record and fails the first replay it is sent.
class FlakyReplayService {
 public:
  FlakyReplayService() {
    server_.Get(
        "/cgi/version.pl", [this](const httplib::Request& request, httplib::Response& response) {
          const std::lock_guard lock(mutex_);
          ++(request.has_param("version") ? versions_ : uploads_);
          response.set_content(request.has_param("version") ? "OK|a|b|c|tok|" : "OK", "text/plain");
        });
    server_.Post("/cgi/replay",
                 [this](const httplib::Request& request, httplib::Response& response) {
                   const std::lock_guard lock(mutex_);
                   replay_ = request.body;
                   response.status = ++replays_ == 1 ? 503 : 202;
                 });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FlakyReplayService() {
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Version requests, uploads and replays so far, and the last replay's bytes.
  std::array<int, 3> Counts() const {
    const std::lock_guard lock(mutex_);
    return {versions_, uploads_, replays_};
  }
  std::string Replay() const {
    const std::lock_guard lock(mutex_);
    return replay_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  int versions_ = 0, uploads_ = 0, replays_ = 0;
  std::string replay_;
};

// The game's replay follows its result; when the replay fails, the same question asks again,
// and Yes sends the replay alone. The local table is saved before, and never touched by, any of it.
TEST_F(RecordEntryTest, AFailedReplayAsksAgainAndYesSendsItAlone) {
  FlakyReplayService service;
  setenv("QUASARBALL_SCORES_URL", service.Url().c_str(), 1);
  std::vector<uint8_t> table;
  AskUploadThen(20000, {[&] {
                          table = ReadAll(RecordsFile());
                          headless::TapKey(kScanEnter);
                          return true;
                        },
                        UntilStateIsNot(StateUploading),
                        [&] {
                          EXPECT_EQ(Program->AppState, StateUploadFailed);
                          EXPECT_EQ(service.Counts(), (std::array{1, 1, 1}));
                          EXPECT_TRUE(PrintedInRed("Can't connect"));
                          Program->ExitMenu->Focus = 1;
                          headless::TapKey(kScanEnter);
                          return true;
                        },
                        UntilStateIsNot(StateUploading),
                        [&] {
                          EXPECT_EQ(Program->AppState, StateRecords);
                          EXPECT_EQ(service.Counts(), (std::array{1, 1, 2}));
                          return true;
                        }});
  unsetenv("QUASARBALL_SCORES_URL");
  const std::vector<uint8_t> lastGame = ReadAll(LastReplayPath(folder.Path() / "data"));
  ASSERT_FALSE(lastGame.empty());
  EXPECT_EQ(service.Replay(), std::string(lastGame.begin(), lastGame.end()));
  EXPECT_EQ(ReadAll(RecordsFile()), table);
}

}  // namespace

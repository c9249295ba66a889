/*
 * Builds the game every object test plays in and takes it down afterwards. SetUp resets the
 * headless platform, optionally opens the engine on a window in a temporary folder, restores
 * default settings and a centred cursor, rebuilds a TGame with its resources, places the paddle
 * and its held ball, and only then seeds the generator. TearDown releases the game before the
 * sprites and removes the folder only when one was made. The remaining helpers reach straight into
 * the Rules->Game pools and lists, and SetTicks drives the headless clock.
 */
#include "play_fixture.h"

#include <unistd.h>

#include <fstream>
#include <string>

#include "app/input_mouse.h"
#include "app/program.h"
#include "app/run_phase.h"
#include "app/startup_scene.h"
#include "engine/engine.h"
#include "game/random.h"
#include "headless/headless.h"
#include "persist/settings.h"

void PlayTest::SetUp() {
  headless::Reset();
  headless::SetAutoAdvance(0);
  // The engine is opened before the game's resources are created below.
  if (WithEngine)
    OpenEngine();
  // Replacing the settings wholesale keeps one test's changes from reaching the next.
  Rules->Settings = TSettings{};
  Rules->Settings.Windowed = 1;
  // The system cursor resting at the desktop's centre chooses no direction.
  headless::SetScreenSize(1024, 768);
  headless::SetCursorPosition(512, 384);
  Program->MouseButtonClicked = 0;
  // Tests raise this, for example to 2 or 15, to take longer steps.
  Rules->FrameFactor = 1;

  Rules->LoadingSprite = TMeshSprite::CreateBare(1);
  Rules->GameOverSprite = TMeshSprite::CreateBare(1);
  Rules->Game = std::make_unique<TGame>();
  Rules->Game->CreateResources();
  Rules->Game->PrepareServe();
  // The paddle stands in place at once instead of entering.
  Rules->Game->PaddleEntering = false;
  Paddle().X = 0;
  Paddle().Y = -10;
  Paddle().Place();
  Ball(0).X = 0;
  // The ball rests on the paddle's top: -10 plus the paddle's half height plus the ball's radius.
  Ball(0).Y = -10 + Paddle().HalfHeight + Ball(0).Radius;
  // Seeding after the game is built makes the draws a test sees independent of any draws made
  // while building.
  RandSeed(12345);
}

void PlayTest::TearDown() {
  Rules->Game.reset();
  Rules->GameOverSprite.reset();
  Rules->LoadingSprite.reset();
  // The folder is set only by OpenEngine; the platform is reset before removal because it still
  // names that folder as the program folder.
  if (!folder_.empty()) {
    headless::Reset();
    std::filesystem::remove_all(folder_);
    folder_.clear();
  }
}

namespace {

// The quad every picture is made of: 1.6 x 1.6 units around the origin.
constexpr const char* kQuadModel =
    "xof 0302txt 0032\n"
    "Header { 1; 0; 1; }\n"
    "Mesh quad {\n"
    "  4;\n"
    "  -0.8; 0.8; 0.0;,\n"
    "  0.8; 0.8; 0.0;,\n"
    "  0.8; -0.8; 0.0;,\n"
    "  -0.8; -0.8; 0.0;;\n"
    "  2;\n"
    "  3; 0, 1, 2;,\n"
    "  3; 0, 2, 3;;\n"
    "  MeshNormals { 1; 0.0; 0.0; -1.0;; 2; 3; 0, 0, 0;, 3; 0, 0, 0;; }\n"
    "  MeshTextureCoords { 4; 0.0; 0.0;, 1.0; 0.0;, 1.0; 1.0;, 0.0; 1.0;; }\n"
    "}\n";

LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void PlayTest::OpenEngine() {
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  // Suite, test name and process id keep concurrent runs and tests from sharing a folder.
  folder_ = std::filesystem::temp_directory_path() /
            (std::string("qb_objects_") + test->test_suite_name() + "_" + test->name() + "_" +
             std::to_string(getpid()));
  std::filesystem::create_directories(folder_ / "data");
  std::ofstream(folder_ / "data" / "sprite.x") << kQuadModel;
  headless::SetProgramFolder(folder_);

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = PassOn;
  windowClass.lpszClassName = "Game";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "Game", "Quasarball", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(i3ImpactOpen(window, 0), 0);
  const int32_t settings[6] = {0, 0, 800 * 600 * 32, 0, 0, -1};
  ASSERT_NE(i3ImpactSettings(settings), 0);
}

TBubble& PlayTest::Fly(int slot, long double x, long double y, long double angle,
                       long double speed) {
  // Every slot is cleared first so only the chosen ball is in play.
  for (auto& ball : Rules->Game->Balls)
    ball->InPlay = ball->Moving = false;
  TBubble& ball = Ball(slot);
  ball.InPlay = ball.Moving = true;
  ball.X = x;
  ball.Y = y;
  ball.Angle = angle;
  ball.Speed = speed;
  return ball;
}

TBlock& PlayTest::AddBlock(int32_t kind, int32_t row, int32_t column, bool active) {
  auto block = std::make_unique<TBlock>();
  // Index is the block's position in the list it is about to join.
  block->Index = static_cast<int32_t>(Rules->Game->Blocks.size());
  block->Setup(kind);
  block->Active = active;
  block->Column = column;
  block->Row = row;
  // Row 10, column 10: x = 9 * 1.6 - 15.2 = -0.8 and y = 10.8 - 9 * 1.2 = 0.
  block->X = (column - 1) * 1.6L - 15.2L;
  block->Y = 10.8L - (row - 1) * 1.2L;
  block->Place();
  if (active)
    Rules->Game->LevelGrid[static_cast<size_t>(row)][static_cast<size_t>(column)] = kind;
  Rules->Game->Blocks.push_back(std::move(block));
  return *Rules->Game->Blocks.back();
}

TBonus& PlayTest::BonusOf(int32_t kind, int copy) {
  // Three copies per kind, kinds counted from 1: kind 13, copy 0 is entry 36.
  return *Rules->Game->Bonuses[static_cast<size_t>(3 * (kind - 1) + copy)];
}

TEnemy& PlayTest::EnemyOf(int32_t kind, int copy) {
  return *Rules->Game->Enemies[static_cast<size_t>(3 * (kind - 1) + copy)];
}

void PlayTest::SetTicks(uint32_t ms) {
  // 1060 ms becomes 1.06 s on the headless clock.
  headless::SetClock(ms / 1000.0);
}

long double DeflectionAfterSeed(uint32_t seed) {
  RandSeed(seed);
  // The draws come in the order the bounce makes them: Random(2) = 1 gives sign -1, then
  // Random(10) = 4 gives -5/50 = -0.1.
  const int32_t sign = 1 - 2 * Random(2);
  return sign * (Random(10) + 1) / 50.0L;
}

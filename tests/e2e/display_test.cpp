// The engine on a real X display: the scene program runs under its own Xvfb, in a window and in
// full screen; the test reads the screen back pixel by pixel, types keys and moves the pointer
// with xdotool, and listens to what the program reports. Screenshots stay in the build folder.
#include <SDL_image.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "child_process.h"
#include "x_display.h"

namespace e2e {
namespace {

using std::chrono::seconds;

// Where the 800 x 600 virtual screen lies on the X screen.
struct Placement {
  float left = 0, top = 0, scale = 1;  // X pixels

  int X(float vx) const { return static_cast<int>(std::lround(left + vx * scale)); }
  int Y(float vy) const { return static_cast<int>(std::lround(top + vy * scale)); }
};

// The scene program and the lines it reports.
class Scene {
 public:
  Scene(const std::string& display, const std::string& mode, const std::string& renderer) {
    folder_ = std::filesystem::path(E2E_OUTPUT_DIR) / ("scene-" + mode + "-" + renderer);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    process_ = ChildProcess::Start(
        {E2E_SCENE_PROGRAM, folder_.string(), mode},
        {"DISPLAY=" + display, "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + AudioFile().string(),
         // SDL 2.26 leaves its D-Bus connection allocated at exit, in blocks a sanitizer cannot
         // trace to it; the off-screen tests check our own code for leaks.
         "ASAN_OPTIONS=detect_leaks=0", "SDL_RENDER_DRIVER=" + renderer},
        true);
  }

  bool Started() const { return process_.has_value(); }
  std::filesystem::path AudioFile() const { return folder_ / "audio.raw"; }
  ChildProcess& Process() { return *process_; }

  // Reads lines until one starts with `prefix`; every line read is kept.
  std::optional<std::string> WaitFor(const std::string& prefix,
                                     Milliseconds timeout = kStepTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto line = process_->ReadLine(
          std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now()));
      if (!line) {
        break;
      }
      lines_.push_back(*line);
      if (line->starts_with(prefix)) {
        return line;
      }
    }
    return std::nullopt;
  }

  std::vector<int> KeysSince(size_t first) const {
    std::vector<int> keys;
    for (size_t i = first; i < lines_.size(); ++i) {
      if (lines_[i].starts_with("key ")) {
        keys.push_back(std::stoi(lines_[i].substr(4)));
      }
    }
    return keys;
  }
  size_t LineCount() const { return lines_.size(); }
  std::string Transcript() const {
    std::string all;
    for (const auto& line : lines_) {
      all += line + "\n";
    }
    return all;
  }

 private:
  std::filesystem::path folder_;
  std::optional<ChildProcess> process_;
  std::vector<std::string> lines_;
};

std::vector<std::string> Words(const std::string& line);

// Waits for the scene to report the pointer near (x, y), fractions of the virtual screen.
bool PointerReported(Scene& scene, float x, float y) {
  constexpr float kTolerance = 0.005f;  // under half a pixel of the scaled screen, plus rounding
  while (const auto line = scene.WaitFor("mouse ")) {
    const auto words = Words(*line);
    if (std::abs(std::stof(words[1]) - x) < kTolerance &&
        std::abs(std::stof(words[2]) - y) < kTolerance) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

bool Xdotool(const std::string& display, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "xdotool");
  return RunCommand(arguments, {"DISPLAY=" + display}, kStepTimeout).has_value();
}

std::pair<int, int> PointerOnScreen(const std::string& display) {
  const auto output =
      RunCommand({"xdotool", "getmouselocation", "--shell"}, {"DISPLAY=" + display}, kStepTimeout);
  int x = -1, y = -1;
  if (output) {
    std::istringstream in(*output);
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("X="))
        x = std::stoi(line.substr(2));
      if (line.starts_with("Y="))
        y = std::stoi(line.substr(2));
    }
  }
  return {x, y};
}

void ExpectColour(const Screenshot& shot, int x, int y, Rgb expected, const char* what) {
  constexpr int kTolerance = 4;
  const Rgb actual = shot.At(x, y);
  EXPECT_TRUE(std::abs(actual.r - expected.r) <= kTolerance &&
              std::abs(actual.g - expected.g) <= kTolerance &&
              std::abs(actual.b - expected.b) <= kTolerance)
      << what << " at (" << x << "," << y << "): got " << actual.r << "," << actual.g << ","
      << actual.b << ", want " << expected.r << "," << expected.g << "," << expected.b;
}

// The scene, checked in virtual-screen pixels wherever the screen lies. The particle burst lives a
// second from the start.
void CheckScene(const Screenshot& shot, const Placement& at, bool burst = true) {
  constexpr Rgb kBack{0, 0, 96}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kYellow{255, 255, 0},
      kMagenta{255, 0, 255}, kWhite{255, 255, 255}, kGlass{128, 128, 176};
  const struct {
    float x, y;
    Rgb colour;
    const char* what;
  } kChecks[] = {
      {200, 120, kRed, "red quad (from a file)"},
      {110, 240, kRed, "red quad's lower left"},
      {92, 175, kBack, "left of the red quad"},
      {200, 258, kBack, "below the red quad"},
      {600, 175, kGreen, "green quad (from memory)"},
      {690, 110, kGreen, "green quad's upper right"},
      {708, 175, kBack, "right of the green quad"},
      {600, 420, kYellow, "centre of the turned quad"},
      {600, 360, kYellow, "upper point of the turned quad"},
      {556, 376, kBack, "corner of the turned quad's box"},
      {175, 425, kGlass, "half-transparent white over the background"},
      {92, 425, kBack, "left of the half-transparent quad"},
      {200, 175, kMagenta, "cursor sprite above the red quad"},
      {222, 175, kRed, "red quad beside the cursor"},
      // Particles emitted at engine (0, -30), which is 250 pixels below the centre.
      {400, 550, kWhite, "particle burst"},
      {400, 575, kBack, "below the particle burst"},
      {362, 480, kBack, "above the text"},
      {20, 20, kBack, "background's top left"},
      {780, 580, kBack, "background's bottom right"},
  };
  for (const auto& check : kChecks) {
    if (!burst && std::string_view(check.what).starts_with("particle")) {
      continue;
    }
    ExpectColour(shot, at.X(check.x), at.Y(check.y), check.colour, check.what);
  }
  // "HELLO" in white cells of 25 x 25 pixels from (300, 500): some ink in each cell, and only
  // there.
  for (int cell = 0; cell < 5; ++cell) {
    int ink = 0;
    for (int y = 500; y < 525; ++y) {
      for (int x = 300 + cell * 25; x < 325 + cell * 25; ++x) {
        const Rgb p = shot.At(at.X(static_cast<float>(x)), at.Y(static_cast<float>(y)));
        ink += p.r > 200 && p.g > 200 ? 1 : 0;
      }
    }
    EXPECT_GT(ink, 10) << "text cell " << cell;
  }
}

bool AudioWasHeard(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::any_of(bytes.begin(), bytes.end(), [](char b) { return b != 0; });
}

Placement PlacementFrom(const std::string& rectLine) {
  // "rect LEFT TOP RIGHT BOTTOM caption C display D"
  const auto words = Words(rectLine);
  Placement at;
  if (words.size() >= 9 && std::stoi(words[8]) > 0) {
    at.scale =
        std::min(static_cast<float>(kScreenWidth) / 800, static_cast<float>(kScreenHeight) / 600);
    at.left = (kScreenWidth - 800 * at.scale) / 2;
    at.top = (kScreenHeight - 600 * at.scale) / 2;
  } else if (words.size() >= 7) {
    at.left = static_cast<float>(std::stoi(words[1]));
    at.top = static_cast<float>(std::stoi(words[2]) + std::stoi(words[6]));
  }
  return at;
}

// Mesa's OpenGL drivers are loaded only by the OpenGL renderer: a scene that asked for one
// renderer and fell back to the other would be caught here.
void ExpectRenderer(Scene& scene, const std::string& renderer) {
  EXPECT_EQ(scene.Process().Maps("/dri/"), renderer == "opengl")
      << "the scene does not draw with the " << renderer << " renderer";
}

// Every test runs on both renderers: SDL's software renderer (with our compositing), and OpenGL
// (here Mesa's software rasteriser, on a player's machine the GPU).
class DisplayTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server_.Display().empty()) << "Xvfb or openbox did not start";
  }
  std::filesystem::path Shot(const std::string& name) const {
    return std::filesystem::path(E2E_OUTPUT_DIR) / (name + "-" + GetParam() + ".png");
  }
  XServer server_{E2E_OUTPUT_DIR};
};

TEST_P(DisplayTest, WindowShowsTheSceneTakesKeysAndThePointerAndReopens) {
  const std::string& display = server_.Display();
  Scene scene(display, "window", GetParam());
  ASSERT_TRUE(scene.Started());
  const auto rect = scene.WaitFor("rect", kStartTimeout);
  ASSERT_TRUE(rect) << scene.Transcript();
  ASSERT_TRUE(scene.WaitFor("ready 1")) << scene.Transcript();
  ExpectRenderer(scene, GetParam());
  const Placement at = PlacementFrom(*rect);
  // The window is centred on the screen (give or take the window manager's border), its client
  // area 800 x 600 under the caption.
  const auto words = Words(*rect);
  EXPECT_NEAR(std::stoi(words[1]), 240, 4);
  EXPECT_EQ(std::stoi(words[3]) - std::stoi(words[1]), 800);
  EXPECT_EQ(std::stoi(words[4]) - std::stoi(words[2]), 623);

  Screenshot shot;
  ASSERT_TRUE(shot.Take(display, Shot("window")));
  CheckScene(shot, at);
  ExpectColour(shot, at.X(-20), at.Y(300), {0, 0, 0}, "outside the window");

  // Keys, with the pointer over the window so that it has the keyboard.
  ASSERT_TRUE(
      Xdotool(display, {"mousemove", std::to_string(at.X(200)), std::to_string(at.Y(150))}));
  ASSERT_TRUE(PointerReported(scene, 0.25f, 0.25f)) << scene.Transcript();
  const size_t before = scene.LineCount();
  ASSERT_TRUE(Xdotool(display,
                      {"key",       "--delay", "40",        "Escape", "Return", "space", "p",
                       "Pause",     "Home",    "Up",        "Down",   "Left",   "Right", "KP_Enter",
                       "Control_R", "Alt_R",   "BackSpace", "F12",    "q",      "a"}));
  ASSERT_TRUE(scene.WaitFor("key 30")) << scene.Transcript();
  // xdotool holds the left Ctrl and Alt down with their right-hand twins; those presses are its
  // own and are left out.
  std::vector<int> keys = scene.KeysSince(before);
  std::erase_if(keys, [](int key) { return key == 29 || key == 56; });
  EXPECT_EQ(keys, (std::vector<int>{1, 28, 57, 25, 197, 199, 200, 208, 203, 205, 156, 157, 184, 14,
                                    88, 16, 30}));

  ASSERT_TRUE(Xdotool(display, {"click", "1"}));
  EXPECT_TRUE(scene.WaitFor("click 0")) << scene.Transcript();

  // The pointer moved by the engine (through the window) and by the platform layer (desktop).
  ASSERT_TRUE(Xdotool(display, {"key", "F1"}));
  ASSERT_TRUE(scene.WaitFor("warped"));
  EXPECT_EQ(PointerOnScreen(display), std::make_pair(at.X(200), at.Y(450)));
  ASSERT_TRUE(Xdotool(display, {"key", "F2"}));
  const auto cursor = scene.WaitFor("cursor");
  ASSERT_TRUE(cursor);
  EXPECT_EQ(*cursor, "cursor 123 45");
  EXPECT_EQ(PointerOnScreen(display), std::make_pair(123, 45));

  // Sound: the music streams from the start, a short sound plays on request.
  ASSERT_TRUE(
      Xdotool(display, {"mousemove", std::to_string(at.X(400)), std::to_string(at.Y(300))}));
  ASSERT_TRUE(Xdotool(display, {"key", "F6"}));
  EXPECT_TRUE(scene.WaitFor("tone 1"));
  EXPECT_TRUE(AudioWasHeard(scene.AudioFile()));

  // Close and reopen the engine on a new window: the same scene again.
  ASSERT_TRUE(Xdotool(display, {"key", "F5"}));
  ASSERT_TRUE(scene.WaitFor("reopening")) << scene.Transcript();
  ASSERT_TRUE(scene.WaitFor("ready 2")) << scene.Transcript();
  ASSERT_TRUE(shot.Take(display, Shot("window-reopened")));
  CheckScene(shot, at);

  // A request to end (the window manager's close, here a terminate signal) reaches the window
  // procedure as WM_CLOSE and the program ends normally.
  scene.Process().Signal(SIGTERM);
  EXPECT_TRUE(scene.WaitFor("close")) << scene.Transcript();
  EXPECT_TRUE(scene.WaitFor("done")) << scene.Transcript();
  EXPECT_EQ(scene.Process().Wait(kStepTimeout), 0);
}

// Xlib ends a program whose X server went away; what the program does on its way out must not
// wait on the broken connection.
TEST_P(DisplayTest, TheSceneEndsAtOnceWhenItsDisplayGoesAway) {
  Scene scene(server_.Display(), "window", GetParam());
  ASSERT_TRUE(scene.Started());
  ASSERT_TRUE(scene.WaitFor("ready 1", kStartTimeout)) << scene.Transcript();
  server_.Stop();
  const std::optional<int> status = scene.Process().Wait(kStepTimeout);
  ASSERT_TRUE(status) << "still running after the display went away";
  EXPECT_NE(*status, 0);
}

TEST_P(DisplayTest, FullScreenLetterboxesTheSceneAndSwallowsAltTab) {
  const std::string& display = server_.Display();
  Scene scene(display, "fullscreen", GetParam());
  ASSERT_TRUE(scene.Started());
  const auto rect = scene.WaitFor("rect", kStartTimeout);
  ASSERT_TRUE(rect) << scene.Transcript();
  ASSERT_TRUE(scene.WaitFor("ready 1")) << scene.Transcript();
  ExpectRenderer(scene, GetParam());
  EXPECT_EQ(Words(*rect)[8], "1");
  const Placement at = PlacementFrom(*rect);

  Screenshot shot;
  ASSERT_TRUE(shot.Take(display, Shot("fullscreen")));
  CheckScene(shot, at);
  for (const int y : {5, 360, 715}) {
    ExpectColour(shot, 10, y, {0, 0, 0}, "left bar");
    ExpectColour(shot, static_cast<int>(at.left) - 3, y, {0, 0, 0}, "left bar's inner edge");
    ExpectColour(shot, kScreenWidth - 10, y, {0, 0, 0}, "right bar");
    ExpectColour(shot, kScreenWidth - static_cast<int>(at.left) + 2, y, {0, 0, 0},
                 "right bar's inner edge");
  }

  // The pointer as a fraction of the virtual screen, through the letterbox.
  ASSERT_TRUE(
      Xdotool(display, {"mousemove", std::to_string(at.X(400)), std::to_string(at.Y(150))}));
  ASSERT_TRUE(PointerReported(scene, 0.5f, 0.25f)) << scene.Transcript();
  ASSERT_TRUE(Xdotool(display, {"key", "F1"}));
  ASSERT_TRUE(scene.WaitFor("warped"));
  EXPECT_EQ(PointerOnScreen(display), std::make_pair(at.X(200), at.Y(450)));

  const size_t before = scene.LineCount();
  ASSERT_TRUE(Xdotool(display, {"key", "alt+Tab", "Escape"}));
  ASSERT_TRUE(scene.WaitFor("key 1")) << scene.Transcript();
  const std::string transcript = scene.Transcript();
  EXPECT_NE(transcript.find("hotkey 100", 0), std::string::npos) << transcript;
  const std::vector<int> keys = scene.KeysSince(before);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), 15), 0) << "Tab reached the game";

  scene.Process().Signal(SIGTERM);
  EXPECT_TRUE(scene.WaitFor("done")) << scene.Transcript();
  EXPECT_EQ(scene.Process().Wait(kStepTimeout), 0);
}

// Where the window's drawing area is on the X screen (where the pointer lands when put on its
// top-left pixel), and its size.
std::optional<SDL_Rect> WindowArea(const std::string& display, const std::string& window) {
  if (!Xdotool(display, {"mousemove", "--sync", "--window", window, "0", "0"})) {
    return std::nullopt;
  }
  const auto [x, y] = PointerOnScreen(display);
  const auto geometry = RunCommand({"xdotool", "getwindowgeometry", "--shell", window},
                                   {"DISPLAY=" + display}, kStepTimeout);
  if (!geometry) {
    return std::nullopt;
  }
  SDL_Rect area{x, y, 0, 0};
  std::istringstream lines(*geometry);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    const int value = equals == std::string::npos ? 0 : std::atoi(line.c_str() + equals + 1);
    if (line.starts_with("WIDTH="))
      area.w = value;
    else if (line.starts_with("HEIGHT="))
      area.h = value;
  }
  return area;
}

// The player drags the window to another size: the screen is scaled to fit it, its shape kept,
// barred on the two sides it does not reach, and the pointer maps through the scaling both ways.
TEST_P(DisplayTest, AResizedWindowScalesTheSceneBarsItAndMapsThePointer) {
  const std::string& display = server_.Display();
  Scene scene(display, "window", GetParam());
  ASSERT_TRUE(scene.Started());
  ASSERT_TRUE(scene.WaitFor("ready 1", kStartTimeout)) << scene.Transcript();
  const std::string window = RunCommand({"xdotool", "search", "--name", "^Quasarball$"},
                                        {"DISPLAY=" + display}, kStepTimeout)
                                 .value_or("");
  ASSERT_FALSE(window.empty());
  const std::string id = window.substr(0, window.find('\n'));

  const struct {
    int width, height;
    const char* name;
  } kSizes[] = {{1100, 660, "wide"}, {640, 600, "tall"}};
  for (const auto& size : kSizes) {
    SCOPED_TRACE(size.name);
    ASSERT_TRUE(Xdotool(display, {"windowsize", "--sync", id, std::to_string(size.width),
                                  std::to_string(size.height)}));
    std::this_thread::sleep_for(Milliseconds(700));
    const auto area = WindowArea(display, id);
    ASSERT_TRUE(area);
    ASSERT_EQ(area->w, size.width);
    ASSERT_EQ(area->h, size.height);
    Placement at;
    at.scale = std::min(size.width / 800.0f, size.height / 600.0f);
    at.left = static_cast<float>(area->x) + (size.width - std::floor(800 * at.scale)) / 2;
    at.top = static_cast<float>(area->y) + (size.height - std::floor(600 * at.scale)) / 2;

    Screenshot shot;
    ASSERT_TRUE(shot.Take(display, Shot(std::string("resized-") + size.name)));
    CheckScene(shot, at, false);
    // The bars: black, on the window's two sides the screen does not reach.
    const bool wide = size.width * 600 > size.height * 800;
    for (const float along : {0.1f, 0.5f, 0.9f}) {
      if (wide) {
        const int y = area->y + static_cast<int>(along * size.height);
        ExpectColour(shot, area->x + 3, y, {0, 0, 0}, "left bar");
        ExpectColour(shot, area->x + size.width - 4, y, {0, 0, 0}, "right bar");
      } else {
        const int x = area->x + static_cast<int>(along * size.width);
        ExpectColour(shot, x, area->y + 3, {0, 0, 0}, "top bar");
        ExpectColour(shot, x, area->y + size.height - 4, {0, 0, 0}, "bottom bar");
      }
    }

    ASSERT_TRUE(
        Xdotool(display, {"mousemove", std::to_string(at.X(200)), std::to_string(at.Y(150))}));
    EXPECT_TRUE(PointerReported(scene, 0.25f, 0.25f)) << scene.Transcript();
    ASSERT_TRUE(Xdotool(display, {"key", "F1"}));
    ASSERT_TRUE(scene.WaitFor("warped"));
    const auto [x, y] = PointerOnScreen(display);
    EXPECT_NEAR(x, at.X(200), 1);
    EXPECT_NEAR(y, at.Y(450), 1);
  }
  scene.Process().Signal(SIGTERM);
  EXPECT_TRUE(scene.WaitFor("done")) << scene.Transcript();
}

// The two renderers draw the same scene alike. What may differ: the edges of the turned quad and
// of the glyphs, where the triangle rasterisers and the text's two ways of drawing round
// differently by a pixel, and the blends' rounding, a level or two. Everything else is the same
// pixel for pixel within a few levels.
TEST(RendererComparison, BothRenderersDrawTheSameScene) {
  XServer server(E2E_OUTPUT_DIR);
  ASSERT_FALSE(server.Display().empty()) << "Xvfb or openbox did not start";
  Screenshot shots[2];
  Placement at;
  const std::string renderers[2] = {"software", "opengl"};
  for (int i = 0; i < 2; ++i) {
    Scene scene(server.Display(), "window", renderers[i]);
    ASSERT_TRUE(scene.Started());
    const auto rect = scene.WaitFor("rect", kStartTimeout);
    ASSERT_TRUE(rect) << scene.Transcript();
    ASSERT_TRUE(scene.WaitFor("ready 1")) << scene.Transcript();
    ExpectRenderer(scene, renderers[i]);
    at = PlacementFrom(*rect);
    // The particle burst lives a second; both pictures are taken once it has gone.
    std::this_thread::sleep_for(seconds(2));
    ASSERT_TRUE(shots[i].Take(server.Display(), std::filesystem::path(E2E_OUTPUT_DIR) /
                                                    ("compare-" + renderers[i] + ".png")));
    scene.Process().Signal(SIGTERM);
    ASSERT_TRUE(scene.WaitFor("done")) << scene.Transcript();
    ASSERT_EQ(scene.Process().Wait(kStepTimeout), 0);
  }
  constexpr int kLevels = 6;        // per colour component
  constexpr double kShare = 0.005;  // of the screen's pixels, at most, may differ by more
  int differing = 0;
  double sum = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const Rgb a = shots[0].At(at.X(static_cast<float>(x)), at.Y(static_cast<float>(y)));
      const Rgb b = shots[1].At(at.X(static_cast<float>(x)), at.Y(static_cast<float>(y)));
      const int most = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      differing += most > kLevels;
      sum += most;
    }
  }
  EXPECT_LE(differing, kShare * 800 * 600)
      << differing << " pixels differ by more than " << kLevels << " levels";
  EXPECT_LT(sum / (800 * 600), 0.5) << "mean difference";
}

INSTANTIATE_TEST_SUITE_P(Renderers, DisplayTest, testing::Values("software", "opengl"));

}  // namespace
}  // namespace e2e

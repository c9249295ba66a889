// The real game under a Wayland compositor, with SDL's Wayland driver: sway's headless backend,
// run as an unprivileged user as a desktop session is (as root, the test runs it and the game as
// "nobody"), with its own runtime folder. Pictures come from grim, keys from a virtual keyboard
// (wtype); the window is closed through the compositor.
//
// What these runs do not show: a real GPU (the window's pixels go through Mesa's software
// rasteriser), a real display (an output of twice the density is shown, not a panel), and the
// pointer. The headless
// compositor has no pointer device; wlroots' example virtual pointer makes one for each move and
// drops it at once, and the paddle did not follow such moves. The fallback to relative motion
// where the compositor refuses to move the pointer is proved by the pointer's own tests instead.
#include <SDL_image.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "child_process.h"
#include "shipped_files.h"
#include "x_display.h"

namespace e2e {
namespace {

using std::chrono::seconds;

// A folder of the unprivileged user's, removed at the end.
class UserFolder {
 public:
  UserFolder() {
    char name[] = "/tmp/qb-wayland-XXXXXX";
    if (!mkdtemp(name)) {
      return;
    }
    path_ = name;
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (!nobody) {
        return;
      }
      user_ = {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
               "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"};
      uid_ = nobody->pw_uid;
      gid_ = nobody->pw_gid;
    }
  }
  ~UserFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  UserFolder(const UserFolder&) = delete;
  UserFolder& operator=(const UserFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The user's own, as a runtime folder has to be.
  void Own(const std::filesystem::path& path) const {
    if (uid_ >= 0) {
      ASSERT_EQ(lchown(path.c_str(), static_cast<uid_t>(uid_), static_cast<gid_t>(gid_)), 0);
    }
  }
  void OwnAll() const {
    Own(path_);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
      Own(entry.path());
    }
  }
  // A command line run as the user, with no more than `environment`.
  std::vector<std::string> AsUser(const std::vector<std::string>& environment,
                                  const std::vector<std::string>& argv) const {
    std::vector<std::string> all = user_;
    all.insert(all.end(), {"env", "-i", "PATH=/usr/bin:/bin:/usr/sbin:/sbin"});
    all.insert(all.end(), environment.begin(), environment.end());
    all.insert(all.end(), argv.begin(), argv.end());
    return all;
  }

 private:
  std::filesystem::path path_;
  std::vector<std::string> user_;
  long uid_ = -1, gid_ = -1;
};

class WaylandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.Path().empty());
    const auto runtime = folder.Path() / "run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const auto ready = folder.Path() / "ready";
    std::ofstream(folder.Path() / "sway.conf")
        << "xwayland disable\n"
        << "output HEADLESS-1 resolution 1280x720 scale " << OutputScale() << "\n"
        << "exec touch " << ready.string() << "\n";
    // The game as a player has it: the program with its data and sound beside it.
    PlaceShippedFiles(QB_BUILD_ROOT, folder.Path() / "game", ShippedFiles::Copied);
    std::filesystem::copy_file(QB_GAME_PROGRAM, folder.Path() / "game/quasarball");
    folder.OwnAll();

    compositor = ChildProcess::Start(
        folder.AsUser({"XDG_RUNTIME_DIR=" + runtime.string(), "WLR_BACKENDS=headless",
                       "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"},
                      {"sway", "-c", (folder.Path() / "sway.conf").string()}));
    ASSERT_TRUE(compositor);
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < deadline) {
      ASSERT_FALSE(compositor->Wait(Milliseconds(50))) << "sway ended";
    }
    ASSERT_TRUE(std::filesystem::exists(ready)) << "sway did not start";
    for (const auto& entry : std::filesystem::directory_iterator(runtime)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("wayland-") && !name.ends_with(".lock")) {
        session.push_back("WAYLAND_DISPLAY=" + name);
      } else if (name.starts_with("sway-ipc.")) {
        session.push_back("SWAYSOCK=" + entry.path().string());
      }
    }
    session.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    ASSERT_EQ(session.size(), 3u) << "no Wayland or sway socket";
  }

  void TearDown() override {
    if (game)
      game->Stop();
    if (compositor)
      compositor->Stop();
  }

  // Physical pixels per pixel a client sees.
  virtual int OutputScale() const { return 1; }

  void StartGame(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> environment = session;
    environment.insert(environment.end(),
                       {"HOME=" + (folder.Path() / "game").string(), "SDL_VIDEODRIVER=wayland",
                        "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    environment.insert(environment.end(), extra.begin(), extra.end());
    game = ChildProcess::Start(
        folder.AsUser(environment, {(folder.Path() / "game/quasarball").string()}));
  }

  // Waits until the start-up light has faded in on the menu: the output is lit, and far from
  // `empty`, the output before the game.
  bool MenuShown(const Screenshot& empty, const std::string& name, Screenshot& menu) {
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (game && std::chrono::steady_clock::now() < deadline) {
      if (game->Wait(Milliseconds(250)) || !Shot(name, menu)) {
        return false;
      }
      if (Brightness(menu) > 120 && Change(empty, menu) > 25) {
        return true;
      }
    }
    return false;
  }

  bool Client(const std::vector<std::string>& argv) {
    return RunCommand(folder.AsUser(session, argv), {}, kStepTimeout).has_value();
  }

  // The compositor's whole output.
  bool Shot(const std::string& name, Screenshot& shot) {
    const auto file = folder.Path() / (name + ".png");
    if (!Client({"grim", file.string()}) || !shot.Load(file)) {
      return false;
    }
    std::error_code error;
    std::filesystem::copy_file(file, std::filesystem::path(E2E_OUTPUT_DIR) / (name + ".png"),
                               std::filesystem::copy_options::overwrite_existing, error);
    return true;
  }

  static double Brightness(const Screenshot& shot) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < shot.Height(); y += 8) {
      for (int x = 0; x < shot.Width(); x += 8) {
        const Rgb c = shot.At(x, y);
        sum += c.r + c.g + c.b;
        ++count;
      }
    }
    return count ? sum / count : 0;
  }

  static double Change(const Screenshot& a, const Screenshot& b) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < std::min(a.Height(), b.Height()); y += 4) {
      for (int x = 0; x < std::min(a.Width(), b.Width()); x += 4) {
        const Rgb p = a.At(x, y), q = b.At(x, y);
        sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        count += 3;
      }
    }
    return count ? sum / count : 0;
  }

  UserFolder folder;
  std::optional<ChildProcess> compositor;
  std::vector<std::string> session;
  std::optional<ChildProcess> game;
};

// The game opens its window there, shows the menu, starts a level from the keyboard, and ends
// with status 0 when the compositor closes its window.
TEST_F(WaylandTest, TheGameShowsItsMenuStartsALevelAndClosesCleanly) {
  Screenshot empty;
  ASSERT_TRUE(Shot("wayland-empty", empty));
  StartGame();
  ASSERT_TRUE(game);
  Screenshot menu;
  ASSERT_TRUE(MenuShown(empty, "wayland-menu", menu)) << "the menu never showed";
  EXPECT_TRUE(game->Maps("libwayland-client")) << "not SDL's Wayland driver";
  std::this_thread::sleep_for(seconds(6));  // the buttons fade in and take keys
  ASSERT_TRUE(Shot("wayland-menu", menu));

  // The virtual keyboard is a new device: wtype waits a second before its key, so that the
  // game has bound the keyboard by then. Enter on START GAME, again until the menu is gone.
  bool playing = false;
  for (int press = 0; press < 5 && !playing; ++press) {
    ASSERT_TRUE(Client({"wtype", "-s", "1000", "-k", "Return"}));
    std::this_thread::sleep_for(seconds(6));  // the menu fades out, the level comes in
    Screenshot level;
    ASSERT_TRUE(Shot("wayland-level", level));
    playing = Change(menu, level) > 25;
  }
  EXPECT_TRUE(playing) << "Enter did not start a level";

  ASSERT_TRUE(Client({"swaymsg", "kill"}));
  EXPECT_EQ(game->Wait(kStartTimeout), 0);
}

// An output of twice the density: the OpenGL renderer draws at the output's own pixels, not at
// the window's size for the compositor to double. A doubled picture has every pixel twice over
// side by side; one drawn at the density has far fewer such pairs. (The software renderer's
// window has the window's size in SDL 2.26, and is doubled.)
class WaylandTwiceTheDensityTest : public WaylandTest {
 protected:
  int OutputScale() const override { return 2; }
};

TEST_F(WaylandTwiceTheDensityTest, TheOpenGLRendererDrawsAtTheOutputsPixels) {
  Screenshot empty;
  ASSERT_TRUE(Shot("wayland-empty-twice-the-density", empty));
  StartGame({"SDL_RENDER_DRIVER=opengl"});
  ASSERT_TRUE(game);
  Screenshot menu;
  ASSERT_TRUE(MenuShown(empty, "wayland-menu-twice-the-density", menu)) << "the menu never showed";
  EXPECT_TRUE(game->Maps("/dri/")) << "not the OpenGL renderer";
  // The first frames may come before the window has heard of the output's scale.
  std::this_thread::sleep_for(seconds(6));
  ASSERT_TRUE(Shot("wayland-menu-twice-the-density", menu));
  // The screen is fitted into the window (tiled over the whole output, wider than the screen's
  // shape), with a bar on its left.
  double bar = 0;
  for (int y = 100; y < 600; y += 10) {
    for (int x = 10; x < 150; x += 10) {
      const Rgb c = menu.At(x, y);
      bar += c.r + c.g + c.b;
    }
  }
  EXPECT_LT(bar / (50 * 14), 10) << "no bar left of the screen";
  int pairs = 0, doubled = 0;
  for (int y = menu.Height() / 4; y < menu.Height() * 3 / 4; ++y) {
    for (int x = menu.Width() / 4; x < menu.Width() * 3 / 4; x += 2) {
      const Rgb a = menu.At(x, y), b = menu.At(x + 1, y);
      doubled += a.r == b.r && a.g == b.g && a.b == b.b;
      ++pairs;
    }
  }
  EXPECT_LT(doubled, pairs * 7 / 10) << doubled << " of " << pairs << " pixel pairs doubled";
}

// Without any display the game does not end silently: it says why on standard error.
TEST(OpenFailure, WithoutADisplayTheGameSaysWhyItCannotOpen) {
  const auto output = RunCommand(
      {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "sh", "-c", "\"$0\" 2>&1", QB_GAME_PROGRAM},
      {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}, kStartTimeout);
  ASSERT_TRUE(output);
  EXPECT_NE(output->find("Quasarball: no display to open a window on"), std::string::npos)
      << *output;
}

}  // namespace
}  // namespace e2e

#include "sdl/sdl_session.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstring>

#include "sdl/x11_errors.h"

namespace engine::sdl {
namespace {

constexpr int kMixFrequency = 44100;
constexpr int kMixChannels = 2;
// Frames per mixing buffer: about 23 ms at 44.1 kHz, short enough that a hit sounds with its hit.
constexpr int kMixChunkFrames = 1024;

class Session {
 public:
  Session() {
    // The window procedure hears of a closed window as WM_CLOSE; SDL_QUIT is kept for the
    // signals (Ctrl+C, a terminating session) that SDL turns into it.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Losing the focus in full screen is the game's to handle (it closes and reopens the
    // engine), so SDL must not minimise the window behind its back.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // In full screen the program's hot keys swallow Alt+Tab; SDL must not act on it first.
    SDL_SetHint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0");
    fonts_ = TTF_Init() == 0;
    video_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!video_) {
      videoFailure_ = SDL_GetError();
      return;
    }
    // With no desktop to reach, SDL falls back to drawing off screen, where the game would run
    // on unseen; only someone who asks for that by name gets it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && std::strcmp(driver, "offscreen") == 0 &&
        !(asked && std::strcmp(asked, driver) == 0)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      video_ = false;
      videoFailure_ = "neither an X11 nor a Wayland desktop could be reached";
      return;
    }
    // On X11 a software-drawn window goes to the display as it is (shared memory), not through a
    // second, GPU-emulating renderer. Wayland gives a window no pixels of its own: there SDL
    // must show them through a renderer, or the window has nothing to draw on at all. SDL reads
    // this when it first makes a window's surface, so it can wait until the driver is known.
    if (driver && std::strcmp(driver, "x11") == 0) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    HandleX11Errors();
  }

  ~Session() {
    if (audio_) {
      Mix_CloseAudio();
    }
    if (fonts_) {
      TTF_Quit();
    }
    SDL_Quit();
  }

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Video() const { return video_; }
  const std::string& VideoFailure() const { return videoFailure_; }
  bool Fonts() const { return fonts_; }

  bool Audio() {
    if (!audioTried_) {
      audioTried_ = true;
      audio_ = Mix_OpenAudio(kMixFrequency, MIX_DEFAULT_FORMAT, kMixChannels, kMixChunkFrames) == 0;
    }
    return audio_;
  }

 private:
  bool video_ = false;
  std::string videoFailure_;
  bool fonts_ = false;
  bool audio_ = false;
  bool audioTried_ = false;
};

Session& TheSession() {
  static Session session;
  return session;
}

}  // namespace

bool VideoReady() {
  return TheSession().Video();
}

const std::string& VideoFailure() {
  return TheSession().VideoFailure();
}

bool FontsReady() {
  return TheSession().Fonts();
}

bool AudioReady() {
  return TheSession().Audio();
}

}  // namespace engine::sdl

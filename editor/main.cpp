// quasarball-editor [SET]: the level editor. Dear ImGui over SDL2's renderer, drawn at the
// display's rate (or 60 frames a second where the display sets none).
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "editor_app.h"
#include "engine/paths.h"

namespace {

constexpr Uint64 kFrameMs = 16;
// Frames drawn after the last event before a still editor waits for the next one: Dear ImGui
// settles hover and focus within a frame or two.
constexpr int kSettleFrames = 3;
constexpr int kStillWaitMs = 500;

std::filesystem::path OwnFolder() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

// A folder of this editor's own for the sets it hands to the game and the bot.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quasarball-editor-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    }
  }
  ~ScratchFolder() {
    std::error_code error;
    if (!path_.empty()) {
      std::filesystem::remove_all(path_, error);
    }
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct SdlSession {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~SdlSession() {
    if (renderer != nullptr) {
      SDL_DestroyRenderer(renderer);
    }
    if (window != nullptr) {
      SDL_DestroyWindow(window);
    }
    SDL_Quit();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fputs("usage: quasarball-editor [SET]\n", stderr);
    return 64;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "quasarball-editor: no display: %s\n", SDL_GetError());
    return 1;
  }
  SdlSession sdl;
  sdl.window =
      SDL_CreateWindow("Quasarball level editor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       1340, 800, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (sdl.window != nullptr) {
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_PRESENTVSYNC);
  }
  if (sdl.renderer == nullptr) {
    std::fprintf(stderr, "quasarball-editor: no window: %s\n", SDL_GetError());
    return 1;
  }

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForSDLRenderer(sdl.window);
  ImGui_ImplSDLRenderer_Init(sdl.renderer);

  const ScratchFolder scratch;
  const std::filesystem::path own = OwnFolder();
  {
    qbeditor::EditorApp app(
        sdl.renderer,
        {ProgramPath("data"), own / "quasarball", own / "quasarball-autoplay",
         ProgramPath("levels"), SavedFilePath("data\\settings.dat").parent_path() / "levels",
         scratch.Path()});
    if (argc == 2) {
      app.Open(argv[1]);
    }
    int quiet_frames = 0;
    while (!app.Done()) {
      // Nothing to draw until something happens: the editor then costs no CPU.
      if (quiet_frames > kSettleFrames && !app.Animating()) {
        SDL_WaitEventTimeout(nullptr, kStillWaitMs);
      }
      const Uint64 started = SDL_GetTicks64();
      ++quiet_frames;
      for (SDL_Event event; SDL_PollEvent(&event);) {
        quiet_frames = 0;
        ImGui_ImplSDL2_ProcessEvent(&event);
        if (event.type == SDL_QUIT) {
          app.AskToQuit();
        }
        if (event.type == SDL_KEYDOWN) {
          app.QueueKey(event.key.keysym.scancode, (event.key.keysym.mod & KMOD_CTRL) != 0,
                       (event.key.keysym.mod & KMOD_SHIFT) != 0);
        }
      }
      ImGui_ImplSDLRenderer_NewFrame();
      ImGui_ImplSDL2_NewFrame();
      // The backend reads the pointer from SDL's global state, which X11 refreshes only on
      // XInput2's raw motion: a pointer moved by another client (xdotool, a remote desktop)
      // sends none. The window's own motion events always arrive.
      if (SDL_GetMouseFocus() == sdl.window) {
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        ImGui::GetIO().MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
      }
      ImGui::NewFrame();
      app.Frame();
      ImGui::Render();
      SDL_SetRenderDrawColor(sdl.renderer, 20, 20, 28, 255);
      SDL_RenderClear(sdl.renderer);
      ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
      SDL_RenderPresent(sdl.renderer);
      // Without a display's pacing the loop would spin: it keeps to about 60 frames a second.
      const Uint64 spent = SDL_GetTicks64() - started;
      if (spent < kFrameMs) {
        SDL_Delay(static_cast<Uint32>(kFrameMs - spent));
      }
    }
  }
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  return 0;
}

#include "sdl/sdl_backend.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "core/clock.h"
#include "core/window_size.h"
#include "engine/engine.h"
#include "sdl/event_pump.h"
#include "sdl/frame_compare.h"
#include "sdl/open_failure.h"
#include "sdl/platform_window.h"
#include "sdl/sdl_session.h"
#include "sdl/system_pointer.h"
#include "sdl/x11_errors.h"

namespace engine::sdl {
namespace {

constexpr int kIdleMilliseconds = 1000 / 60;
// Allocations from this size up get a mapping of their own (see Open).
constexpr int kOwnMappingBytes = 128 << 10;
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// Whether an OpenGL renderer runs on a CPU rasteriser (Mesa's llvmpipe and kin, as on a machine
// without a GPU or under Xvfb): for our flat 2D quads SDL's own software renderer costs a
// fraction of that.
bool RasterisesOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) {
    return false;
  }
  const std::string_view device(reinterpret_cast<const char*>(name));
  for (const std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (device.find(software) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

bool HasGpuDevice() {
#ifdef __linux__
  std::error_code error;
  return std::filesystem::exists("/dev/dri", error);
#else
  return true;
#endif
}

// The GPU's renderer with vertical sync, where there is a GPU; a renderer chosen by name through
// SDL's own setting is taken as it is. Nothing for the software path.
RendererPtr CreateGpuRenderer(SDL_Window* window) {
  const bool named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  // Without a GPU device (a virtual display, a machine without graphics) OpenGL could only be
  // emulated, and setting that up costs more start-up time and memory than the whole game.
  if (!named && !HasGpuDevice()) {
    return nullptr;
  }
  RendererPtr renderer(
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  SDL_RendererInfo info{};
  if (renderer && (SDL_GetRendererInfo(renderer.get(), &info) != 0 ||
                   (info.flags & SDL_RENDERER_SOFTWARE) != 0 ||
                   (!named && RasterisesOnTheCpu(renderer.get())))) {
    renderer.reset();
  }
  return renderer;
}

}  // namespace

// Touching the session first makes it outlive the backend at program exit.
SdlBackend::SdlBackend() {
  VideoReady();
}

bool SdlBackend::Open(HWND window) {
  PlatformWindow* live = LiveWindow(window);
  if (!live || renderer_) {
    return false;
  }
  SDL_Window* sdl = live->sdl.get();
#ifdef __GLIBC__
  // Pictures are held in buffers of a few hundred kilobytes to megabytes that come and go with
  // the screens. A fixed threshold keeps every such buffer in a mapping of its own, handed back
  // to the system when freed; glibc's own threshold rises after the first free and would then
  // keep them in the heap, where the process's size only grows.
  mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
#endif
  renderer_ = CreateGpuRenderer(sdl);
  bool vsync = false;
  if (renderer_) {
    // The renderer scales and bars the screen in the window, and maps mouse events through that.
    SDL_RenderSetLogicalSize(renderer_.get(), kScreenWidth, kScreenHeight);
    SDL_RendererInfo info{};
    vsync = SDL_GetRendererInfo(renderer_.get(), &info) == 0 &&
            (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  } else {
    screen_ = std::make_unique<SoftwareScreen>();
    if (screen_->Surface()) {
      renderer_.reset(SDL_CreateSoftwareRenderer(screen_->Surface()));
    }
    if (!renderer_ || !SDL_GetWindowSurface(sdl)) {
      ReportOpenFailure(live->title, std::string("cannot draw in the window: ") + SDL_GetError());
      renderer_.reset();
      screen_.reset();
      return false;
    }
  }
  SDL_DisplayMode mode{};
  const bool knowsRate = SDL_GetWindowDisplayMode(sdl, &mode) == 0 && mode.refresh_rate > 0;
  pacer_.Reset(vsync, knowsRate ? 1.0 / mode.refresh_rate : 0);
  frames_ = std::make_unique<FrameRenderer>(renderer_.get());
  window_ = window;
  sdlWindow_ = sdl;
  presentedValid_ = false;
  return true;
}

// The window is shown here rather than in Open, so that a game that starts in full screen never
// flashes a window first.
bool SdlBackend::ApplyDisplay(const DisplaySettings& settings) {
  if (!renderer_) {
    return false;
  }
  // A new window opens where the game puts it, on the first display; it goes back to the
  // display the last one was on, in full screen as in a window.
  const int display = SDL_GetWindowDisplayIndex(sdlWindow_);
  if (display_ >= 0 && display_ < SDL_GetNumVideoDisplays() && display_ != display) {
    SDL_SetWindowPosition(sdlWindow_, SDL_WINDOWPOS_CENTERED_DISPLAY(display_),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display_));
  }
  if (settings.fullScreen) {
    if (SDL_SetWindowFullscreen(sdlWindow_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      return false;
    }
  } else {
    if (SDL_SetWindowFullscreen(sdlWindow_, 0) != 0) {
      return false;
    }
    SDL_SetWindowResizable(sdlWindow_, SDL_TRUE);
    SDL_SetWindowMinimumSize(sdlWindow_, kWindowSizeMin, kWindowSizeMin);
    const WindowSize size = RememberedWindowSize();
    int width = 0, height = 0;
    SDL_GetWindowSize(sdlWindow_, &width, &height);
    if (width != size.width || height != size.height) {
      SDL_SetWindowSize(sdlWindow_, size.width, size.height);
      const int on = display_ >= 0 ? display_ : std::max(display, 0);
      SDL_SetWindowPosition(sdlWindow_, SDL_WINDOWPOS_CENTERED_DISPLAY(on),
                            SDL_WINDOWPOS_CENTERED_DISPLAY(on));
    }
  }
  fullScreen_ = settings.fullScreen;
  // In full screen the system's own Alt+Tab and Alt+F4 reach the program, which swallows them
  // with its hot keys.
  SDL_SetWindowKeyboardGrab(sdlWindow_, settings.fullScreen ? SDL_TRUE : SDL_FALSE);
  HideSystemCursorForFullScreen(settings.fullScreen);
  ShowWindowUnlessGone(sdlWindow_);
  SDL_RaiseWindow(sdlWindow_);
  presentedValid_ = false;
  return true;
}

void SdlBackend::Close() {
  if (sdlWindow_) {
    SDL_SetWindowKeyboardGrab(sdlWindow_, SDL_FALSE);
    HideSystemCursorForFullScreen(false);
  }
  frames_.reset();
  renderer_.reset();
  screen_.reset();
  window_ = nullptr;
  sdlWindow_ = nullptr;
  presentedValid_ = false;
  presented_.Clear();
}

void SdlBackend::LoseWindow(HWND window) {
  if (window == window_) {
    Close();
  }
}

bool SdlBackend::IsActive() {
  if (!sdlWindow_) {
    return false;
  }
  return (SDL_GetWindowFlags(sdlWindow_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

bool SdlBackend::UploadTexture(ResourceId id, Image image) {
  return frames_ && frames_->UploadTexture(id, std::move(image));
}

void SdlBackend::DestroyTexture(ResourceId id) {
  if (frames_) {
    frames_->DestroyTexture(id);
  }
}

bool SdlBackend::LoadFont(ResourceId id, std::span<const uint8_t> ttf) {
  return frames_ && frames_->LoadFont(id, ttf);
}

void SdlBackend::ReleaseFont(ResourceId id) {
  if (frames_) {
    frames_->ReleaseFont(id);
  }
}

void SdlBackend::DrawFrame(const Frame& frame) {
  if (!frames_ || (presentedValid_ && SameFrame(frame, presented_))) {
    return;
  }
  if (screen_) {
    // The screen keeps its pixels from one frame to the next: only what changed is drawn, and
    // only that goes to the window, unless the window lost what it showed. Where the screen's
    // pixels are the window's, a window that lost its picture lost the screen's too.
    if (!screen_->Attach(sdlWindow_) || (!presentedValid_ && screen_->Direct())) {
      frames_->Forget();
    }
    frames_->SetTarget(screen_->Surface());
    const Damage& damage = frames_->DrawChanges(frame);
    SDL_RenderFlush(renderer_.get());
    bool shown = true;
    if (damage.full || !presentedValid_) {
      shown = screen_->ShowAll(sdlWindow_);
      pacer_.NotePresent(ClockSeconds());
    } else if (!damage.rects.empty()) {
      shown = screen_->Show(sdlWindow_, damage.rects);
      pacer_.NotePresent(ClockSeconds());
    }
    presented_ = frame;
    // A window that could not take the picture gets all of it next time.
    presentedValid_ = shown;
    return;
  }
  frames_->Draw(frame);
  Present();
  presented_ = frame;
  presentedValid_ = true;
}

void SdlBackend::Wipe(uint8_t red, uint8_t green, uint8_t blue) {
  if (!renderer_) {
    return;
  }
  if (screen_) {
    screen_->Attach(sdlWindow_);
  }
  SDL_SetRenderDrawColor(renderer_.get(), red, green, blue, 255);
  SDL_RenderClear(renderer_.get());
  if (screen_) {
    SDL_RenderFlush(renderer_.get());
    frames_->Forget();
    screen_->ShowAll(sdlWindow_);
    pacer_.NotePresent(ClockSeconds());
  } else {
    Present();
  }
  presentedValid_ = false;
}

void SdlBackend::Present() {
  SDL_RenderPresent(renderer_.get());
  pacer_.NotePresent(ClockSeconds());
}

bool SdlBackend::LoadSound(ResourceId id, std::span<const uint8_t> wav,
                           const std::filesystem::path& file) {
  return sounds_.Load(id, wav, file);
}

void SdlBackend::ReleaseSound(ResourceId id) {
  sounds_.Release(id);
}

void SdlBackend::PlaySound(ResourceId id, int32_t loops) {
  sounds_.Play(id, loops);
}

void SdlBackend::StopSound(ResourceId id) {
  sounds_.Stop(id);
}

void SdlBackend::SetSoundVolume(ResourceId id, float volume) {
  sounds_.SetVolume(id, volume);
}

void SdlBackend::WarpPointer(float x, float y) {
  if (!renderer_) {
    return;
  }
  int windowX = 0, windowY = 0;
  SDL_GetWindowPosition(sdlWindow_, &windowX, &windowY);
  SDL_Point inWindow{};
  if (screen_) {
    inWindow = Fit().ToWindow(x, y);
  } else {
    SDL_RenderLogicalToWindow(renderer_.get(), x, y, &inWindow.x, &inWindow.y);
  }
  SystemPointer().MoveTo({windowX + inWindow.x, windowY + inWindow.y}, ClockSeconds());
}

std::optional<SDL_FPoint> SdlBackend::DesktopToScreen(DesktopPoint point) const {
  if (!renderer_) {
    return std::nullopt;
  }
  int windowX = 0, windowY = 0;
  SDL_GetWindowPosition(sdlWindow_, &windowX, &windowY);
  return WindowToScreen(point.x - windowX, point.y - windowY);
}

SDL_FPoint SdlBackend::WindowToScreen(int x, int y) const {
  if (screen_) {
    return Fit().ToScreen(static_cast<float>(x), static_cast<float>(y));
  }
  SDL_FPoint screen{};
  SDL_RenderWindowToLogical(renderer_.get(), x, y, &screen.x, &screen.y);
  return screen;
}

SDL_FPoint SdlBackend::EventToScreen(int x, int y) const {
  if (screen_) {
    return Fit().ToScreen(static_cast<float>(x), static_cast<float>(y));
  }
  return {static_cast<float>(x), static_cast<float>(y)};
}

// In window coordinates, which are what the pointer's are in, even where the window's surface
// has more pixels than that.
ScreenFit SdlBackend::Fit() const {
  int width = 0, height = 0;
  SDL_GetWindowSize(sdlWindow_, &width, &height);
  return ScreenFit(width, height);
}

void SdlBackend::NoteResized() {
  presentedValid_ = false;
  if (!sdlWindow_ || fullScreen_) {
    return;
  }
  display_ = SDL_GetWindowDisplayIndex(sdlWindow_);
  const Uint32 flags = SDL_GetWindowFlags(sdlWindow_);
  if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED)) !=
      0) {
    return;
  }
  int width = 0, height = 0;
  SDL_GetWindowSize(sdlWindow_, &width, &height);
  if (WindowSizeAllowed(width, height)) {
    RememberedWindowSize() = {width, height};
  }
}

void SdlBackend::NoteMoved() {
  if (sdlWindow_) {
    display_ = SDL_GetWindowDisplayIndex(sdlWindow_);
  }
}

void SdlBackend::WaitForFrame(double deadline) {
  const double seconds = pacer_.WaitBefore(deadline, ClockSeconds());
  if (seconds > 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
}

void SdlBackend::Idle() {
  // Leaves the event queued: the message loop that called us takes it next.
  SDL_WaitEventTimeout(nullptr, kIdleMilliseconds);
}

void SdlBackend::Poll(uint64_t) {
  PumpEvents(false);
  SystemPointer().Tick(ClockSeconds());
}

SdlBackend& TheBackend() {
  static SdlBackend backend;
  return backend;
}

}  // namespace engine::sdl

namespace engine {

Backend& ProgramBackend() {
  return sdl::TheBackend();
}

}  // namespace engine

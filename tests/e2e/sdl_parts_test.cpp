// The SDL backend's decisions that need no display: key codes, the pointer's fallback, frame
// pacing, the skipping of repeated frames, and the screen's place in a window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/virtual_keys.h"
#include "sdl/frame_compare.h"
#include "sdl/frame_pacer.h"
#include "sdl/pointer_control.h"
#include "sdl/scan_codes.h"
#include "sdl/screen_fit.h"

namespace engine::sdl {
namespace {

TEST(ScanCodes, KeysTheGameNamesGetTheirDirectInputCodes) {
  const struct {
    SDL_Scancode key;
    int code;
  } kKeys[] = {
      {SDL_SCANCODE_ESCAPE, 1},      {SDL_SCANCODE_1, 2},          {SDL_SCANCODE_0, 11},
      {SDL_SCANCODE_BACKSPACE, 14},  {SDL_SCANCODE_TAB, 15},       {SDL_SCANCODE_Q, 16},
      {SDL_SCANCODE_P, 25},          {SDL_SCANCODE_RETURN, 28},    {SDL_SCANCODE_LCTRL, 29},
      {SDL_SCANCODE_A, 30},          {SDL_SCANCODE_L, 38},         {SDL_SCANCODE_LSHIFT, 42},
      {SDL_SCANCODE_Z, 44},          {SDL_SCANCODE_M, 50},         {SDL_SCANCODE_RSHIFT, 54},
      {SDL_SCANCODE_LALT, 56},       {SDL_SCANCODE_SPACE, 57},     {SDL_SCANCODE_F1, 59},
      {SDL_SCANCODE_F4, 62},         {SDL_SCANCODE_F10, 68},       {SDL_SCANCODE_F11, 87},
      {SDL_SCANCODE_F12, 88},        {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},
      {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_RALT, 184},     {SDL_SCANCODE_PAUSE, 197},
      {SDL_SCANCODE_HOME, 199},      {SDL_SCANCODE_UP, 200},       {SDL_SCANCODE_LEFT, 203},
      {SDL_SCANCODE_RIGHT, 205},     {SDL_SCANCODE_DOWN, 208},     {SDL_SCANCODE_DELETE, 211},
      {SDL_SCANCODE_UNKNOWN, 0},     {SDL_SCANCODE_AUDIOPLAY, 0},
  };
  for (const auto& [key, code] : kKeys) {
    EXPECT_EQ(DirectInputScanCode(key), code) << SDL_GetScancodeName(key);
  }
}

// Every scan code that has a Windows virtual key (so every key the game can bind or name) can be
// typed, and no two keys share a code.
TEST(ScanCodes, EveryKeyWithAVirtualKeyIsReachableAndNoCodeIsShared) {
  std::set<int> reached;
  for (int key = 0; key < SDL_NUM_SCANCODES; ++key) {
    const int code = DirectInputScanCode(static_cast<SDL_Scancode>(key));
    if (code != 0) {
      EXPECT_TRUE(reached.insert(code).second) << "code " << code << " twice";
    }
  }
  for (int code = 1; code < 256; ++code) {
    if (VirtualKeyOfScanCode(code) != 0) {
      EXPECT_TRUE(reached.contains(code)) << "no key gives scan code " << code;
    }
  }
}

// A desktop whose pointer moves only when it allows warping; the player's hand sets `pointer`.
struct FakeDesktop {
  bool allowsWarp = true;
  DesktopPoint pointer{10, 10};
  bool relative = false;
  int warps = 0;  // asked for

  PointerControl::Desktop Functions() {
    return {[this] { return pointer; },
            [this](DesktopPoint to) {
              ++warps;
              if (allowsWarp) {
                pointer = to;
              }
              return allowsWarp;
            },
            [this](bool on) { relative = on; }};
  }
};

TEST(PointerControl, MovesTheDesktopPointerWhileTheDesktopAllowsIt) {
  FakeDesktop desktop;
  PointerControl pointer(desktop.Functions());
  pointer.MoveTo({400, 300}, 0);
  EXPECT_EQ(desktop.pointer, (DesktopPoint{400, 300}));
  desktop.pointer = {410, 290};  // the player moves the mouse
  pointer.EventsTaken();
  EXPECT_EQ(pointer.Position(), (DesktopPoint{410, 290}));
  EXPECT_FALSE(pointer.OwnPointer());
  EXPECT_FALSE(desktop.relative);
}

// The game puts the pointer back at one point every step; the desktop is asked to move it only
// when it is somewhere else.
TEST(PointerControl, APointerAlreadyThereIsNotMovedAgain) {
  FakeDesktop desktop;
  PointerControl pointer(desktop.Functions());
  pointer.MoveTo({400, 300}, 0);
  pointer.EventsTaken();
  pointer.MoveTo({400, 300}, 0.016);
  pointer.EventsTaken();
  pointer.MoveTo({400, 300}, 0.032);
  EXPECT_EQ(desktop.warps, 1);
  desktop.pointer = {395, 300};  // the player moves the mouse
  pointer.EventsTaken();
  EXPECT_EQ(pointer.Position(), (DesktopPoint{395, 300}));
  pointer.MoveTo({400, 300}, 0.048);
  EXPECT_EQ(desktop.warps, 2);
  EXPECT_EQ(desktop.pointer, (DesktopPoint{400, 300}));
  EXPECT_EQ(pointer.Position(), (DesktopPoint{400, 300}));
}

// The desktop tells where the pointer went only through its events, taken in at the next pump:
// until then, the pointer is where the program moved it.
TEST(PointerControl, APointerJustMovedIsWhereItWasMovedToUntilTheEventsAreTaken) {
  FakeDesktop desktop;
  DesktopPoint reported{10, 10};
  PointerControl::Desktop functions = desktop.Functions();
  functions.read = [&] { return reported; };
  PointerControl pointer(functions);
  pointer.MoveTo({123, 45}, 0);
  EXPECT_EQ(pointer.Position(), (DesktopPoint{123, 45}));
  reported = {130, 40};  // the move's own event, and the hand's after it
  pointer.EventsTaken();
  EXPECT_EQ(pointer.Position(), (DesktopPoint{130, 40}));
}

// An absolute device (a tablet, a virtual machine's pointer, a remote desktop) puts the pointer
// where the hand is, whatever the game just moved it to: the desktop still moves it.
TEST(PointerControl, APointerThatJumpsElsewhereAfterEveryMoveStaysTheDesktops) {
  FakeDesktop desktop;
  PointerControl pointer(desktop.Functions());
  for (int i = 0; i < 20; ++i) {
    pointer.MoveTo({400, 300}, i * 0.016);
    EXPECT_EQ(desktop.pointer, (DesktopPoint{400, 300}));
    desktop.pointer = {100 + 10 * i, 250};
    pointer.EventsTaken();
    EXPECT_EQ(pointer.Position(), (DesktopPoint{100 + 10 * i, 250}));
  }
  EXPECT_FALSE(pointer.OwnPointer());
  EXPECT_FALSE(desktop.relative);
}

TEST(PointerControl, ARefusingDesktopGetsAPointerOfOursUntilNobodyMovesIt) {
  FakeDesktop desktop;
  desktop.allowsWarp = false;
  PointerControl pointer(desktop.Functions());
  pointer.MoveTo({400, 300}, 0);
  ASSERT_TRUE(pointer.OwnPointer());
  EXPECT_TRUE(desktop.relative);
  EXPECT_EQ(pointer.Position(), (DesktopPoint{400, 300}));

  // Steering: the mouse moves the pointer, the game reads it and puts it back.
  pointer.MovedBy(-7, 2);
  EXPECT_EQ(pointer.Position(), (DesktopPoint{393, 302}));
  pointer.MoveTo({400, 300}, 0.1);
  EXPECT_EQ(pointer.Position(), (DesktopPoint{400, 300}));

  pointer.Tick(0.1 + PointerControl::kOwnPointerHold / 2);
  EXPECT_TRUE(pointer.OwnPointer());
  pointer.Tick(0.1 + PointerControl::kOwnPointerHold * 2);
  EXPECT_FALSE(pointer.OwnPointer());
  EXPECT_FALSE(desktop.relative);
  EXPECT_EQ(pointer.Position(), desktop.pointer);
  pointer.MovedBy(5, 5);
  EXPECT_EQ(pointer.Position(), desktop.pointer);

  // The desktop is not asked again: the next move takes our own pointer at once.
  desktop.allowsWarp = true;
  pointer.MoveTo({100, 100}, 2);
  EXPECT_TRUE(pointer.OwnPointer());
  EXPECT_EQ(pointer.Position(), (DesktopPoint{100, 100}));
  EXPECT_EQ(desktop.pointer, (DesktopPoint{10, 10}));
}

TEST(FramePacer, WithoutVsyncEveryPassWaitsForItsDeadline) {
  FramePacer pacer;
  pacer.Reset(false);
  pacer.NotePresent(1.0);
  EXPECT_NEAR(pacer.WaitBefore(1.016, 1.004), 0.012, 1e-9);
  EXPECT_NEAR(pacer.WaitBefore(1.016, 1.020), 0.0, 1e-9);
}

TEST(FramePacer, HonouredVsyncPacesPassesThatPresented) {
  FramePacer pacer;
  pacer.Reset(true);
  double now = 1.0;
  for (int i = 0; i < 10; ++i) {
    pacer.NotePresent(now);
    EXPECT_EQ(pacer.WaitBefore(now + 0.016, now + 0.001), 0.0) << i;
    now += 1.0 / 60;
  }
  EXPECT_TRUE(pacer.TrustsVsync());
  // A pass that presented nothing (an unchanged scene) has nothing to wait on but the clock.
  EXPECT_NEAR(pacer.WaitBefore(now + 0.010, now), 0.010, 1e-9);
}

TEST(FramePacer, VsyncThatDoesNotWaitIsCaught) {
  FramePacer pacer;
  pacer.Reset(true);
  double now = 1.0;
  for (int i = 0; i <= FramePacer::kQuickPresentsToDistrust; ++i) {
    pacer.NotePresent(now);
    now += 0.0001;
  }
  EXPECT_FALSE(pacer.TrustsVsync());
  EXPECT_NEAR(pacer.WaitBefore(now + 0.015, now), 0.015, 1e-9);
}

Frame SampleFrame() {
  Frame frame;
  frame.vertices = {{0, 0, 0, 0, {}}, {10, 0, 1, 0, {}}, {10, 10, 1, 1, {}}};
  frame.indices = {0, 1, 2};
  Geometry geometry;
  geometry.texture = 3;
  geometry.indexCount = 3;
  frame.items.emplace_back(ItemSource{ItemSource::Kind::kMesh, 1}, geometry);
  TextRun text;
  text.font = 4;
  text.text = "SCORE";
  frame.items.emplace_back(ItemSource{ItemSource::Kind::kText, 0}, text);
  return frame;
}

TEST(SameFrame, OnlyWhatIsDrawnCounts) {
  const Frame frame = SampleFrame();
  EXPECT_TRUE(SameFrame(frame, SampleFrame()));

  Frame relabelled = SampleFrame();
  relabelled.items[0].source.handle = 9;
  EXPECT_TRUE(SameFrame(frame, relabelled));

  Frame moved = SampleFrame();
  moved.vertices[1].x += 0.5f;
  Frame tinted = SampleFrame();
  tinted.vertices[2].colour.a = 0.5f;
  Frame retextured = SampleFrame();
  std::get<Geometry>(retextured.items[0].content).texture = 5;
  Frame retyped = SampleFrame();
  std::get<TextRun>(retyped.items[1].content).text = "SCORF";
  Frame shorter = SampleFrame();
  shorter.items.pop_back();
  for (const Frame* changed : {&moved, &tinted, &retextured, &retyped, &shorter}) {
    EXPECT_FALSE(SameFrame(frame, *changed));
  }
}

}  // namespace
}  // namespace engine::sdl

// The screen in windows of every shape: as large as fits, centred, its shape kept, and points
// mapped both ways through that.
TEST(ScreenFit, TheScreenFillsTheWindowsLimitingSideAndIsCentredOnTheOther) {
  const struct {
    int width, height;
    SDL_Rect area;
    float scale;
  } kCases[] = {
      {800, 600, {0, 0, 800, 600}, 1.0f},        // at its own size
      {1600, 1200, {0, 0, 1600, 1200}, 2.0f},    // the same shape, larger: no bars
      {1000, 600, {100, 0, 800, 600}, 1.0f},     // wider: bars left and right
      {1920, 1080, {240, 0, 1440, 1080}, 1.8f},  // a wide display's full screen
      {640, 600, {0, 60, 640, 480}, 0.8f},       // taller: bars above and below
      {801, 600, {0, 0, 800, 600}, 1.0f},        // one column over: the odd pixel goes left
      {0, 0, {0, 0, 1, 0}, 1.0f / 800},          // a window with no size yet
  };
  for (const auto& c : kCases) {
    const engine::sdl::ScreenFit fit(c.width, c.height);
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(fit.Area().x, c.area.x);
    EXPECT_EQ(fit.Area().y, c.area.y);
    EXPECT_EQ(fit.Area().w, c.area.w);
    EXPECT_EQ(fit.Area().h, c.area.h);
    EXPECT_FLOAT_EQ(fit.Scale(), c.scale);
    if (c.width > 0) {
      const SDL_Point corner = fit.ToWindow(800, 600);
      EXPECT_EQ(corner.x, c.area.x + c.area.w);
      EXPECT_EQ(corner.y, c.area.y + c.area.h);
      const SDL_FPoint middle =
          fit.ToScreen(c.area.x + c.area.w / 2.0f, c.area.y + c.area.h / 2.0f);
      EXPECT_NEAR(middle.x, 400, 0.01);
      EXPECT_NEAR(middle.y, 300, 0.01);
    }
  }
}

// What a changed rectangle of the screen touches in the window, filtered: a pixel more all round,
// never beyond the screen's area.
TEST(ScreenFit, ChangedRectanglesCoverTheirScaledPixelsWithinTheScreen) {
  const engine::sdl::ScreenFit wide(1000, 600);
  const SDL_Rect inside = wide.Covering({10, 20, 30, 40});
  EXPECT_EQ(inside.x, 109);
  EXPECT_EQ(inside.y, 19);
  EXPECT_EQ(inside.w, 32);
  EXPECT_EQ(inside.h, 42);
  const SDL_Rect corner = wide.Covering({0, 0, 800, 600});
  EXPECT_EQ(corner.x, 100);
  EXPECT_EQ(corner.y, 0);
  EXPECT_EQ(corner.w, 800);
  EXPECT_EQ(corner.h, 600);
  const engine::sdl::ScreenFit large(1920, 1080);
  const SDL_Rect scaled = large.Covering({1, 1, 1, 1});
  EXPECT_EQ(scaled.x, 240);  // floor(1.8) - 1
  EXPECT_EQ(scaled.y, 0);
  EXPECT_EQ(scaled.x + scaled.w, 240 + 5);  // ceil(3.6) + 1
  EXPECT_EQ(scaled.y + scaled.h, 5);
}

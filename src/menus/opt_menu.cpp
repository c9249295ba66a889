/*
 * Drives the two-page options panel: page 1 holds the window or full-screen choice and the music
 * and sound sliders, page 2 the left, right, fire and boss keys and a defaults button. Row is the
 * cursor (kTabRow for the tab row) and Page picks which face and controls are shown; HandleKeys,
 * Hover and Click move them, and the StateBind* states wait in HandleKeyBinding or
 * HandleBossKeyBinding for the next key. Volumes and game keys go straight into Rules->Settings
 * and are saved, while the display mode and the boss key go through Program->SettingsEdit and
 * CommitSettings. The pictures move with the panel's slide, and the knobs are placed from the
 * volumes every frame.
 */
#include "menus/opt_menu.h"

#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/engine_loop.h"
#include "app/input_keys.h"
#include "app/program.h"
#include "app/saved_files.h"
#include "app/startup_scene.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "game/music.h"
#include "menus/main_menu.h"
#include "menus/menu_sound.h"
#include "persist/settings.h"
#include "sprites/screen_placement.h"

namespace {

constexpr const char* kPack = "data\\OptMenu.dat";

// A held arrow key moves a volume 4 levels per step, at most one step per 100 milliseconds.
constexpr int32_t kVolumeKeyStep = 4;
constexpr uint32_t kVolumeRepeatMs = 100;
// 2.8 pixels per level makes level 100 lie 280 pixels along, the same track length SliderLevel
// uses.
constexpr float kKnobPixelsPerLevel = 2.8f;

// True when either the left or the right variant of the key is down.
bool Held(int32_t a, int32_t b) {
  return iKeyDown(a) != 0 || iKeyDown(b) != 0;
}

// The volume a pointer at screen x stands for on a slider, before clamping.
int32_t SliderLevel(int32_t px) {
  // The track starts at x 480 and is 280 pixels long: px 620 gives 140 / 280 * 100 = 50.
  // Truncation is towards zero, so px 479 gives 0, and points further left give negative levels
  // until they are clamped.
  return static_cast<int32_t>(std::trunc((px - 480) / 280.0 * 100));
}

void ApplyMusicVolume() {
  iSoundVolumeSet(Rules->MenuMusic, EngineVolume(Rules->Settings.MusicVolume));
}

std::unique_ptr<TMeshSprite> Picture(uint16_t entry, int32_t tag, float left, float top,
                                     float width, float height, int32_t priority) {
  return TMeshSprite::CreateFromPack(kPack, entry, tag, width, height, left, top, priority, false);
}

std::unique_ptr<TMeshButton> Button(uint16_t face, int32_t faceTag, uint16_t glow, int32_t glowTag,
                                    float left, float top, float width, float height, float marginX,
                                    float marginY) {
  auto button = std::make_unique<TMeshButton>(kPack, glow, face, glowTag, faceTag, width, height,
                                              left, top, 2, false);
  button->SetHitMargins(marginX, marginY);
  return button;
}

// The line is centred on 10.7 plus the slide shift, since at scale 0.5 half a character is 0.25:
// "SPACE" starts at 9.45.
void PrintKeyLine(const std::string& text, float y, float slideShift, bool current) {
  if (current)
    iPrintColorSet(1, 1, 1, 1);
  else
    iPrintColorSet(0, 0.5f, 1, 1);
  const float x = 10.7f - 0.25f * static_cast<float>(text.size()) + slideShift;
  iPrint(text.c_str(), Vec2f{x, y}, Vec2f{0.5f, 0.5f}, 0.1f, Rules->MenuFont);
}

// The order is always CTRL, ALT, SHIFT: all three give "CTRL+ALT+SHIFT+".
std::string ModifierPrefix(bool ctrl, bool alt, bool shift) {
  std::string prefix;
  if (ctrl)
    prefix += "CTRL+";
  if (alt)
    prefix += "ALT+";
  if (shift)
    prefix += "SHIFT+";
  return prefix;
}

}  // namespace

// The panel's own state and the four states that wait for a key to bind.
bool IsOptionsState(AppStateValue state) {
  return state == StateOptions || state == StateBindLeft || state == StateBindRight ||
         state == StateBindFire || state == StateBindBossKey;
}

// Names the key codes the panel can show; any other code gives an empty string.
std::string KeyName(uint32_t code) {
  static constexpr const char* kTopRow = "QWERTYUIOP";
  static constexpr const char* kHomeRow = "ASDFGHJKL";
  static constexpr const char* kBottomRow = "ZXCVBNM";
  if (code == 1)
    return "ESCAPE";
  if (code >= 2 && code <= 11)
    return std::string(1, static_cast<char>(code == 11 ? '0' : '0' + (code - 1)));
  if (code == 12)
    return "-";
  if (code == 13)
    return "=";
  if (code == 14)
    return "BACKSPACE";
  if (code == 15)
    return "TAB";
  if (code >= 16 && code <= 25)
    return std::string(1, kTopRow[code - 16]);
  if (code == 26)
    return "[";
  if (code == 27)
    return "]";
  if (code >= 30 && code <= 38)
    return std::string(1, kHomeRow[code - 30]);
  if (code >= 44 && code <= 50)
    return std::string(1, kBottomRow[code - 44]);
  if (code == 57)
    return "SPACE";
  if (code >= 59 && code <= 68)
    return "F" + std::to_string(code - 58);
  if (code == 87)
    return "F11";
  if (code == 88)
    return "F12";
  if (code == 203)
    return "<-";
  if (code == 205)
    return "->";
  return "";
}

// Game keys are letters, Space and the two arrows; digits, punctuation and function keys are
// refused.
bool BindableGameKey(int32_t code) {
  return (code >= 16 && code <= 25) || (code >= 30 && code <= 38) || (code >= 44 && code <= 50) ||
         code == 57 || code == 203 || code == 205;
}

// The boss key accepts the digit row, punctuation, letters and function keys, but not Space or the
// arrows.
bool BindableBossKey(int32_t code) {
  return (code >= 2 && code <= 27) || (code >= 30 && code <= 38) || (code >= 44 && code <= 50) ||
         (code >= 59 && code <= 69) || code == 87 || code == 88;
}

void TOptMenu::CreatePictures() {
  // Picture takes left, top, width, height and reorders them into CreateFromPack's width, height,
  // left, top.
  FrameSprite = Picture(0, 1000001, 325, 170, 500, 400, 1);
  Page1Face = Picture(1, 1004070, 330, 170, 500, 400, 1);
  Page2Face = Picture(2, 1004077, 327, 160, 500, 400, 1);
  Title = Picture(9, 1001417, 380, 75, 400, 100, 2);
  Tab1 = Button(10, 1004073, 11, 1004074, 318, 131, 300, 200, 60, 60);
  Tab2 = Button(12, 1004075, 13, 1004076, 528, 131, 300, 200, 60, 60);
  Tab1Marker = Picture(6, 1004084, 318, 131, 300, 200, 2);
  Tab2Marker = Picture(7, 1004085, 528, 131, 300, 200, 2);
  WindowButton = Button(20, 1001410, 21, 1001409, 579, 273, 200, 50, 25, 15);
  FullScreenButton = Button(22, 1001412, 23, 1001411, 514, 273, 200, 50, 30, 20);
  RowLights[0] = Picture(26, 1001904, 351, 260, 450, 80, 2);
  RowLights[1] = Picture(27, 1001905, 292, 346, 450, 80, 2);
  RowLights[2] = Picture(28, 1001906, 302, 392, 450, 80, 2);
  MusicKnob = Picture(24, 1004072, 430, 333, 100, 100, 2);
  MusicKnobLight = Picture(25, 1004071, 430, 333, 100, 100, 2);
  SoundKnob = Picture(24, 1004072, 430, 382, 100, 100, 2);
  SoundKnobLight = Picture(25, 1004071, 430, 382, 100, 100, 2);
  // The top-left corners of the four key-row highlights on page 2.
  constexpr std::array<std::array<float, 2>, 4> kKeyRowCorners = {
      {{379, 288}, {385, 324}, {367, 355}, {385, 392}}};
  for (int i = 0; i < 4; ++i)
    KeyRowLights[i] = Picture(static_cast<uint16_t>(29 + i), 1004078 + i, kKeyRowCorners[i][0],
                              kKeyRowCorners[i][1], 500, 100, 1);
  DefaultsButton = Button(14, 1004083, 15, 1004082, 417, 391, 300, 200, 60, 60);

  // Emptied first because Rebuild calls CreatePictures again.
  Pictures.clear();
  for (const TMeshSprite* sprite : {FrameSprite.get(), Page1Face.get(), Page2Face.get(),
                                    Title.get(), Tab1Marker.get(), Tab2Marker.get()})
    Pictures.push_back(AtHome(*sprite));
  for (const TMeshButton* button :
       {Tab1.get(), Tab2.get(), WindowButton.get(), FullScreenButton.get(), DefaultsButton.get()})
    AddAtHome(Pictures, *button);
  for (const auto& light : RowLights)
    Pictures.push_back(AtHome(*light));
  for (const auto& light : KeyRowLights)
    Pictures.push_back(AtHome(*light));
  // The knobs are kept apart from Pictures because their x also depends on the volume.
  Knobs = {AtHome(*MusicKnob), AtHome(*MusicKnobLight), AtHome(*SoundKnob),
           AtHome(*SoundKnobLight)};

  FrameSprite->Show();
  Title->Show();
  Tab1->Show();
  Tab2->Show();
  // The key-row lights start hidden; Frame shows the cursor's row on page 2.
  for (const auto& light : KeyRowLights)
    light->Hide();
  // ShowPage decides what is visible, LightRows then sets the highlights' alpha, and Place puts
  // everything at its slid position.
  ShowPage();
  // New pictures come lit; only the cursor's row may be.
  LightRows();
  Place();
}

void TOptMenu::LightRows() {
  // Highlights are switched by alpha rather than Hide, so ShowPage showing them does not undo the
  // cursor: Row 2 lights the music row and its knob light, Row 3 the sound row.
  for (int i = 0; i < 3; ++i)
    RowLights[i]->SetAlpha(Row == i + 1 ? 1.0f : 0.0f);
  MusicKnobLight->SetAlpha(Row == 2 ? 1.0f : 0.0f);
  SoundKnobLight->SetAlpha(Row == 3 ? 1.0f : 0.0f);
}

void TOptMenu::Place() {
  PlaceSlid(Pictures, SlideOffset(Slide));
  PlaceKnobs();
}

void TOptMenu::PlaceKnobs() {
  const float d = SlideOffset(Slide);
  // A music volume of 50 puts the knob 140 pixels right of its home, plus the slide offset.
  const float music = d + static_cast<float>(Rules->Settings.MusicVolume) * kKnobPixelsPerLevel;
  const float sound = d + static_cast<float>(Rules->Settings.SoundVolume) * kKnobPixelsPerLevel;
  PlaceSlid(Knobs[0], music);
  PlaceSlid(Knobs[1], music);
  PlaceSlid(Knobs[2], sound);
  PlaceSlid(Knobs[3], sound);
}

void TOptMenu::Build() {
  // Build resets page, cursor, drags and slide; Rebuild keeps them, so the panel is rebuilt on the
  // same page.
  Slide = 0;
  Open = false;
  DragMusic = false;
  DragSound = false;
  Page = 1;
  TabFocus = 1;
  CreatePictures();
  Row = 1;
  DisplayChanged = false;
}

void TOptMenu::Rebuild() {
  CreatePictures();
}

void TOptMenu::OpenPanel() {
  Open = true;
  Slide = 1;
}

void TOptMenu::ClosePanel() {
  // Every way of closing the panel commits the edits.
  CommitSettings();
  Open = false;
  if (Slide == 100)
    Slide = 99;
}

void TOptMenu::ShowPage() {
  const bool first = Page == 1;
  for (const TMeshSprite* sprite :
       {Page1Face.get(), RowLights[0].get(), RowLights[1].get(), RowLights[2].get(),
        MusicKnob.get(), MusicKnobLight.get(), SoundKnob.get(), SoundKnobLight.get()}) {
    if (first)
      sprite->Show();
    else
      sprite->Hide();
  }
  if (first) {
    WindowButton->Show();
    FullScreenButton->Show();
    Page2Face->Hide();
    DefaultsButton->Hide();
    for (const auto& light : KeyRowLights)
      light->Hide();
  } else {
    WindowButton->Hide();
    FullScreenButton->Hide();
    Page2Face->Show();
    DefaultsButton->Show();
  }
}

void TOptMenu::MoveRow(bool up) {
  // On the tab row only Down moves, to row 1. Up from row 1 goes to the tab row, and Down stops at
  // the last row, 3 on page 1 and 5 on page 2. The sound plays even when nothing moved.
  if (Row == kTabRow) {
    if (!up)
      Row = 1;
  } else if (up || Row < (Page == 1 ? 3 : 5)) {
    if (!up)
      Row += 1;
    else
      Row = Row == 1 ? kTabRow : Row - 1;
  }
  iSoundVolumeSet(Program->MenuMoveSound, EngineVolume(Rules->Settings.SoundVolume));
  iSoundPlay(Program->MenuMoveSound, 0);
}

void TOptMenu::Frame() {
  // Pictures are moved only when the slide changes, but the knobs every frame, since keys or a
  // drag can change a volume at any time.
  if (StepSlide(Open, Slide))
    PlaceSlid(Pictures, SlideOffset(Slide));
  PlaceKnobs();

  if (Row == kTabRow && TabFocus == 1)
    Tab1->HoverOn();
  else
    Tab1->HoverOff();
  if (Row == kTabRow && TabFocus == 2)
    Tab2->HoverOn();
  else
    Tab2->HoverOff();
  if (Page == 1) {
    Tab1Marker->Show();
    Tab2Marker->Hide();
  } else {
    Tab2Marker->Show();
    Tab1Marker->Hide();
  }
  Tab1->Animate();
  Tab2->Animate();

  // Tab glow and markers are updated in every state so they stay right while the panel slides out;
  // the page's own controls only while the panel has the keys.
  if (!IsOptionsState(Program->AppState))
    return;
  if (Page == 1) {
    // The button of the display mode in SettingsEdit glows.
    if (Program->SettingsEdit.Windowed == 1)
      WindowButton->HoverOn();
    else
      FullScreenButton->HoverOn();
    WindowButton->Animate();
    FullScreenButton->Animate();
    LightRows();
    return;
  }
  for (int i = 0; i < 4; ++i) {
    if (Row == i + 1)
      KeyRowLights[i]->Show();
    else
      KeyRowLights[i]->Hide();
  }
  if (Row == 5)
    DefaultsButton->HoverOn();
  else
    DefaultsButton->HoverOff();
  DefaultsButton->Animate();
  // Earlier prints are hidden before the key names are printed again this frame.
  iPrintsHide();
  PrintKeyLines();
}

void TOptMenu::PrintKeyLines() {
  // The key names slide with the panel: Slide 100 gives no shift, Slide 50 shifts them 10 print
  // units.
  const float shift = static_cast<float>(100 - Slide) / 5;
  const AppStateValue state = Program->AppState;
  std::string boss;
  // While the boss key is being bound, the modifiers held right now are shown with a "?", for
  // example "CTRL+?".
  if (state == StateBindBossKey)
    boss = ModifierPrefix(Held(kScanLeftCtrl, kScanRightCtrl), Held(kScanLeftAlt, kScanRightAlt),
                          Held(kScanLeftShift, kScanRightShift)) +
           "?";
  else
    boss = ModifierPrefix(Rules->Settings.BossCtrl != 0, Rules->Settings.BossAlt != 0,
                          Rules->Settings.BossShift != 0) +
           KeyName(Rules->Settings.BossKey);
  // Rows 4 down to 1 are the boss, fire, right and left lines; the line on the cursor's row prints
  // white.
  PrintKeyLine(boss, -5.55f, shift, Row == 4);
  PrintKeyLine(state == StateBindFire ? "?" : KeyName(Rules->Settings.KeyFire), -4.15f, shift,
               Row == 3);
  PrintKeyLine(state == StateBindRight ? "?" : KeyName(Rules->Settings.KeyRight), -2.75f, shift,
               Row == 2);
  PrintKeyLine(state == StateBindLeft ? "?" : KeyName(Rules->Settings.KeyLeft), -1.35f, shift,
               Row == 1);
}

void TOptMenu::CommitSettings() {
  ::CommitSettings();
  // The menu music is restarted unless a game is starting.
  if (Program->AppState != StateStartGame && !iSoundPlaying(Rules->MenuMusic))
    PlayMusic("1");
  // The panel stays open and keeps the keys through the reopen: it is rebuilt on screen in the
  // new mode, with the mode now in force shown as chosen, and Escape closes it as before.
  if (DisplayChanged) {
    SendMessageA(FindWindowA(nullptr, "Quasarball"), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    SetReopenRequest(-1);
  }
}

void TOptMenu::SaveSettings() {
  ::SaveSettings();
}

void TOptMenu::ToggleWindowed() {
  Program->SettingsEdit.Windowed = Program->SettingsEdit.Windowed == 1 ? 0 : 1;
  DisplayChanged = !DisplayChanged;
  CommitSettings();
}

void TOptMenu::ResetKeys() {
  // The defaults by KeyName: boss key F12 with no modifiers, the two arrows for left and right,
  // Space to fire.
  Rules->Settings.BossKey = 88;
  Rules->Settings.BossShift = 0;
  Rules->Settings.BossAlt = 0;
  Rules->Settings.BossCtrl = 0;
  Rules->Settings.KeyLeft = 203;
  Rules->Settings.KeyRight = 205;
  Rules->Settings.KeyFire = 57;
  SaveSettings();
}

void TOptMenu::StepVolume(int32_t& volume, uint32_t& stepTime, int32_t direction, bool music) {
  const uint32_t now = GetTickCount();
  // Unsigned subtraction keeps the check right when the tick count wraps around. Each slider has
  // its own stepTime, so music and sound repeat independently.
  if (now - stepTime <= kVolumeRepeatMs)
    return;
  stepTime = now;
  // Clamped to 0..100: Right held at 98 gives 100, not 102.
  volume = std::clamp(volume + direction * kVolumeKeyStep, 0, 100);
  SaveSettings();
  if (music)
    ApplyMusicVolume();
}

void TOptMenu::HandleKeys() {
  // ClosePanel commits the edits before the main menu takes the keys again.
  if (iKeyClick(kScanEscape)) {
    iPrintsHide();
    ClosePanel();
    Program->AppState = StateMainMenu;
    Program->MainMenu->ShowButtons();
  }
  if (iKeyClick(kScanUp))
    MoveRow(true);
  if (iKeyClick(kScanDown))
    MoveRow(false);

  // Held arrows move the slider of the cursor's row in repeated steps; the arrow clicks below do
  // not act on these rows.
  if (Page == 1 && (Row == 2 || Row == 3)) {
    int32_t& volume = Row == 2 ? Rules->Settings.MusicVolume : Rules->Settings.SoundVolume;
    uint32_t& stepTime = Row == 2 ? MusicStepTime : SoundStepTime;
    if (iKeyDown(kScanLeft))
      StepVolume(volume, stepTime, -1, Row == 2);
    if (iKeyDown(kScanRight))
      StepVolume(volume, stepTime, +1, Row == 2);
  }

  // An arrow click on the tab row picks page 1 (Left) or page 2 (Right); on page 1's first row
  // either arrow switches the display mode.
  for (const int32_t key : {kScanLeft, kScanRight}) {
    if (!iKeyClick(key))
      continue;
    if (Row == kTabRow) {
      const uint8_t target = key == kScanLeft ? 1 : 2;
      if (Page != target) {
        Page = target;
        TabFocus = Page;
        ShowPage();
        PlayMenuSound(Program->MenuSelectSound);
      }
    } else if (Page == 1 && Row == 1) {
      ToggleWindowed();
      PlayMenuSound(Program->MenuSelectSound);
    }
  }

  if (iKeyClick(kScanEnter)) {
    PlayMenuSound(Program->MenuSelectSound);
    if (Row == kTabRow) {
      Page = TabFocus;
      ShowPage();
    } else if (Page == 1) {
      if (Row == 1)
        ToggleWindowed();
    } else if (Row >= 1 && Row <= 4) {
      // Enter on page 2 rows 1..4 waits for a key for that row, in the order left, right, fire,
      // boss.
      constexpr AppStateValue kBindStates[] = {StateBindLeft, StateBindRight, StateBindFire,
                                               StateBindBossKey};
      Program->AppState = kBindStates[Row - 1];
    } else if (Row == 5) {
      ResetKeys();
    }
  }
}

void TOptMenu::HandleKeyBinding() {
  if (iKeyClick(kScanEscape)) {
    Program->AppState = StateOptions;
    PlayMenuSound(Program->MenuSelectSound);
    return;
  }
  // PressedKey gives 0 while no key is pressed, and the state keeps waiting.
  const int32_t code = PressedKey();
  if (code == 0)
    return;
  PlayMenuSound(Program->MenuSelectSound);
  // Enter leaves without binding; any other key that is not bindable is ignored and the wait goes
  // on.
  if (BindableGameKey(code)) {
    const auto key = static_cast<uint16_t>(code);
    uint16_t& bound = Program->AppState == StateBindLeft    ? Rules->Settings.KeyLeft
                      : Program->AppState == StateBindRight ? Rules->Settings.KeyRight
                                                            : Rules->Settings.KeyFire;
    // A key already bound to another action changes places with this action's old one, so that
    // no key ever does two things.
    for (uint16_t* other :
         {&Rules->Settings.KeyLeft, &Rules->Settings.KeyRight, &Rules->Settings.KeyFire}) {
      if (other != &bound && *other == key)
        *other = bound;
    }
    bound = key;
    Program->AppState = StateOptions;
    SaveSettings();
  } else if (code == kScanEnter) {
    Program->AppState = StateOptions;
  }
}

void TOptMenu::HandleBossKeyBinding() {
  const bool up = iKeyClick(kScanUp) != 0;
  const bool enter = iKeyClick(kScanEnter) != 0;
  const bool escape = iKeyClick(kScanEscape) != 0;
  // Up ends the wait and moves the cursor up as MoveRow does, without a sound; Enter and Escape
  // only end the wait.
  if (up) {
    Program->AppState = StateOptions;
    if (Row != kTabRow)
      Row = Row == 1 ? kTabRow : Row - 1;
  }
  if (enter || escape)
    Program->AppState = StateOptions;
  if (up || enter || escape)
    return;
  const int32_t code = PressedKey();
  if (!BindableBossKey(code))
    return;
  // The modifiers are read at the moment the key is taken, and the boss key is committed through
  // SettingsEdit rather than saved directly.
  Program->SettingsEdit.BossKey = static_cast<uint8_t>(code);
  Program->SettingsEdit.BossAlt = Held(kScanLeftAlt, kScanRightAlt) ? 1 : 0;
  Program->SettingsEdit.BossShift = Held(kScanLeftShift, kScanRightShift) ? 1 : 0;
  Program->SettingsEdit.BossCtrl = Held(kScanLeftCtrl, kScanRightCtrl) ? 1 : 0;
  Program->AppState = StateOptions;
  CommitSettings();
  PlayMenuSound(Program->MenuSelectSound);
}

void TOptMenu::SetVolumeFromPointer(int32_t& volume, int32_t px, bool music) {
  // A click at px 900 gives 100 and one at px 400 gives 0.
  volume = std::clamp(SliderLevel(px), 0, 100);
  if (music)
    ApplyMusicVolume();
}

void TOptMenu::Hover(int32_t px, int32_t py) {
  // Letting go of the button ends a drag and saves the volume once.
  if (iMouseButtonDown(0) == 0) {
    if (DragMusic) {
      SaveSettings();
      DragMusic = false;
    }
    if (DragSound) {
      SaveSettings();
      DragSound = false;
    }
  }
  const uint8_t before = Row;
  // The pointer on a tab moves the cursor to the tab row and ends any key wait.
  if (Tab1->HitTest(px, py) || Tab2->HitTest(px, py)) {
    Row = kTabRow;
    TabFocus = Tab1->HitTest(px, py) ? 1 : 2;
    ShowPage();
    Program->AppState = StateOptions;
  }
  if (Page == 1) {
    for (TMeshButton* button : {WindowButton.get(), FullScreenButton.get()}) {
      if (button->HitTest(px, py)) {
        Row = 1;
        button->HoverOn();
      } else {
        button->HoverOff();
      }
    }
    // On page 1 the pointer's y picks the row when it is over the panel's columns.
    if (px > 400 && px <= 759) {
      if (py > 260 && py < 315)
        Row = 1;
      else if (py > 360 && py < 390)
        Row = 2;
      else if (py > 395 && py < 435)
        Row = 3;
    }
    // A dragged knob follows the pointer all the way to the ends of its track.
    const int32_t level = px <= 480 ? 0 : px > 759 ? 100 : SliderLevel(px);
    if (DragMusic) {
      Rules->Settings.MusicVolume = level;
      ApplyMusicVolume();
    }
    // The sound volume needs no applying here; PlayMenuSound reads it before each play.
    if (DragSound)
      Rules->Settings.SoundVolume = level;
  } else {
    if (px >= 391 && px <= 789) {
      if (py > 290 && py < 335)
        Row = 1;
      if (py > 336 && py < 374)
        Row = 2;
      if (py > 375 && py < 415)
        Row = 3;
      if (py > 414 && py < 450)
        Row = 4;
    }
    if (DefaultsButton->HitTest(px, py))
      Row = 5;
  }
  if (Row != before)
    PlayMenuSound(Program->MenuMoveSound);
}

void TOptMenu::Click(int32_t px, int32_t py) {
  // A click on a tab shows that page at once and puts the cursor on the tab row.
  for (const uint8_t tab : {1, 2}) {
    if ((tab == 1 ? Tab1 : Tab2)->HitTest(px, py)) {
      Page = tab;
      Row = kTabRow;
      TabFocus = Page;
      ShowPage();
      PlayMenuSound(Program->MenuSelectSound);
    }
  }
  if (Page == 1) {
    // A click anywhere on the display row switches the mode, whichever of the two buttons it hit.
    if (px > 400 && px < 760 && py > 290 && py < 345) {
      ToggleWindowed();
      PlayMenuSound(Program->MenuSelectSound);
      return;
    }
    // A click on a slider sets and saves the volume, then starts a drag that Hover continues until
    // the button is released.
    if (px > 475 && px < 770 && py > 360 && py < 390) {
      SetVolumeFromPointer(Rules->Settings.MusicVolume, px, true);
      SaveSettings();
      DragMusic = true;
    }
    if (px >= 476 && px <= 769 && py >= 396 && py <= 434) {
      SetVolumeFromPointer(Rules->Settings.SoundVolume, px, false);
      SaveSettings();
      DragSound = true;
    }
    return;
  }
  if (px >= 391 && px <= 789) {
    // The fire and boss-key bands share y 414; the later one wins.
    if (py > 290 && py < 335)
      Program->AppState = StateBindLeft;
    if (py > 336 && py < 374)
      Program->AppState = StateBindRight;
    if (py > 375 && py < 415)
      Program->AppState = StateBindFire;
    if (py > 414 && py < 450)
      Program->AppState = StateBindBossKey;
  }
  // The defaults button is checked after the key rows, and resets and saves at once.
  if (DefaultsButton->HitTest(px, py))
    ResetKeys();
}

/*
 * Drives the record-entry form: OpenRecordEntry sets the table position and opens it, and each
 * frame HandleKeys, Hover and Click move Focus and the app state while Frame draws the texts and
 * caret. The app state and Focus work together: StateRecordName and StateRecordCountry send keys
 * into Name or Country through Type, and StateRecordEntry lets the arrows move between the fields
 * and the two buttons. Accept puts the score into the table and then goes either to the upload
 * question or, for another level set, through Cancel back to the main menu.
 */
#include "menus/record_input_menu.h"

#include "app/app_state.h"
#include "app/input_keys.h"
#include "app/level_sets.h"
#include "app/program.h"
#include "app/saved_files.h"
#include "app/startup_scene.h"
#include "engine/engine.h"
#include "game/game.h"
#include "game/music.h"
#include "menus/exit_menu.h"
#include "menus/main_menu.h"
#include "menus/menu_sound.h"
#include "menus/opt_menu.h"
#include "menus/records_menu.h"
#include "persist/records.h"
#include "persist/settings.h"

namespace {

constexpr const char* kPack = "data\\Forms.dat";
constexpr Vec2f kScale{0.6f, 0.6f};
constexpr float kSpacing = 0.1f;

// Three ranges of scan codes are taken as letters; Type turns each into a character through
// KeyName.
bool IsLetterKey(int32_t code) {
  return (code >= 16 && code <= 25) || (code >= 30 && code <= 38) || (code >= 44 && code <= 50);
}

void Plain() {
  iPrintColorSet(0, 0.5f, 1, 1);
}

void Highlight() {
  iPrintColorSet(1, 1, 1, 1);
}

void Print(const std::string& text, float x, float y) {
  iPrint(text.c_str(), Vec2f{x, y}, kScale, kSpacing, Rules->MenuFont);
}

// Both field zones are rectangles in print coordinates; only the left edge comes from the caller,
// so Hover reacts further left than Click.
bool InNameField(long double mx, long double my, long double left) {
  return mx > left && mx < 2.5L && my > -0.3L && my < 0.3L;
}

bool InCountryField(long double mx, long double my, long double left) {
  return mx > left && mx < 2.5L && my > -3.9L && my < -2.3L;
}

}  // namespace

bool IsRecordEntryState(AppStateValue state) {
  return state == StateRecordEntry || state == StateRecordName || state == StateRecordCountry;
}

// Country is cut to kMaxLetters here so the field never starts over its limit. Show then replaces
// StateRecordEntry with StateRecordName, so typing begins in the name.
void OpenRecordEntry(int position) {
  Program->RecordPosition = position;
  Program->AppState = StateRecordEntry;
  Program->RecordInputMenu->Country =
      Rules->Settings.Country.substr(0, TRecordInputMenu::kMaxLetters);
  Program->RecordInputMenu->Show();
}

void TRecordInputMenu::CreatePictures() {
  Form = TMeshSprite::CreateFromPack(kPack, 54, 1001911, 500, 400, 150, 120, 19, false);
  OkButton =
      std::make_unique<TMeshButton>(kPack, 49, 48, 1001912, 1001913, 200, 100, 200, 400, 20, false);
  CancelButton =
      std::make_unique<TMeshButton>(kPack, 51, 50, 1001914, 1001915, 200, 100, 400, 400, 20, false);
  CountryLight = TMeshSprite::CreateFromPack(kPack, 46, 1001907, 450, 80, 166, 351, 20, false);
  NameLight = TMeshSprite::CreateFromPack(kPack, 46, 1001907, 450, 80, 165, 264, 20, false);
  OkButton->SetHitMargins(30, 20);
  CancelButton->SetHitMargins(30, 20);
}

// Focus is reset only here, not in Show, so a later form opens with the focus the last one left.
void TRecordInputMenu::Build() {
  CreatePictures();
  Focus = 1;
  LastBlink = 0;
  BlinkPeriod = 0.5L;
  CaretOn = true;
}

// A form that was open when the engine reopened comes back as it was.
void TRecordInputMenu::Rebuild() {
  CreatePictures();
  if (IsRecordEntryState(Program->AppState)) {
    Form->Show();
    OkButton->Show();
    CancelButton->Show();
  }
}

// The caret starts hidden; Frame turns it on after the first BlinkPeriod.
void TRecordInputMenu::Show() {
  Form->Show();
  OkButton->Show();
  CancelButton->Show();
  Program->AppState = StateRecordName;
  CaretOn = false;
}

void TRecordInputMenu::Hide() {
  Form->Hide();
  OkButton->Hide();
  CancelButton->Hide();
  NameLight->Hide();
  CountryLight->Hide();
  Rules->CongratsSprite->Hide();
}

// Focus stays within 1..4 and the state follows it. For example, Down from 2 gives Focus 3 and
// StateRecordEntry, where keys move between buttons instead of typing.
void TRecordInputMenu::MoveFocus(bool up) {
  if (up && Focus > 1)
    --Focus;
  if (!up && Focus < 4)
    ++Focus;
  Program->AppState = Focus == 1   ? StateRecordName
                      : Focus == 2 ? StateRecordCountry
                                   : StateRecordEntry;
}

void TRecordInputMenu::Accept() {
  // RecordsMenu shows NewLine in another colour, so the new entry stands out when the table is
  // next shown.
  InsertRecord(Program->RecordPosition, Name, Rules->Game->GetScore());
  Program->RecordsMenu->NewLine = static_cast<uint8_t>(Program->RecordPosition);
  Rules->Settings.Country = Country;
  // The world table is the game's own set's: another set's result stays in its own table.
  if (!GameSetChosen()) {
    Cancel();
    return;
  }
  Program->AppState = StateAskUpload;
  Hide();
  Program->ExitMenu->ShowDialog();
}

// Leaves the game scene, resets the game and restores every main-menu picture and the menu music.
// Accept also takes this path, so the record stays in the table.
void TRecordInputMenu::Cancel() {
  HideGameScene();
  Hide();
  Rules->Game->ResetGame();
  Program->AppState = StateMainMenu;
  Program->MainMenu->ShowButtons();
  for (auto& picture : Program->MenuPictures)
    picture->Show();
  Program->MenuBackgroundOn = true;
  PlayMusic("1");
}

// Keys take effect in the order Up, Down, Escape, then the lowest other key pressed.
void TRecordInputMenu::Type(std::string& field) {
  if (iKeyClick(kScanUp)) {
    MoveFocus(true);
    PlayMenuSound(Program->MenuMoveSound);
  }
  if (iKeyClick(kScanDown)) {
    MoveFocus(false);
    PlayMenuSound(Program->MenuMoveSound);
  }
  if (iKeyClick(kScanEscape)) {
    Cancel();
    return;
  }
  // The letter is appended only while the field has fewer than kMaxLetters characters; further
  // letters are dropped.
  const int32_t pressed = PressedKey();
  if (IsLetterKey(pressed) && field.size() < kMaxLetters) {
    const std::string capital = KeyName(static_cast<uint32_t>(pressed));
    // Bit 0 of the modifier state is read as Shift. Without it, 32 is added to the first
    // character, which in ASCII turns a capital into its small letter.
    const bool shift = (ModifierState() & 1) != 0;
    field += shift ? capital[0] : static_cast<char>(capital[0] + 32);
  }
  if (pressed == kScanBackspace && !field.empty())
    field.pop_back();
  // Enter in the name goes on to the country; Enter in the country goes to the OK button and stops
  // typing.
  if (pressed == kScanEnter) {
    Focus = Program->AppState == StateRecordName ? 2 : 3;
    Program->AppState = Focus == 2 ? StateRecordCountry : StateRecordEntry;
    CaretOn = false;
  }
}

void TRecordInputMenu::HandleKeys() {
  if (Program->AppState == StateRecordName) {
    Type(Name);
    return;
  }
  if (Program->AppState == StateRecordCountry) {
    Type(Country);
    return;
  }
  if (iKeyClick(kScanEscape)) {
    Cancel();
    return;
  }
  for (const bool up : {true, false}) {
    if (iKeyClick(up ? kScanUp : kScanDown)) {
      MoveFocus(up);
      PlayMenuSound(Program->MenuMoveSound);
    }
  }
  // Left on Cancel (4) moves up to OK, and Right on OK (3) moves down to Cancel. The other arrows
  // already went through the loop above.
  if ((Focus == 4 && iKeyClick(kScanLeft)) || (Focus == 3 && iKeyClick(kScanRight))) {
    MoveFocus(Focus == 4);
    PlayMenuSound(Program->MenuMoveSound);
  }
  if (!iKeyClick(kScanEnter))
    return;
  // Enter on a field only restarts typing there; Focus is already 1 or 2.
  switch (Focus) {
    case 1:
      Program->AppState = StateRecordName;
      break;
    case 2:
      Program->AppState = StateRecordCountry;
      break;
    case 3:
      Accept();
      break;
    default:
      Cancel();
      break;
  }
}

void TRecordInputMenu::Hover(long double mx, long double my, int32_t px, int32_t py) {
  const uint8_t before = Focus;
  // Hovering over a field also starts typing in it, because the state changes along with Focus.
  if (InNameField(mx, my, -4)) {
    Focus = 1;
    Program->AppState = StateRecordName;
  }
  if (InCountryField(mx, my, -4)) {
    Focus = 2;
    Program->AppState = StateRecordCountry;
  }
  if (OkButton->HitTest(px, py))
    Focus = 3;
  if (CancelButton->HitTest(px, py))
    Focus = 4;
  // The move sound plays only when the focus really changes, not on every pointer move.
  if (Focus != before)
    PlayMenuSound(Program->MenuMoveSound);
}

void TRecordInputMenu::Click(long double mx, long double my, int32_t px, int32_t py) {
  if (InNameField(mx, my, -2))
    Program->AppState = StateRecordName;
  if (InCountryField(mx, my, -3.5L))
    Program->AppState = StateRecordCountry;
  if (OkButton->HitTest(px, py)) {
    Accept();
    return;
  }
  if (CancelButton->HitTest(px, py))
    Cancel();
}

void TRecordInputMenu::PrintField(const std::string& field, float y, uint8_t focus,
                                  AppStateValue typingState) {
  // Centres the text by its length. For example, 10 letters start at x -3.0 and an empty field at
  // 0.
  const float x = -0.3f * static_cast<float>(field.size());
  if (Program->AppState == typingState) {
    Highlight();
    // A typed field is always highlighted, and the caret shows as an appended "I" on every other
    // blink.
    Print(CaretOn ? field + "I" : field, x, y);
  } else {
    if (Focus == focus)
      Highlight();
    else
      Plain();
    Print(field, x, y);
  }
}

void TRecordInputMenu::Frame() {
  if (Focus == 1)
    NameLight->Show();
  else
    NameLight->Hide();
  if (Focus == 2)
    CountryLight->Show();
  else
    CountryLight->Hide();
  if (Focus == 3)
    OkButton->HoverOn();
  else
    OkButton->HoverOff();
  if (Focus == 4)
    CancelButton->HoverOn();
  else
    CancelButton->HoverOff();
  OkButton->Animate();
  CancelButton->Animate();

  if (Program->AppState == StateRecordName || Program->AppState == StateRecordCountry) {
    const long double now = iSystemTimer();
    // The caret blinks only while typing, so in StateRecordEntry it stays as it last was.
    if (now - LastBlink > BlinkPeriod) {
      LastBlink = now;
      CaretOn = !CaretOn;
    }
  }

  iPrintsHide();
  Plain();
  const int32_t score = Rules->Game->GetScore();
  // Shifts the score line left by 0.3 for each digit of score/1000. For example, 12345 gives "12",
  // two digits, so x is -5.8; 999 gives "0", one digit, so x is -5.5.
  const auto thousands = static_cast<float>(std::to_string(score / 1000).size());
  Print("Your score is " + std::to_string(score), -5.2f - 0.3f * thousands, 4.0f);
  Print("Please enter your name:", -7.5f, 1.5f);
  PrintField(Name, -0.15f, 1, StateRecordName);
  Plain();
  Print("Your country:", -4.0f, -2.0f);
  PrintField(Country, -3.65f, 2, StateRecordCountry);
}

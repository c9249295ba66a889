/*
 * Builds and drives the help panel that slides in beside the main menu: a frame, a title, six page
 * pictures and a previous and a next button. CreatePictures makes the sprites and records their
 * home positions, and Place moves them all by the current slide offset whenever Frame's StepSlide
 * reports that Slide changed. PageNo picks the one page ShowOnlyPage makes visible, and Focus
 * picks the button the keyboard acts on. HandleKeys, Hover and Click move Focus or turn the page,
 * wrapping from 6 back to 1 and from 1 to 6; Leave hands the keys back to the main menu.
 */
#include "menus/help_menu.h"

#include <string>

#include "app/app_state.h"
#include "app/input_keys.h"
#include "app/program.h"
#include "app/startup_scene.h"
#include "engine/engine.h"
#include "menus/main_menu.h"
#include "menus/menu_sound.h"
#include "sprites/screen_placement.h"

namespace {

constexpr const char* kPack = "data\\Forms.dat";

// One entry per page, indexed by page number minus one: the picture file, the width passed to the
// sprite, and a shift that Place adds to the shared home x.
struct PageLayout {
  const char* file;
  float width;
  float shiftX;  // the wider pages sit a little left of page 1, page 6 a little right
};

constexpr std::array<PageLayout, THelpMenu::kPages> kPageLayout = {{
    {"data\\Over1.png", 323, 0},
    {"data\\Over2.png", 323, 0},
    {"data\\Over3.png", 323, 0},
    {"data\\Over4.png", 343, -10},
    {"data\\Over5.png", 343, -10},
    {"data\\Over6.png", 333, 5},
}};

}  // namespace

void THelpMenu::CreatePictures() {
  FrameSprite = TMeshSprite::CreateFromPack(kPack, 1, 1000003, 500, 400, 325, 170, 1, false);
  iMeshTextureModeSet(FrameSprite->Mesh, 4);
  Title = TMeshSprite::CreateFromPack(kPack, 41, 1001418, 400, 100, 380, 75, 2, false);
  for (int i = 0; i < kPages; ++i)
    Pages[i] =
        TMeshSprite::Create(kPageLayout[i].file, kPageLayout[i].width, 241, 405, 210, 2, false);
  iMeshTextureModeSet(Pages[0]->Mesh, 4);
  BackButton =
      std::make_unique<TMeshButton>(kPack, 17, 16, 1001419, 1001420, 300, 200, 315, 400, 2, false);
  NextButton =
      std::make_unique<TMeshButton>(kPack, 19, 18, 1001421, 1001422, 300, 200, 540, 400, 2, false);
  BackButton->SetHitMargins(30, 20);
  NextButton->SetHitMargins(30, 20);

  // CreatePictures runs again on Rebuild, so the list is emptied first; otherwise it would still
  // hold the entries of the old sprites.
  Fixed.clear();
  Fixed.push_back(AtHome(*FrameSprite));
  Fixed.push_back(AtHome(*Title));
  AddAtHome(Fixed, *BackButton);
  AddAtHome(Fixed, *NextButton);
  // All pages share page 1's home, and Place adds each page's shiftX to it: page 4 sits at
  // PageHomeX + d - 10, page 6 at PageHomeX + d + 5.
  PageHomeX = Pages[0]->ScreenX();
  PageHomeY = Pages[0]->ScreenY();

  // The pages start hidden; Rebuild shows the current one again when the panel is open.
  FrameSprite->Show();
  Title->Show();
  BackButton->Show();
  NextButton->Show();
  for (auto& page : Pages)
    page->Hide();
}

void THelpMenu::Place() {
  // Every fixed picture and every page moves by the same offset d, so the panel travels as one
  // piece.
  const float d = SlideOffset(Slide);
  PlaceSlid(Fixed, d);
  for (int i = 0; i < kPages; ++i)
    SetMeshScreenPos(Pages[i]->Mesh, PageHomeX + d + kPageLayout[i].shiftX, PageHomeY);
}

void THelpMenu::Build() {
  // Build resets page, focus and slide; Rebuild keeps them and only replaces the pictures.
  Focus = 1;
  PageNo = 1;
  Open = false;
  Slide = 0;
  CreatePictures();
  Place();
}

void THelpMenu::Rebuild() {
  CreatePictures();
  Place();
  if (Open)
    ShowOnlyPage(PageNo);
}

void THelpMenu::ShowOnlyPage(int page) {
  for (auto& picture : Pages)
    picture->Hide();
  Pages[page - 1]->Show();
}

void THelpMenu::OpenPanel() {
  Open = true;
  // Slide restarts from 1 on each opening rather than continuing from its current value.
  Slide = 1;
  PageNo = 1;
  ShowOnlyPage(1);
}

void THelpMenu::ClosePanel() {
  Open = false;
  // Only a Slide of exactly 100 is changed, to 99; a panel that is still sliding keeps its value.
  if (Slide == 100)
    Slide = 99;
  for (auto& page : Pages)
    page->Hide();
}

void THelpMenu::TurnPage(bool back) {
  // Wraps at both ends: Back on page 1 gives page 6, Next on page 6 gives page 1.
  if (back)
    PageNo = PageNo == 1 ? kPages : PageNo - 1;
  else
    PageNo = PageNo == kPages ? 1 : PageNo + 1;
  ShowOnlyPage(PageNo);
  PlayMenuSound(Program->MenuSelectSound);
}

void THelpMenu::Navigate(bool left) {
  // Left with the focus on Next only moves the focus to Back; a second Left, with the focus
  // already on Back, turns back a page. Right works the same way towards Next.
  if (left) {
    if (Focus == 2)
      Focus = 1;
    else
      TurnPage(true);
  } else {
    if (Focus == 1)
      Focus = 2;
    else
      TurnPage(false);
  }
}

void THelpMenu::Leave() {
  ClosePanel();
  Program->MainMenu->ShowButtons();
  // The buttons are shown again and the state goes back before the panel has finished sliding out;
  // Frame keeps moving it.
  Program->AppState = StateMainMenu;
}

void THelpMenu::Frame() {
  // The slide runs in any state, so the panel keeps sliding out after Leave; button glow and the
  // page number only appear while the help state has the keys.
  if (StepSlide(Open, Slide))
    Place();
  if (Program->AppState != StateHelp)
    return;
  if (Focus == 1) {
    BackButton->HoverOn();
    NextButton->HoverOff();
  } else {
    NextButton->HoverOn();
    BackButton->HoverOff();
  }
  BackButton->Animate();
  NextButton->Animate();
  PrintPageNumber();
}

// Between the two buttons, where the eye goes to turn the page; it slides with the panel.
void THelpMenu::PrintPageNumber() const {
  // For example "3 / 6".
  const std::string number = std::to_string(PageNo) + " / " + std::to_string(kPages);
  const float scale = 0.4f;
  // Dividing the slide offset by 25 turns screen pixels into print units, so the number moves with
  // the panel.
  const float centre = 7.08f + SlideOffset(Slide) / 25;
  iPrintColorSet(0.6f, 0.85f, 1, 1);
  // Each character is taken as scale units wide: "3 / 6" has 5 characters, so the text starts 5 *
  // 0.4 / 2 = 1.0 left of centre.
  iPrint(number.c_str(), Vec2f{centre - static_cast<float>(number.size()) * scale / 2, -8.2f},
         Vec2f{scale, scale}, 0.1f, Rules->MenuFont);
  // The colour goes back to white so later prints are not tinted.
  iPrintColorSet(1, 1, 1, 1);
}

void THelpMenu::HandleKeys() {
  if (iKeyClick(kScanRight))
    Navigate(false);
  if (iKeyClick(kScanLeft))
    Navigate(true);
  // Enter turns the page towards the focused button: Focus 1 turns back, Focus 2 turns forward.
  if (iKeyClick(kScanEnter))
    TurnPage(Focus == 1);
  if (iKeyClick(kScanEscape))
    Leave();
}

void THelpMenu::Hover(int32_t px, int32_t py) {
  // The move sound plays only when the pointer actually changed the focus.
  const uint8_t before = Focus;
  if (BackButton->HitTest(px, py)) {
    Focus = 1;
    BackButton->HoverOn();
  } else {
    BackButton->HoverOff();
  }
  // Next is tested after Back, so where both are hit, Next gets the focus.
  if (NextButton->HitTest(px, py)) {
    Focus = 2;
    NextButton->HoverOn();
  } else {
    NextButton->HoverOff();
  }
  if (Focus != before)
    PlayMenuSound(Program->MenuMoveSound);
}

void THelpMenu::Click(int32_t px, int32_t py) {
  // A click turns the page from the button hit, whatever the focus is.
  if (NextButton->HitTest(px, py))
    TurnPage(false);
  if (BackButton->HitTest(px, py))
    TurnPage(true);
}

/*
 * Keeps the last link sent to the desktop and, when opening it failed, shows the exit dialog as a
 * notice that prints the address over several lines and offers to try again. RememberLink stores
 * the link in Program->LastLink, and ShowLinkFailure switches to StateLinkFailed only from the
 * main menu with its background on. PrintLinkFailure draws the lines every frame, and RetryLink
 * sends the stored link out again through LeaveWindowForShell.
 */
#include "menus/link_failure.h"

#include "app/app_state.h"
#include "app/program.h"
#include "app/startup_scene.h"
#include "app/web_links.h"
#include "engine/engine.h"
#include "menus/exit_menu.h"
#include "menus/main_menu.h"

namespace {

// At the dialog's smaller scale a character takes 0.45 print units: 34 of them fill most of the
// dialog's width.
constexpr size_t kLineWidth = 34;
constexpr float kAddressScale = 0.45f;

void PrintCentred(const std::string& text, float y, float scale, float spacing) {
  // Each character is taken as scale units wide: 34 characters at 0.45 start at x = -7.65.
  const float x = -static_cast<float>(text.size()) * scale / 2;
  iPrint(text.c_str(), Vec2f{x, y}, Vec2f{scale, scale}, spacing, Rules->MenuFont);
}

}  // namespace

void RememberLink(const char* target) {
  // A null target is stored as an empty string, and ShowLinkFailure does nothing while the link is
  // empty.
  Program->LastLink = target ? target : "";
}

std::string LinkAddress() {
  if (Program->LastLink.starts_with("mailto:"))
    return kHomePage;
  return Program->LastLink;
}

std::vector<std::string> AddressLines(std::string_view address, size_t width) {
  std::vector<std::string> lines;
  while (address.size() > width) {
    // Searching from index 1 finds a '?' in positions 1..width-1 and breaks just before it. A '?'
    // at position 0 is ignored, so no line is ever empty: with width 10, "abcdef?x=12345" gives
    // "abcdef" and "?x=12345".
    size_t cut = address.substr(1, width - 1).find_last_of('?');
    cut = cut == std::string_view::npos ? 0 : cut + 1;
    if (cut == 0) {
      const size_t slash = address.substr(0, width).find_last_of('/');
      // With no '?', the line ends after the last slash within width; with neither, it is cut hard
      // at width characters.
      cut = slash == std::string_view::npos ? width : slash + 1;
    }
    lines.emplace_back(address.substr(0, cut));
    address.remove_prefix(cut);
  }
  // The remainder is always added, so an empty address still gives one empty line.
  lines.emplace_back(address);
  return lines;
}

bool ShowLinkFailure() {
  if (Program->AppState != StateMainMenu || !Program->MenuBackgroundOn || Program->LastLink.empty())
    return false;
  iPrintsHide();
  Program->ExitMenu->ShowDialog();
  Program->AppState = StateLinkFailed;
  return true;
}

void RetryLink() {
  iPrintsHide();
  Program->ExitMenu->HideDialog();
  Program->AppState = StateMainMenu;
  // A copy is needed because LeaveWindowForShell stores its target back into Program->LastLink;
  // passing LastLink's own buffer would make it assign from itself.
  const std::string link = Program->LastLink;
  LeaveWindowForShell(link.c_str());
}

void PrintLinkFailure() {
  iPrintColorSet(1, 0, 0, 1);
  PrintCentred("No browser opened", 3.6f, 0.7f, 0.15f);
  iPrintColorSet(0, 0.5f, 1, 1);
  const std::vector<std::string> lines = AddressLines(LinkAddress(), kLineWidth);
  // The block is raised 0.35 for each extra line and the lines are 0.65 apart: three lines print
  // at 2.7, 2.05 and 1.4.
  float y = 2.0f + 0.35f * static_cast<float>(lines.size() - 1);
  for (const std::string& line : lines) {
    PrintCentred(line, y, kAddressScale, 0.1f);
    y -= 0.65f;
  }
  iPrintColorSet(1, 0, 0, 1);
  PrintCentred("Try again?", 0.4f, 0.7f, 0.15f);
  iPrintColorSet(1, 1, 1, 1);
}

// When no program on the desktop can open a web link, the game comes back and shows the address
// in its own dialog, so that the player can type it into a browser elsewhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Every link the game sends to the desktop passes here first.
void RememberLink(const char* target);
// The address the dialog shows for the last link: a mail leads to the home page it recommends.
std::string LinkAddress();
// The address in lines short enough for the dialog, broken before a query or after a slash
// where it can be.
std::vector<std::string> AddressLines(std::string_view address, size_t width);

// The desktop's opener failed on the last link. Shows the dialog if the player is still in the
// main menu, where leaving for a link put them, and says whether it did.
bool ShowLinkFailure();
// Yes in the dialog: sends the same link out again.
void RetryLink();
// The dialog's lines; printed every frame while it is on screen.
void PrintLinkFailure();

// Which build of the game this is, as the version control system names it, for the files the game
// writes (a replay names the build that recorded it).
#pragma once

#include <cstddef>
#include <string_view>

// At most kBuildIdentityMax bytes; "unknown" when the source was not in a git checkout.
inline constexpr size_t kBuildIdentityMax = 64;
std::string_view BuildIdentity();

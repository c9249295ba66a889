#include "replay/build_identity.h"

// The one file that sees the identity: a new commit recompiles this and nothing else.
#ifndef QB_BUILD_IDENTITY
#define QB_BUILD_IDENTITY "unknown"
#endif

static_assert(sizeof(QB_BUILD_IDENTITY) - 1 <= kBuildIdentityMax);

std::string_view BuildIdentity() {
  return QB_BUILD_IDENTITY;
}

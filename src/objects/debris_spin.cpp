/*
 * Spins a sprite 2 degrees per call, wrapping at 360, and lowers its alpha by fade times the frame
 * factor, stopping at 0, then applies that alpha.
 */
#include "objects/debris_spin.h"

#include "engine/engine.h"
#include "game/rules_context.h"

void SpinAndFade(const TMeshSprite& sprite, long double& spin, long double& alpha,
                 long double fade) {
  spin += 2;
  if (spin > 360)
    spin -= 360;
  iMeshEulerOrientationSet(sprite.Mesh, 0, 0, static_cast<float>(spin), "xyz");
  if (alpha > 0) {
    alpha -= Rules->FrameFactor * fade;
    if (alpha < 0)
      alpha = 0;
  }
  sprite.SetAlpha(static_cast<float>(alpha));
}

/*
 * Moves and animates one asteroid sprite according to the level's background type. Type 3 advances
 * the orbit phase by a fixed step per call and recomputes the point on the tilted ellipse. Type 1
 * moves along the heading, scaled by the frame factor, and retires the asteroid once it leaves a
 * margin around the playfield. Any other type leaves it untouched.
 */
#include "game/asteroid.h"

#include <cmath>
#include <numbers>

#include "engine/engine.h"
#include "game/game.h"
#include "game/rules_context.h"
#include "game/rules_io.h"
#include "sprites/screen_placement.h"

namespace {

constexpr long double kTwoPi = 2 * std::numbers::pi_v<long double>;
constexpr int32_t kPriority = 10;
constexpr float kWidthPx = 54, kHeightPx = 53;
constexpr int32_t kFrames = 12;
constexpr uint32_t kFrameMs = 70;
constexpr long double kOrbitStep = 0.01L;  // radians per step, whatever the step's length

}  // namespace

void TAsteroid::Setup() {
  Frame = 1;
  Rebuild();
  // Rebuild makes the sprite, but the asteroid stays inactive until the game launches it.
  Active = false;
}

void TAsteroid::Rebuild() {
  Sprite = TMeshSprite::CreateBare(kPriority);
  SetMeshScreenSize(Sprite->Mesh, kWidthPx, kHeightPx);
  iMeshTextureSet(Sprite->Mesh, Rules->Game->AsteroidTextures[static_cast<size_t>(Frame)]);
}

void TAsteroid::Place() const {
  SetMeshScreenPos(Sprite->Mesh, ToScreenX(X), ToScreenYRaised(Y));
}

void TAsteroid::Update() {
  switch (Rules->Game->BackgroundType) {
    case 3: {
      Phase += kOrbitStep;
      if (Phase > kTwoPi)
        Phase -= kTwoPi;
      // An ellipse with half axes Radius and 2 Radius, turned by Tilt, around (-2, -2).
      const TTurn& tilt = TiltTurn.Of(Tilt);
      X = Radius * std::cos(Phase) * tilt.Cos() - 2 * Radius * std::sin(Phase) * tilt.Sin() - 2;
      Y = Radius * std::cos(Phase) * tilt.Sin() + 2 * Radius * std::sin(Phase) * tilt.Cos() - 2;
      Place();
      Animate();
      break;
    }
    case 1:
      X += HeadingTurn.Of(Heading).Cos() * Speed * Rules->FrameFactor;
      Y += HeadingTurn.Of(Heading).Sin() * Speed * Rules->FrameFactor;
      Animate();
      Place();
      // The playfield reaches ±16 by ±12, so the drift ends 4 units past either side and 6 units
      // past the top or bottom.
      if (std::fabs(X) > 20 || std::fabs(Y) > 18) {
        Active = false;
        Sprite->Hide();
      }
      break;
    default:
      break;
  }
}

void TAsteroid::Animate() {
  const uint32_t now = Rules->Input->Now();
  // Unsigned subtraction keeps the age correct when the tick count wraps around.
  if (now - FrameTick <= kFrameMs)
    return;
  FrameTick = now;
  Frame = Frame >= kFrames ? 1 : Frame + 1;
  iMeshTextureReset(Sprite->Mesh);
  iMeshTextureSet(Sprite->Mesh, Rules->Game->AsteroidTextures[static_cast<size_t>(Frame)]);
}

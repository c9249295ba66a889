/*
 * Moves one bonus capsule of the pool. Setup and Rebuild make its sprite with the picture for its
 * kind and current frame, and Release brings it into play at a point. Update, called each step for
 * an active capsule, animates it and hands its effect to the paddle on contact; otherwise it lets
 * the capsule fall until it drops out below.
 */
#include "objects/bonus.h"

#include "engine/engine.h"
#include "game/game.h"
#include "game/rules_context.h"
#include "game/rules_io.h"
#include "objects/collision.h"
#include "objects/paddle.h"
#include "sprites/screen_placement.h"

namespace {

constexpr int32_t kPriority = 15;
constexpr float kWidthPx = 63, kHeightPx = 49;
constexpr uint8_t kFrames = 8;
constexpr uint32_t kFrameMs = 30;
constexpr long double kLostBelow = -14;

}  // namespace

void TBonus::Setup(BonusKind kind) {
  Frame = 1;
  Kind = kind;
  Rebuild();
  HalfHeight = 0.92L;
  HalfWidth = 0.88L;
}

void TBonus::Rebuild() {
  Sprite = TMeshSprite::CreateBare(kPriority);
  iMeshTextureSet(Sprite->Mesh,
                  Rules->Game->BonusTextures[static_cast<size_t>(Kind) - 1][Frame - 1]);
  SetMeshScreenSize(Sprite->Mesh, kWidthPx, kHeightPx);
  Place();
}

void TBonus::Place() const {
  SetMeshScreenPos(Sprite->Mesh, ToScreenX(X), ToScreenY(Y));
}

void TBonus::Release(long double x, long double y) {
  X = x;
  Y = y;
  Place();
  Active = true;
  Sprite->Show();
}

void TBonus::Update() {
  const uint32_t now = Rules->Input->Now();
  // Unsigned tick difference, so it stays right across a counter wrap; the frames step 1..8 and
  // then back to 1.
  if (now - FrameTime > kFrameMs) {
    FrameTime = now;
    Frame = Frame >= kFrames ? 1 : Frame + 1;
    iMeshTextureReset(Sprite->Mesh);
    iMeshTextureSet(Sprite->Mesh,
                    Rules->Game->BonusTextures[static_cast<size_t>(Kind) - 1][Frame - 1]);
  }

  // While the paddle is being destroyed the capsule hangs in the air and cannot be caught.
  TBita& paddle = *Rules->Game->Paddle;
  if (paddle.Dead)
    return;

  const CollisionBox paddleBox = BoxAround(paddle.X, paddle.Y, paddle.HalfWidth, paddle.HalfHeight);
  if (BoxesOverlap(BoxAround(X, Y, HalfWidth, HalfHeight), paddleBox)) {
    paddle.ApplyBonus(Kind);
    Active = false;
    Sprite->Hide();
    return;
  }

  // Falls kFallSpeed scaled by the frame factor; below -14 it leaves play with no effect.
  Y -= kFallSpeed * Rules->FrameFactor;
  Place();
  if (Y < kLostBelow) {
    Active = false;
    Sprite->Hide();
  }
}

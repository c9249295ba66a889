// A falling capsule released by a broken block. Caught by the paddle it applies its effect
// (TBita::ApplyBonus) and goes back to the pool. The game keeps 48, three of each kind 1..16.
#pragma once

#include <cstdint>
#include <memory>

#include "sprites/mesh_sprite.h"

// The sixteen capsules. Their numbers are the pool's order and pick the capsule's pictures.
enum class BonusKind : int32_t {
  ExtraBalls = 1,
  LargerPaddle = 2,
  SmallerPaddle = 3,
  FasterBalls = 4,
  SlowerBalls = 5,
  ExtraLife = 6,
  LoseLife = 7,
  Gun = 8,
  ArmouredBalls = 9,
  StickyPaddle = 10,
  MoreTime = 11,
  LessTime = 12,
  Points100 = 13,
  Points500 = 14,
  Escort = 15,
  Barrier = 16,
};
constexpr int32_t kBonusKinds = 16;

class TBonus {
 public:
  // How fast a capsule falls, playfield units per 13 ms step.
  static constexpr long double kFallSpeed = 0.1L;

  void Setup(BonusKind kind);
  // The engine was reopened: a new sprite with the current picture.
  void Rebuild();
  void Place() const;
  // One step: animation, then the catch or the fall. Only for an active bonus.
  void Update();
  // Brings a pool entry into play at a broken block.
  void Release(long double x, long double y);

  std::unique_ptr<TMeshSprite> Sprite;
  long double X = 0, Y = 0;        // centre, playfield units
  long double HalfHeight = 0.92L;  // playfield units
  long double HalfWidth = 0.88L;   // playfield units
  bool Active = false;             // falling in play
  BonusKind Kind = BonusKind::ExtraBalls;
  uint32_t FrameTime = 0;  // tick count (ms) of the last picture change
  uint8_t Frame = 1;       // picture 1..8
};

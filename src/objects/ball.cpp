#include "objects/ball.h"

#include <cmath>
#include <iterator>
#include <numbers>
#include <optional>

#include "engine/engine.h"
#include "game/game.h"
#include "game/random.h"
#include "game/rules_context.h"
#include "objects/block.h"
#include "objects/collision.h"
#include "objects/enemy.h"
#include "objects/paddle.h"
#include "persist/settings.h"
#include "sprites/particle_effect.h"
#include "sprites/screen_placement.h"

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
constexpr int32_t kPriority = 15;
constexpr float kSizePx = 100;
constexpr long double kBounceSparkTime = 0.3L;  // seconds
// Far above a double's rounding of playfield coordinates, far below a ball's step.
constexpr long double kZoneMargin = 0.001L;
constexpr long double kSpinAfterBounce = 2.0L;  // degrees per step
constexpr long double kSpinAfterSteer = 10.0L;  // degrees per step
// Part of the paddle's half width at each end where a ball inside the paddle is not pushed out.
constexpr long double kPaddleEdge = 0.8L;

enum class Reflection { Vertical, Horizontal, Reversal };
enum class Corner { TopLeft, TopRight, BottomRight, BottomLeft };

// `face` is the neighbour over the corner's top or bottom face, `side` the one beside it. With
// exactly one of them the ball hits the face left open; otherwise the heading decides, and a
// heading that points into the corner from outside sends the ball back the way it came.
Reflection CornerReflection(Corner corner, bool face, bool side, long double a) {
  if (side && !face)
    return Reflection::Vertical;
  if (face && !side)
    return Reflection::Horizontal;
  switch (corner) {
    case Corner::TopLeft:
      if (kPi / 2 < a && a < kPi)
        return Reflection::Reversal;
      if (a < kPi / 2)
        return Reflection::Vertical;
      return Reflection::Horizontal;
    case Corner::TopRight:
      if (kPi < a && a < 3 * kPi / 2)
        return Reflection::Reversal;
      if (a > 3 * kPi / 2)
        return Reflection::Vertical;
      return Reflection::Horizontal;
    case Corner::BottomRight:
      if (3 * kPi / 2 < a && a < 2 * kPi)
        return Reflection::Reversal;
      if ((kPi < a && a <= 3 * kPi / 2) || a >= 2 * kPi)
        return Reflection::Vertical;
      return Reflection::Horizontal;
    case Corner::BottomLeft:
      if (0 < a && a < kPi / 2)
        return Reflection::Reversal;
      if (a <= 0 || (kPi / 2 <= a && a < kPi))
        return Reflection::Vertical;
      return Reflection::Horizontal;
  }
  return Reflection::Horizontal;
}

// Every bounce is bent by 0.02 to 0.2 radians either way.
long double RandomDeflection() {
  const int32_t sign = 1 - 2 * Random(2);
  return sign * (Random(10) + 1) / 50.0L;
}

long double Reflect(Reflection reflection, long double a) {
  const long double d = RandomDeflection();
  switch (reflection) {
    case Reflection::Vertical:
      return kPi - a + d;
    case Reflection::Horizontal:
      // Deliberately not brought back into 0..2pi here; the next step does that once.
      return 4 * kPi - a + d;
    case Reflection::Reversal:
      return a + kPi + d;
  }
  return a;
}

Reflection ZoneReflection(size_t zone, const TNeighbours& n, long double a) {
  switch (zone) {
    case 0:
    case 1:
      return Reflection::Vertical;
    case 2:
    case 3:
      return Reflection::Horizontal;
    case 4:
      return CornerReflection(Corner::TopLeft, n.Top, n.Left, a);
    case 5:
      return CornerReflection(Corner::TopRight, n.Top, n.Right, a);
    case 6:
      return CornerReflection(Corner::BottomRight, n.Bottom, n.Right, a);
    default:
      return CornerReflection(Corner::BottomLeft, n.Bottom, n.Left, a);
  }
}

CollisionBox Zone(long double left, long double right, long double bottom, long double top) {
  return {static_cast<double>(top), static_cast<double>(left), static_cast<double>(bottom),
          static_cast<double>(right)};
}

// The level grid with the cells outside it read as empty.
int32_t GridCell(int32_t row, int32_t column) {
  if (row < 1 || row > kGridSize || column < 1 || column > kGridSize)
    return 0;
  return Rules->Game->LevelGrid[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

TNeighbours NeighboursOf(const TBlock& block) {
  const int32_t r = block.Row, c = block.Column;
  return {.Top = r >= 2 && GridCell(r - 1, c) != 0,
          .Right = c <= kGridSize - 1 && GridCell(r, c + 1) != 0,
          .Bottom = r <= kGridSize - 1 && GridCell(r + 1, c) != 0,
          .Left = c >= 2 && GridCell(r, c - 1) != 0};
}

bool Falling(long double angle) {
  return kPi / 2 < angle && angle < 3 * kPi / 2;
}

}  // namespace

void TBubble::Setup() {
  CreateEngineResources(false);
  Moving = InPlay = false;
  Radius = 0.4L;
  Mode = 0;
  Spin = 0;
  SpinStep = kSpinAfterBounce;
  SpeedLevel = 0;
  SparkLife = 0;
}

void TBubble::Rebuild() {
  CreateEngineResources(true);
  Place();
}

// A rebuilt trail differs a little from the first one (it sinks and shades to red); the colours
// are set again on every step anyway.
void TBubble::CreateEngineResources(bool rebuilt) {
  TParticleLook trail;
  trail.Capacity = 100;
  trail.Gravity = rebuilt ? Vec3f{0, -100, 80} : Vec3f{0, 0, 1000};
  trail.ColourFrom = {0, 0, 1};
  trail.ColourTo = rebuilt ? Vec3f{1, 0, 0} : Vec3f{0, 0, 1};
  trail.LifeTime = 0.2f;
  TEmitterLook trailEmitter;
  const float trailScale = rebuilt ? 0.15f : 0.2f;
  trailEmitter.ScaleFrom = trailEmitter.ScaleTo = {trailScale, trailScale};
  const TParticleEffect trailEffect = CreateParticleEffect(trail, trailEmitter);
  TrailParticles = trailEffect.Particles;
  TrailEmitter = trailEffect.Emitter;

  TParticleLook sparks;
  sparks.Gravity = {0, 0, -100};
  sparks.LifeTime = 0.2f;
  TEmitterLook sparkEmitter;
  sparkEmitter.ScaleFrom = sparkEmitter.ScaleTo = {0.05f, 0.05f};
  const TParticleEffect sparkEffect = CreateParticleEffect(sparks, sparkEmitter);
  SparkParticles = sparkEffect.Particles;
  SparkEmitter = sparkEffect.Emitter;

  for (int32_t slot = 1; slot <= 9; ++slot)
    Sounds[slot] = iSoundCreate("sound\\Block1.wav", 0);
  Sounds[kWallSound] = iSoundCreate("sound\\Block10.wav", 0);
  Sounds[kPaddleSound] = iSoundCreate("sound\\Bita_Sound.wav", 0);

  Sprite = TMeshSprite::CreateBare(kPriority);
  SetMeshScreenSize(Sprite->Mesh, kSizePx, kSizePx);
  const bool armoured = rebuilt && Mode == kArmoured;
  iMeshTextureSet(Sprite->Mesh,
                  armoured ? Rules->Game->BallTextureArmored : Rules->Game->BallTexture);
  // Made after the ball, so it is drawn over it.
  Glare = TMeshSprite::CreateBare(kPriority);
  SetMeshScreenSize(Glare->Mesh, kSizePx, kSizePx);
  iMeshTextureSet(Glare->Mesh, Rules->Game->BallTextureGlare);
}

void TBubble::Place() const {
  SetMeshScreenPos(Sprite->Mesh, ToScreenX(X), ToScreenY(Y));
  SetMeshScreenPos(Glare->Mesh, ToScreenX(X), ToScreenY(Y));
}

CollisionBox TBubble::PointAhead() {
  const long double v = Speed * Rules->FrameFactor;
  const TTurn& heading = Direction();
  return PointBox(X + heading.Sin() * v, Y + heading.Cos() * v);
}

std::optional<size_t> TBubble::ZoneAhead(const CollisionBox& probe, long double cx, long double cy,
                                         long double w, long double h) const {
  const long double r = Radius;
  const long double c = 1.41L * r;
  // Every zone lies within c of the box, so a probe farther off touches none: most boxes of a
  // level are told apart here without making their zones. The margin covers the zones' rounding.
  const long double reach = c + kZoneMargin;
  if (probe.Right < cx - w - reach || probe.Left > cx + w + reach || probe.Top < cy - h - reach ||
      probe.Bottom > cy + h + reach)
    return std::nullopt;
  // Strips first, then corners; the first zone the probe touches decides. The top-left zone is
  // 1.21 r high where every other corner reaches 1.41 r.
  const CollisionBox zones[] = {
      Zone(cx - w - r / 4, cx + w + r / 4, cy - h - r, cy - h),  // bottom strip
      Zone(cx - w - r / 4, cx + w + r / 4, cy + h, cy + h + r),  // top strip
      Zone(cx - w - r, cx - w, cy - h - r / 4, cy + h + r / 4),  // left strip
      Zone(cx + w, cx + w + r, cy - h - r / 4, cy + h + r / 4),  // right strip
      Zone(cx - w - c, cx - w, cy + h, cy + h + 1.21L * r),      // top-left corner
      Zone(cx + w, cx + w + c, cy + h, cy + h + c),              // top-right corner
      Zone(cx + w, cx + w + c, cy - h - c, cy - h),              // bottom-right corner
      Zone(cx - w - c, cx - w, cy - h - c, cy - h),              // bottom-left corner
  };
  for (size_t zone = 0; zone < std::size(zones); ++zone)
    if (BoxesOverlap(probe, zones[zone]))
      return zone;
  return std::nullopt;
}

void TBubble::BounceOff(bool respond, size_t zone, const TNeighbours& neighbours) {
  const long double r = Radius;
  const long double v = Speed * Rules->FrameFactor;
  if (respond) {
    SparkX = X + Direction().Sin() * (r + v);
    SparkY = Y + Direction().Cos() * (r + v);
    SparkLife = kBounceSparkTime;
  }
  SpinStep = kSpinAfterBounce;
  if (respond) {
    Angle = Reflect(ZoneReflection(zone, neighbours, Angle), Angle);
    X += Direction().Sin() * v;
    Y += Direction().Cos() * v;
    Place();
  }
}

bool TBubble::BounceOffBox(bool respond, const TNeighbours& neighbours, long double cx,
                           long double cy, long double w, long double h) {
  const std::optional<size_t> zone = ZoneAhead(PointAhead(), cx, cy, w, h);
  if (zone)
    BounceOff(respond, *zone, neighbours);
  return zone.has_value();
}

void TBubble::EmitTrail(float lifeTime) const {
  iParticleLifeTimeSet(TrailParticles, lifeTime);
  if (Mode == kArmoured)
    iParticleColorSet(TrailParticles, {239 / 255.0f, 84 / 255.0f, 11 / 255.0f}, {1, 0, 0});
  else
    iParticleColorSet(TrailParticles, {0, 0, 1}, {0, 0, 1});
  iParticleEmitterLocationSet(TrailEmitter, ParticlePoint(X, Y));
  iParticleEmitterEmit(TrailEmitter, 20, 0.5f);
}

void TBubble::EmitSparks() {
  if (SparkLife <= 0)
    return;
  iParticleEmitterLocationSet(SparkEmitter, ParticlePoint(SparkX, SparkY));
  iParticleEmitterEmit(SparkEmitter, 20, 0.5f);
  SparkLife -= Rules->FrameFactor * 0.013L;
}

void TBubble::PlaySound(int32_t slot) const {
  const int32_t sound = Sounds[static_cast<size_t>(slot)];
  iSoundVolumeSet(sound, EngineVolume(Rules->Settings.SoundVolume));
  iSoundPlayNow(sound, 0);
}

void TBubble::Update() {
  if (!Moving) {
    // Held on the paddle, which moves it.
    if (InPlay)
      EmitTrail(0.2f);
    return;
  }
  EmitTrail(Mode == kArmoured ? 0.5f : 0.2f);
  EmitSparks();

  Spin += SpinStep;
  if (Spin > 360)
    Spin -= 360;
  iMeshEulerOrientationSet(Sprite->Mesh, 0, 0, static_cast<float>(Spin), "xyz");

  if (Angle > 2 * kPi)
    Angle -= 2 * kPi;
  if (Angle < 0)
    Angle += 2 * kPi;

  if (!Collide())
    return;

  if (Y < -15 || std::fabs(X) > 17) {
    Moving = false;
    InPlay = false;
  }
}

bool TBubble::Collide() {
  // A ball inside the ceiling (put there by the push below, or by the deflection of a flat
  // bounce) on its way down leaves through the ceiling's face: bounced back up by it, it would run
  // along inside the ceiling for ever, out of the paddle's reach.
  const bool leavingCeiling = Y > 10 - Radius && Direction().Cos() < 0;
  if (!leavingCeiling && BounceOffBox(true, {}, 0, kCeilingY, 16, kCeilingHalfHeight)) {
    PlaySound(kWallSound);
    if (Y > 11)
      Y = 10.4L;
    return false;
  }
  if (Rules->Game->BarrierActive && BounceOffBox(true, {}, 0, -11.8L, 16, 1)) {
    PlaySound(kWallSound);
    Rules->Game->BarrierActive = false;
    Rules->Game->BarrierSprite->Hide();
    return false;
  }
  // The side walls reach from y = -7.8 up to 12; below them a ball beside the field is lost.
  if (BounceOffBox(true, {}, -kSideWallX, 2.1L, kSideWallHalfWidth, 9.9L)) {
    PlaySound(kWallSound);
    if (X < -15)
      X = -14.5L;
    return false;
  }
  if (BounceOffBox(true, {}, kSideWallX, 2.1L, kSideWallHalfWidth, 9.9L)) {
    PlaySound(kWallSound);
    if (X > 15)
      X = 14.5L;
    return false;
  }

  // Only a falling ball above the paddle's centre meets the paddle.
  const TBita& paddle = *Rules->Game->Paddle;
  if (Falling(Angle) && Y > paddle.Y &&
      BounceOffBox(true, {}, paddle.X, paddle.Y, paddle.HalfWidth, paddle.HalfHeight))
    return LeavePaddle();

  if (Rules->Game->EscortActive && Falling(Angle) && Y > Rules->Game->EscortY &&
      BounceOffBox(true, {}, Rules->Game->EscortX, Rules->Game->EscortY, 2.6L, 0.64L)) {
    PlaySound(kWallSound);
    if (BoxesOverlap(PointBox(X, Y),
                     BoxAround(Rules->Game->EscortX, Rules->Game->EscortY, 2, 0.56L)))
      Y += 1;
    return false;
  }

  return BounceOffEnemiesAndBlocks();
}

long double SteerOffPaddle(long double angle, uint8_t paddleMoveDir) {
  if (paddleMoveDir == TBita::kMovingLeft)
    angle -= kPi / 6;
  else if (paddleMoveDir == TBita::kMovingRight)
    angle += kPi / 6;
  // Too flat to the right becomes 45 degrees; too flat to the left (in 0..2pi terms) 315. A
  // negative heading left by the steering is not caught here.
  if (kPi / 3 < angle && angle < kPi)
    angle = kPi / 4;
  if (kPi < angle && angle < 5 * kPi / 3)
    angle = 7 * kPi / 4;
  return angle;
}

bool TBubble::LeavePaddle() {
  ++Touches;
  TBita& paddle = *Rules->Game->Paddle;
  if (paddle.Mode == TBita::kSticky) {
    Moving = false;
    Caught = true;
    const long double dx = X - paddle.X;
    Y = paddle.Y + paddle.HalfHeight + Radius - 0.1L;
    // The paddle is thinner near its ends, so a ball caught there rests lower.
    if (std::fabs(dx) > paddle.HalfWidth - kPaddleEdge)
      Y -= std::fabs(paddle.HalfWidth - std::fabs(dx));
    Place();
    return false;
  }

  paddle.Bump();
  // A ball that got into the paddle is pushed out above it instead of steered.
  if (BoxesOverlap(PointBox(X, Y), BoxAround(paddle.X, paddle.Y, paddle.HalfWidth - kPaddleEdge,
                                             paddle.HalfHeight))) {
    Y += 1;
    return false;
  }

  if (paddle.MoveDir == TBita::kMovingLeft || paddle.MoveDir == TBita::kMovingRight)
    SpinStep = kSpinAfterSteer;
  Angle = SteerOffPaddle(Angle, paddle.MoveDir);
  PlaySound(kPaddleSound);
  return true;
}

bool TBubble::BounceOffEnemiesAndBlocks() {
  const bool armoured = Mode == kArmoured;
  bool advance = true;

  for (auto& enemy : Rules->Game->Enemies) {
    if (!enemy->Active)
      continue;
    const bool hit =
        BounceOffBox(!armoured, {}, enemy->X, enemy->Y, enemy->HalfWidth, enemy->HalfHeight);
    advance = !hit;
    if (hit) {
      enemy->Hit();
      if (armoured)
        advance = true;
      break;
    }
  }

  // Blocks are tested even after an enemy bounce; each block missed lets the ball move on. The
  // ball moves only at a bounce, which ends the search.
  const CollisionBox probe = PointAhead();
  for (auto& block : Rules->Game->Blocks) {
    if (!block->Active)
      continue;
    // A block's neighbours matter only to a bounce off it.
    const std::optional<size_t> zone =
        ZoneAhead(probe, block->X, block->Y, block->HalfWidth, block->HalfHeight);
    advance = !zone;
    if (!zone)
      continue;
    BounceOff(!armoured, *zone, NeighboursOf(*block));
    ++Touches;
    const int32_t kind = block->Kind;
    const BlockNature nature = NatureOf(kind);
    const bool brick = nature != BlockNature::Wall && nature != BlockNature::Solid;
    PlaySound(brick ? kind : kWallSound);
    if (nature == BlockNature::Wall &&
        BoxesOverlap(PointBox(X, Y),
                     BoxAround(block->X, block->Y, block->HalfWidth, block->HalfHeight))) {
      Y -= 1;
      return false;
    }
    // A normal ball only bounces off a wall block; an armoured ball breaks it.
    if (nature != BlockNature::Wall || armoured)
      block->Hit();
    if (armoured)
      advance = true;
    break;
  }

  if (advance) {
    X += Direction().Sin() * Speed * Rules->FrameFactor;
    Y += Direction().Cos() * Speed * Rules->FrameFactor;
    Place();
  }
  return true;
}

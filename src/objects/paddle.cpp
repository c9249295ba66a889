/*
 * Drives the player's paddle. Setup makes its sprites, missiles, debris pieces, explosions, sounds
 * and exhaust, and Update runs once per step. A live paddle with no ball in play starts its
 * destruction. From then on Update only steps the flying pieces until they have flown out; then a
 * life is spent and a serve is prepared, or the game ends. Otherwise Update lifts the bump dip and
 * gun recoil after their delays, moves active missiles and steers. It then handles the fire click,
 * which launches resting balls and, in gun mode, shoots. ApplyBonus, called by a caught capsule,
 * changes size, mode, balls, lives, score and the game's timers.
 */
#include "objects/paddle.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "game/game.h"
#include "game/random.h"
#include "game/rules_context.h"
#include "game/rules_io.h"
#include "objects/ball.h"
#include "objects/debris_spin.h"
#include "persist/settings.h"
#include "sprites/particle_effect.h"
#include "sprites/screen_placement.h"

namespace {

constexpr int32_t kPriority = 15;
constexpr int32_t kPiecePriority = 16;
// A bump lowers the paddle by this for kBumpMs, and Update raises it back by the same amount.
constexpr long double kBumpDip = 0.1L;
constexpr uint32_t kBumpMs = 30;
constexpr uint32_t kRecoilMs = 60;
constexpr uint32_t kDeathTickMs = 100;
// Missiles still in flight are removed once the dead-time tick count passes this.
constexpr int32_t kDeathTicksBeforeMissilesGo = 5;
constexpr long double kLaunchLift = 0.3L;
// Speed given to every launched ball, the same 0.2 that speed level 0 gives in ApplyBonus.
constexpr long double kServeSpeed = 0.2L;
constexpr long double kMissileStart = 2.5L;  // above the paddle's centre

struct SizeLook {
  long double HalfWidth, HalfHeight;
  float BodyW, BodyH;      // pixels
  float GunW, GunH;        // pixels
  long double GunLift;     // the gun sits this far above the centre
  long double SideShot;    // offset of a side shot from the centre
  long double SecondSide;  // offset of the second side shot (size 4 only)
};

// Indexed by size - 1.
constexpr std::array<SizeLook, 4> kSizes = {{
    {2.8L, 0.64L, 140, 65, 91, 34, 1.9L, 1.5L, 0},
    {1.88L, 0.48L, 95, 50, 56, 25, 1.5L, 1.0L, 0},
    {3.68L, 0.56L, 185, 58, 139, 35, 1.9L, 2.0L, 0},
    {4.68L, 0.56L, 235, 57, 188, 42, 1.7L, 3.5L, 2.5L},
}};

// The size is 1-based, 1..4; only size 4 has a second side shot offset.
const SizeLook& LookOf(uint8_t size) {
  return kSizes[static_cast<size_t>(size - 1)];
}

struct PieceLook {
  float W, H;  // pixels
};
// Indexed by piece number (1-based) modulo 5.
constexpr std::array<PieceLook, 5> kPieces = {{{30, 26}, {35, 31}, {35, 26}, {26, 22}, {31, 33}}};

int32_t RandomSign() {
  return 1 - 2 * Random(2);
}

void SetTexture(const TMeshSprite& sprite, int32_t texture) {
  iMeshTextureReset(sprite.Mesh);
  iMeshTextureSet(sprite.Mesh, texture);
}

}  // namespace

void TBita::Setup() {
  CreateEngineResources();
  for (auto& missile : Missiles) {
    missile = std::make_unique<TBitaMissile>();
    missile->Setup();
  }
  Size = 1;
  Mode = kNormal;
  Body = TMeshSprite::CreateBare(kPriority);
  // The paddle tables take size and mode as they are, 1-based, without subtracting one.
  iMeshTextureSet(Body->Mesh, Rules->Game->PaddleTextures[Size][static_cast<size_t>(Mode)]);
  // Made after the body, so it is drawn over it.
  Gun = TMeshSprite::CreateBare(kPriority);
  iMeshTextureSet(Gun->Mesh, Rules->Game->PaddleGunTextures[Size]);
  SetSize(Size, Mode);
  Bumped = Firing = Dead = false;
  // Mode was normal only to give the body its picture and size. -1 then marks the unserved paddle:
  // Rebuild leaves the default body alone, and canShoot stays false.
  Mode = -1;
}

void TBita::Rebuild() {
  CreateEngineResources();
  for (auto& missile : Missiles)
    missile->Rebuild();
  Body = TMeshSprite::CreateBare(kPriority);
  // A fixed size first; SetSize below replaces it only when Mode holds a real mode.
  SetMeshScreenSize(Body->Mesh, 164, 48);
  iMeshTextureSet(Body->Mesh, Rules->Game->PaddleTextures[1][kNormal]);
  Gun = TMeshSprite::CreateBare(kPriority);
  iMeshTextureSet(Gun->Mesh, Rules->Game->PaddleGunTextures[Size]);
  // A reopen in the middle of a game keeps the paddle's own size and mode on screen, rather than
  // a normal paddle until the next serve.
  if (Mode >= kNormal && Mode <= kGun) {
    SetBodyTexture(Mode);
    SetSize(Size, Mode);
  }
  Place();
}

void TBita::CreateEngineResources() {
  for (int i = 1; i <= kPieceCount; ++i) {
    TPiece& piece = Pieces[static_cast<size_t>(i - 1)];
    piece.Sprite = TMeshSprite::CreateBare(kPiecePriority);
    // Pieces are numbered 1..15 and take looks and pictures by number modulo 5. Piece 10 gets the
    // size {30, 26} from slot 0 but picture 5, since a remainder of 0 is turned into 5 for the
    // texture only.
    const PieceLook& look = kPieces[static_cast<size_t>(i % 5)];
    SetMeshScreenSize(piece.Sprite->Mesh, look.W, look.H);
    iMeshTextureSet(piece.Sprite->Mesh,
                    Rules->Game->PaddleExtraTextures[static_cast<size_t>(i % 5 == 0 ? 5 : i % 5)]);
  }
  for (TExplosion& explosion : Explosions) {
    // Each explosion slot gets its own red and yellow burst; both are later placed at one random
    // point.
    const TParticleEffect red = CreateBurstEffect({1, 0, 0}, 1.0f, {0.3f, 0.3f}, {0.7f, 0.7f});
    const TParticleEffect yellow = CreateBurstEffect({1, 1, 0}, 1.0f, {0.2f, 0.2f}, {0.3f, 0.3f});
    explosion = {red.Particles, red.Emitter, yellow.Particles, yellow.Emitter};
  }
  Sounds[0] = iSoundCreate("sound\\bita_explo.wav", 0);
  // Kind 6, the extra life, has its own sound; the other fifteen kinds share one.
  for (size_t kind = 1; kind <= 16; ++kind)
    Sounds[kind] = iSoundCreate(kind == 6 ? "sound\\Bonus6.wav" : "sound\\Bonus1.wav", 0);
  Sounds[kShotSound] = iSoundCreate("sound\\Bita_Shot.wav", 0);
  const TParticleEffect exhaust = CreateJetExhaust({1, 1, 0}, {1, 0, 0});
  ExhaustParticles = exhaust.Particles;
  ExhaustEmitter = exhaust.Emitter;
}

void TBita::Place() const {
  SetMeshScreenPos(Body->Mesh, ToScreenX(X), ToScreenYRaised(Y));
  const long double recoil = Firing ? 0.2L : 0;
  // For size 1 the gun sits 1.9 above the centre, or 1.7 while it recoils.
  SetMeshScreenPos(Gun->Mesh, ToScreenX(X), ToScreenY(Y + LookOf(Size).GunLift - recoil));
}

void TBita::SetSize(uint8_t size, int32_t mode) {
  const SizeLook& look = LookOf(size);
  HalfWidth = look.HalfWidth;
  HalfHeight = look.HalfHeight;
  SetMeshScreenSize(Gun->Mesh, look.GunW, look.GunH);
  if (mode >= kNormal && mode <= kGun)
    SetMeshScreenSize(Body->Mesh, look.BodyW, look.BodyH);
}

void TBita::Bump() {
  if (Bumped)
    return;
  // Only one dip at a time: a second hit within the 30 ms does not lower it again, so the single
  // raise in Update brings it back exactly.
  Bumped = true;
  Y -= kBumpDip;
  Place();
  BumpTime = Rules->Input->Now();
}

void TBita::Update() {
  const uint32_t now = Rules->Input->Now();
  if (!Dead) {
    bool anyInPlay = false;
    for (const auto& ball : Rules->Game->Balls)
      anyInPlay = anyInPlay || ball->InPlay;
    // With no ball in play the paddle breaks at once, in the same step.
    if (!anyInPlay)
      StartDestruction();
  }
  // While dead nothing else runs: no steering, firing, missile moves or exhaust.
  if (Dead) {
    StepDestruction(now);
    return;
  }

  if (Bumped && now - BumpTime > kBumpMs) {
    Bumped = false;
    Y += kBumpDip;
    Place();
  }
  if (Firing && now - FireTime > kRecoilMs) {
    Firing = false;
    Place();
  }
  // Missiles move before the paddle steers and fires, so a missile shot in this step first moves
  // in the next.
  for (auto& missile : Missiles)
    if (missile->Active)
      missile->Update();

  Steer();
  Fire(now);

  iParticleEmitterLocationSet(ExhaustEmitter, ParticlePoint(X, Y - 1.2L));
  iParticleEmitterEmit(ExhaustEmitter, 100, 1.0f);
}

void TBita::StartDestruction() {
  Dead = true;
  Gun->Hide();
  Body->Hide();
  iSoundPlayNow(Sounds[0], 0);
  // BumpTime now serves as the clock of the 100 ms death ticks; at 0, any tick count above 100
  // counts one on the first step.
  BumpTime = 0;
  for (const TExplosion& explosion : Explosions) {
    const int32_t sx = RandomSign();
    // Explosions land up to 1.9 units left or right and up to 0.9 up or down from the centre,
    // counting Random(n) as 0..n-1.
    const long double dx = sx * Random(20) / 10.0L;
    const int32_t sy = RandomSign();
    const long double dy = sy * Random(10) / 10.0L;
    const Vec3f at = ParticlePoint(X + dx, Y + dy);
    iParticleEmitterLocationSet(explosion.Emitter1, at);
    iParticleEmitterLocationSet(explosion.Emitter2, at);
  }
  for (int i = 0; i < kPieceCount; ++i) {
    TPiece& piece = Pieces[static_cast<size_t>(i)];
    piece.Alpha = 1.0L;
    piece.Spin = Random(360);
    iMeshEulerOrientationSet(piece.Sprite->Mesh, 0, 0, static_cast<float>(piece.Spin), "xyz");
    piece.X = X;
    piece.Y = Y;
    piece.Distance = 0;
    piece.Active = true;
    // A heading in tenths of a radian, 0 to 5.9.
    piece.Direction = Random(60) / 10.0L;
    piece.Sprite->Show();
    PlacePiece(i);
  }
}

// Odd-numbered pieces (counting from 1) fly twice as far as even ones.
void TBita::PlacePiece(int i) const {
  const TPiece& piece = Pieces[static_cast<size_t>(i)];
  // At Distance 0.5, piece 0 is 6 units out and piece 1 is 3.
  const long double spread = i % 2 == 0 ? 12 : 6;
  const long double reach = piece.Distance * spread;
  SetMeshScreenPos(piece.Sprite->Mesh, ToScreenX(piece.X + std::cos(piece.Direction) * reach),
                   ToScreenYRaised(piece.Y + std::sin(piece.Direction) * reach));
}

void TBita::StepDestruction(uint32_t now) {
  // One death tick per 100 ms of tick time, whatever the frame factor.
  if (now - BumpTime > kDeathTickMs) {
    BumpTime = now;
    if (++DeathTicks > kDeathTicksBeforeMissilesGo) {
      for (auto& missile : Missiles) {
        missile->Active = false;
        missile->Sprite->Hide();
      }
    }
  }
  // Explosions emit only early in the flight: at frame factor 1 Distance grows 0.013 a step, so
  // they emit for 24 steps.
  if (Pieces[0].Distance < 0.3L) {
    for (const TExplosion& explosion : Explosions) {
      iParticleEmitterEmit(explosion.Emitter1, 100, 0.3f);
      iParticleEmitterEmit(explosion.Emitter2, 100, 0.3f);
    }
  }
  for (int i = 0; i < kPieceCount; ++i) {
    TPiece& piece = Pieces[static_cast<size_t>(i)];
    PlacePiece(i);
    SpinAndFade(*piece.Sprite, piece.Spin, piece.Alpha, 0.01L);
    // At frame factor 1 the 77th step takes Distance to 1.001, past 1, which ends the flight; by
    // then the alpha, fading 0.01 a step, is about 0.23.
    piece.Distance += Rules->FrameFactor * 0.013L;
    if (piece.Distance > 1) {
      for (TPiece& p : Pieces) {
        p.Sprite->Hide();
        p.Active = false;
      }
      const int32_t lives = Rules->Game->GetLives();
      // With one life left the game ends and the count is not lowered; otherwise a serve is
      // prepared and a life is spent.
      if (lives > 1) {
        Rules->Game->PrepareServe();
        Rules->Game->SetLives(lives - 1);
      } else {
        EndGame();
      }
      return;
    }
  }
}

void TBita::EndGame() const {
  // The serve is prepared even when the game ends.
  Rules->Game->PrepareServe();
  Rules->GameOverSprite->Show();
  Rules->Game->GameEnded = true;
  iSoundPlay(Rules->Game->SoundGameOver, 0);
}

// The mouse only chooses a direction and is pulled back to the centre every step. With the system
// cursor a chosen direction holds until a step finds the cursor exactly at the centre.
void TBita::Steer() {
  TRulesInput& input = *Rules->Input;
  input.DropButtonClicks();
  // A nonzero Windowed setting means the system cursor is in use.
  const bool systemCursor = Rules->Settings.Windowed != 0;
  const long double offset = input.PointerOffset(systemCursor);
  const uint8_t pointerDir = offset < 0 ? kMovingLeft : offset > 0 ? kMovingRight : kStill;
  // With the system cursor a new pointer direction is taken only once MouseDir is still; without
  // it, MouseDir follows the pointer every step.
  if (!systemCursor || MouseDir == kStill)
    MouseDir = pointerDir;

  const bool leftKey = input.KeyDown(Rules->Settings.KeyLeft);
  const bool rightKey = input.KeyDown(Rules->Settings.KeyRight);
  // A long step would carry the paddle past its reach, into the wall; it stops at the reach.
  const auto move = [this](uint8_t dir, long double dx) {
    MoveDir = dir;
    // At X 12.9, a step of 0.3 to the right is cut to 0.1, ending at 13.
    dx = std::clamp(X + dx, -kReach, kReach) - X;
    X += dx;
    Place();
    // Balls resting on the paddle, in play but not moving, are carried by the same amount.
    for (auto& ball : Rules->Game->Balls) {
      if (ball->InPlay && !ball->Moving) {
        ball->X += dx;
        ball->Place();
      }
    }
  };
  if ((leftKey || MouseDir == kMovingLeft) && X > -kReach)
    move(kMovingLeft, -kSpeed * Rules->FrameFactor);
  if ((rightKey || MouseDir == kMovingRight) && X < kReach)
    move(kMovingRight, kSpeed * Rules->FrameFactor);
  if (!leftKey && !rightKey && MouseDir == kStill)
    MoveDir = kStill;

  if (offset == 0)
    MouseDir = kStill;
  input.CentrePointer(systemCursor);
}

void TBita::Fire(uint32_t now) {
  // Either a fire key click or a pointer click launches resting balls and shoots.
  if (!Rules->Input->KeyClicked(Rules->Settings.KeyFire) && !Rules->Input->PointerClicked())
    return;
  for (auto& ball : Rules->Game->Balls) {
    if (!ball->InPlay || ball->Moving)
      continue;
    ball->Moving = true;
    // A caught ball leaves the way it bounced off.
    if (!ball->Caught)
      ball->Angle = 0;
    // A launched ball is raised 0.3 units and given the serve speed, whatever its speed level.
    ball->Y += kLaunchLift;
    ball->Speed = kServeSpeed;
  }
  // Each shot checks again: the one that empties the gun ends the volley.
  const auto canShoot = [this] { return Rules->Game->GetShots() > 0 && Mode == kGun; };
  // Every size fires a side shot; size 4 adds a centre shot and a second side shot. With size 4
  // and 2 shots left, only the side and centre shots fire, and the second of them empties the gun.
  if (canShoot())
    Shoot(ShotKind::Side, now);
  if (Size == 4) {
    if (canShoot())
      Shoot(ShotKind::Centre, now);
    if (canShoot())
      Shoot(ShotKind::SecondSide, now);
  }
}

void TBita::Shoot(ShotKind kind, uint32_t now) {
  iSoundPlay(Sounds[kShotSound], 0);
  // Side shots alternate sides; the centre shot leaves the alternation alone. A size-4 volley from
  // GunSide false puts the side shot at X + 3.5, the centre at X and the second side at X - 2.5.
  if (kind != ShotKind::Centre)
    GunSide = !GunSide;
  Firing = true;
  FireTime = now;
  Place();

  TBitaMissile* missile = nullptr;
  for (auto& m : Missiles) {
    if (!m->Active) {
      missile = m.get();
      break;
    }
  }
  // With all ten in flight the gun still fires but spends nothing.
  if (missile == nullptr)
    return;
  long double offset = 0;
  if (kind == ShotKind::Side)
    offset = LookOf(Size).SideShot;
  if (kind == ShotKind::SecondSide)
    offset = LookOf(Size).SecondSide;
  missile->Active = true;
  missile->Y = Y + kMissileStart;
  missile->X = kind == ShotKind::Centre ? X : GunSide ? X + offset : X - offset;
  missile->Place();
  missile->Sprite->Show();
  Rules->Game->SetShots(Rules->Game->GetShots() - 1);
  // The last shot ends gun mode and hides the gun.
  if (Rules->Game->GetShots() == 0) {
    Mode = kNormal;
    SetBodyTexture(kNormal);
    Gun->Hide();
  }
}

void TBita::SetBodyTexture(int32_t mode) const {
  SetTexture(*Body, Rules->Game->PaddleTextures[Size][static_cast<size_t>(mode)]);
}

void TBita::ChangeSize(uint8_t size) {
  Size = size;
  SetBodyTexture(Mode);
  SetTexture(*Gun, Rules->Game->PaddleGunTextures[Size]);
  SetSize(Size, Mode);
}

// Two balls leave from the lowest ball in play, each into the lowest free slot, keeping the
// slot's speed and mode.
void TBita::AddExtraBalls() const {
  // The second pass searches again, so it takes the next free slot; with one free slot only one
  // ball is added.
  for (int n = 0; n < 2; ++n) {
    TBubble* free = nullptr;
    const TBubble* source = nullptr;
    for (auto& ball : Rules->Game->Balls) {
      if (!ball->InPlay && free == nullptr)
        free = ball.get();
      if (ball->InPlay && source == nullptr)
        source = ball.get();
    }
    if (free == nullptr)
      return;
    if (source != nullptr) {
      free->X = source->X;
      free->Y = source->Y;
    } else {
      // The last ball was lost in this very step: start from the top of the paddle.
      free->X = X;
      free->Y = Y + HalfHeight + free->Radius;
    }
    free->InPlay = true;
    free->Moving = true;
    // A random Angle from 0 to 2.9 in steps of 0.1.
    free->Angle = Random(30) / 10.0L;
    free->Place();
    free->Sprite->Show();
    free->Glare->Show();
  }
}

void TBita::ApplyBonus(BonusKind kind) {
  const auto number = static_cast<int32_t>(kind);
  // Numbers outside 1..16 are ignored, with no sound or score.
  if (number < 1 || number > kBonusKinds)
    return;
  iSoundPlayNow(Sounds[static_cast<size_t>(number)], 0);

  const int32_t score = Rules->Game->GetScore();
  // Penalties cost 150 points, floored at 0: 400 becomes 250 and 120 becomes 0. Other kinds give
  // 50, so Points100 gives 150 in all and Points500 gives 550.
  if (kind == BonusKind::SmallerPaddle || kind == BonusKind::LoseLife ||
      kind == BonusKind::LessTime)
    Rules->Game->SetScore(score > 150 ? score - 150 : 0);
  else
    Rules->Game->SetScore(score + 50);

  switch (kind) {
    case BonusKind::ExtraBalls:
      AddExtraBalls();
      break;
    case BonusKind::LargerPaddle:  // sizes grow 2 -> 1 -> 3 -> 4
      // The largest size, 4, stays as it is.
      if (Size == 1)
        ChangeSize(3);
      else if (Size == 2)
        ChangeSize(1);
      else if (Size == 3)
        ChangeSize(4);
      break;
    case BonusKind::SmallerPaddle:  // and shrink 4 -> 3 -> 1 -> 2
      // The smallest size, 2, stays as it is.
      if (Size == 1)
        ChangeSize(2);
      else if (Size == 3)
        ChangeSize(1);
      else if (Size == 4)
        ChangeSize(3);
      break;
    case BonusKind::FasterBalls:
    case BonusKind::SlowerBalls:
      for (auto& ball : Rules->Game->Balls) {
        // The speed level stays within -4..4 and changes in every ball slot, in play or not: level
        // 4 gives a speed of 0.3, level -4 gives 0.1.
        if (kind == BonusKind::FasterBalls && ball->SpeedLevel != 4)
          ++ball->SpeedLevel;
        if (kind == BonusKind::SlowerBalls && ball->SpeedLevel != -4)
          --ball->SpeedLevel;
        ball->Speed = 0.2L + 0.025L * ball->SpeedLevel;
      }
      break;
    case BonusKind::ExtraLife:
      if (Rules->Game->GetLives() < 99)
        Rules->Game->SetLives(Rules->Game->GetLives() + 1);
      break;
    case BonusKind::LoseLife:
      // With the last life this ends the game even while balls are still flying.
      if (Rules->Game->GetLives() < 2)
        EndGame();
      else
        Rules->Game->SetLives(Rules->Game->GetLives() - 1);
      break;
    case BonusKind::Gun:
      Mode = kGun;
      // Shots add up: a second gun bonus with 5 left leaves 17.
      Rules->Game->SetShots(Rules->Game->GetShots() + 12);
      SetBodyTexture(kGun);
      Gun->Show();
      SetSize(Size, Mode);
      break;
    case BonusKind::ArmouredBalls:
      // Every ball slot becomes armoured, in play or not.
      for (auto& ball : Rules->Game->Balls) {
        ball->Mode = TBubble::kArmoured;
        SetTexture(*ball->Sprite, Rules->Game->BallTextureArmored);
      }
      break;
    case BonusKind::StickyPaddle:
      // Sticky replaces gun mode; the shot count is kept, so a later gun bonus adds to it.
      Mode = kSticky;
      SetBodyTexture(kSticky);
      Gun->Hide();
      SetSize(Size, Mode);
      break;
    case BonusKind::MoreTime:
      Rules->Game->TimeLeft += 15;
      break;
    case BonusKind::LessTime:
      // TimeLeft is lowered by 15, with no floor here.
      Rules->Game->TimeLeft -= 15;
      break;
    case BonusKind::Points100:
      Rules->Game->SetScore(Rules->Game->GetScore() + 100);
      break;
    case BonusKind::Points500:
      Rules->Game->SetScore(Rules->Game->GetScore() + 500);
      break;
    case BonusKind::Escort:
      Rules->Game->EscortActive = true;
      Rules->Game->EscortSprite->Show();
      Rules->Game->EscortTime = 30;
      // The platform starts under the highest-numbered ball in play.
      for (auto it = Rules->Game->Balls.rbegin(); it != Rules->Game->Balls.rend(); ++it) {
        if ((*it)->InPlay) {
          Rules->Game->EscortX = (*it)->X;
          break;
        }
      }
      break;
    case BonusKind::Barrier:
      Rules->Game->BarrierActive = true;
      Rules->Game->BarrierSprite->Show();
      break;
    default:
      break;
  }
}

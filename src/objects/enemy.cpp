/*
 * Runs the pooled enemies. Setup gives an entry its kind, pool index and a first turn countdown,
 * and Release puts it into play with its kind's hit points. Update moves it along its heading each
 * step, takes a new random heading when the countdown runs out or a fixed, slightly randomised one
 * at the bounds, and animates it. Hit spends hit points; the last one scores the kind's points and
 * starts the blast that shares the enemy's pool index.
 */
#include "objects/enemy.h"

#include <array>
#include <cmath>
#include <numbers>

#include "engine/engine.h"
#include "game/game.h"
#include "game/random.h"
#include "game/rules_context.h"
#include "game/rules_io.h"
#include "persist/settings.h"
#include "sprites/screen_placement.h"

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
constexpr int32_t kPriority = 14;
constexpr int32_t kFrames = 5;
constexpr uint32_t kFrameMs = 51;

struct KindLook {
  float WidthPx, HeightPx;
  long double HalfHeight;
  int32_t HitPoints;  // when released
  int32_t Points;     // for the kill
};

// Indexed by kind - 1.
constexpr std::array<KindLook, 3> kKinds = {{
    {94, 65, 1.04L, 2, 50},
    {70, 70, 1.04L, 3, 75},
    {79, 81, 0.96L, 4, 100},
}};

// Kind must be 1..3; kind 2, for one, reads {70, 70, 1.04, 3, 75}.
const KindLook& LookOf(int32_t kind) {
  return kKinds[static_cast<size_t>(kind - 1)];
}

int32_t RandomSign() {
  // +1 or -1 when Random(2) yields 0 or 1.
  return 1 - 2 * Random(2);
}

// A heading near `base`: up to 0.4 radians either way.
long double AroundHeading(long double base) {
  const int32_t sign = RandomSign();
  return base + sign * Random(5) / 10.0L;
}

}  // namespace

void TEnemy::Setup(int32_t kind, int32_t index) {
  Kind = kind;
  Index = index;
  Rebuild();
  Active = false;
  HalfHeight = LookOf(Kind).HalfHeight;
  HalfWidth = 0.96L;
  Up = false;
  // With Random(n) counting 0..n-1, as the heading comment above takes it, there are 50 to 199
  // steps before the first random turn.
  Countdown = Random(150) + 50;
  Speed = 0.1L;
}

void TEnemy::Rebuild() {
  HitSound = iSoundCreate("sound\\EnemyHit.wav", 0);
  DeathSound = iSoundCreate("sound\\Enemy1.wav", 0);
  Sprite = TMeshSprite::CreateBare(kPriority);
  SetMeshScreenSize(Sprite->Mesh, LookOf(Kind).WidthPx, LookOf(Kind).HeightPx);
  iMeshTextureSet(Sprite->Mesh, Rules->Game->EnemyTextures[static_cast<size_t>(Kind - 1)][0]);
  Place();
}

void TEnemy::Place() const {
  SetMeshScreenPos(Sprite->Mesh, ToScreenX(X), ToScreenY(Y));
}

void TEnemy::Release(long double x, long double y) {
  X = x;
  Y = y;
  Place();
  Active = true;
  Sprite->Show();
  // Hit points are reset from the kind on every release: 2, 3 or 4 for kinds 1, 2, 3.
  HitPoints = LookOf(Kind).HitPoints;
}

void TEnemy::Update() {
  if (Countdown > 0)
    --Countdown;
  if (Countdown <= 0) {
    // A heading in hundredths of a radian, from 0 to just under 6.
    Angle = Random(600) / 100.0L;
    Countdown = Random(150) + 50;
  }

  // Each test may override the one before, so near a corner the later one wins.
  if (X > 12)
    Angle = AroundHeading(3 * kPi / 2);
  if (X < -12)
    Angle = AroundHeading(kPi / 2);
  if (Y > 10)
    Angle = AroundHeading(kPi);
  if (Y < -6)
    Angle = AroundHeading(0);

  const TTurn& heading = Turn.Of(Angle);
  X += heading.Sin() * Speed * Rules->FrameFactor;
  Y += heading.Cos() * Speed * Rules->FrameFactor;
  Place();

  // The pictures run 1-2-3-4-5-4-3-2-1-2-...; a fresh enemy (picture 0, backward) starts at 2.
  const uint32_t now = Rules->Input->Now();
  if (now - FrameTime >= kFrameMs) {
    FrameTime = now;
    if (Up) {
      // At picture 5 the increment reaches 6, which is turned into 4, and the run reverses; at 1
      // the decrement reaches 0, which turns into 2.
      if (++Frame > kFrames) {
        Frame = kFrames - 1;
        Up = false;
      }
    } else {
      if (--Frame < 1) {
        Frame = 2;
        Up = true;
      }
    }
    iMeshTextureReset(Sprite->Mesh);
    iMeshTextureSet(
        Sprite->Mesh,
        Rules->Game->EnemyTextures[static_cast<size_t>(Kind - 1)][static_cast<size_t>(Frame - 1)]);
  }
}

void TEnemy::Hit() {
  // A kind-1 enemy (2 hit points) survives the first hit with 1 left and dies on the second.
  if (HitPoints >= 2) {
    iSoundVolumeSet(HitSound, EngineVolume(Rules->Settings.SoundVolume));
    iSoundPlay(HitSound, 0);
    --HitPoints;
    return;
  }
  iSoundVolumeSet(DeathSound, EngineVolume(Rules->Settings.SoundVolume));
  iSoundPlay(DeathSound, 0);
  Rules->Game->SetScore(Rules->Game->GetScore() + LookOf(Kind).Points);
  Sprite->Hide();
  Active = false;
  // The blast with the enemy's own pool index restarts at age 0 where the enemy died; an index
  // outside the blast set leaves no blast.
  if (Index >= 0 && Index < kEnemyBlastCount) {
    TEnemyBlast& blast = Rules->Game->EnemyBlasts[static_cast<size_t>(Index)];
    blast.Active = true;
    blast.X = X;
    blast.Y = Y;
    blast.Age = 0;
  }
}

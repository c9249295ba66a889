// The sixteen bonuses: what catching each does (TBita::ApplyBonus), and the falling capsule.
#include <gtest/gtest.h>

#include "app/run_phase.h"
#include "game/rules_context.h"
#include "play_fixture.h"

namespace {

using BonusTest = PlayTest;

// Each kind is applied to a fresh game with 1000 points, so the score change shows only what that
// bonus pays or costs: kinds 3, 7 and 12 take 150, kind 13 adds 150, kind 14 adds 550 and the rest
// add 50.
TEST_F(BonusTest, PointsComeFirstAndTheHurtfulKindsCost150) {
  for (int32_t kind = 1; kind <= 16; ++kind) {
    SCOPED_TRACE(kind);
    SetUp();
    Rules->Game->SetLives(5);
    Rules->Game->SetScore(1000);
    Paddle().ApplyBonus(static_cast<BonusKind>(kind));
    const int32_t expected = kind == 3 || kind == 7 || kind == 12 ? 850
                             : kind == 13                         ? 1150
                             : kind == 14                         ? 1550
                                                                  : 1050;
    EXPECT_EQ(Rules->Game->GetScore(), expected);
  }
  // A cost larger than the score leaves 0.
  for (const int32_t score : {0, 100, 150, 151}) {
    Rules->Game->SetScore(score);
    Paddle().ApplyBonus(BonusKind::LessTime);
    EXPECT_EQ(Rules->Game->GetScore(), score > 150 ? score - 150 : 0) << score;
  }
}

TEST_F(BonusTest, SizeChangesFollowTheOrderTwoOneThreeFour) {
  struct Case {
    int32_t kind;
    uint8_t from, to;
  };
  // Kind 2 walks the sizes 2, 1, 3, 4 and kind 3 walks them back; at either end the size stays
  // put.
  const Case cases[] = {{2, 2, 1}, {2, 1, 3}, {2, 3, 4}, {2, 4, 4},
                        {3, 4, 3}, {3, 3, 1}, {3, 1, 2}, {3, 2, 2}};
  // Indexed by size, so entry 0 is unused; size 2 is the narrowest and size 4 the widest.
  const long double halfWidths[] = {0, 2.8L, 1.88L, 3.68L, 4.68L};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " from size " << int{c.from});
    Paddle().Size = c.from;
    // Setting Size alone would leave HalfWidth from the previous case, so SetSize makes the
    // starting width match the starting size.
    Paddle().SetSize(c.from, Paddle().Mode);
    Rules->Game->SetScore(1000);
    Paddle().ApplyBonus(static_cast<BonusKind>(c.kind));
    EXPECT_EQ(Paddle().Size, c.to);
    EXPECT_EQ(Paddle().HalfWidth, halfWidths[c.to]);
    // At the limit the bonus still pays or costs its points.
    EXPECT_EQ(Rules->Game->GetScore(), c.kind == 2 ? 1050 : 850);
  }
}

TEST_F(BonusTest, SpeedLevelsStopAtFourEitherWay) {
  // Six speed-ups stop at level 4, speed 0.2 + 4 x 0.025 = 0.3; ten slow-downs from there pass 0
  // and stop at -4, speed 0.1.
  for (int i = 0; i < 6; ++i)
    Paddle().ApplyBonus(BonusKind::FasterBalls);
  for (const auto& ball : Rules->Game->Balls) {
    EXPECT_EQ(ball->SpeedLevel, 4);
    EXPECT_EQ(ball->Speed, 0.2L + 0.025L * 4);
  }
  for (int i = 0; i < 10; ++i)
    Paddle().ApplyBonus(BonusKind::SlowerBalls);
  for (const auto& ball : Rules->Game->Balls) {
    EXPECT_EQ(ball->SpeedLevel, -4);
    EXPECT_EQ(ball->Speed, 0.2L - 0.025L * 4);
  }
}

TEST_F(BonusTest, LivesUpToNinetyNineAndTheLifeLosingKind) {
  Rules->Game->SetLives(98);
  Paddle().ApplyBonus(BonusKind::ExtraLife);
  EXPECT_EQ(Rules->Game->GetLives(), 99);
  Paddle().ApplyBonus(BonusKind::ExtraLife);
  EXPECT_EQ(Rules->Game->GetLives(), 99);

  Rules->Game->SetLives(2);
  Paddle().ApplyBonus(BonusKind::LoseLife);
  EXPECT_EQ(Rules->Game->GetLives(), 1);
  EXPECT_FALSE(Rules->Game->GameEnded);

  // With one life left it ends the game at once, although a ball is still flying.
  Fly(3, 0, 0, 0, 0.2L);
  Paddle().X = 5;
  Paddle().ApplyBonus(BonusKind::LoseLife);
  EXPECT_TRUE(Rules->Game->GameEnded);
  EXPECT_EQ(Rules->Game->GetLives(), 1);
  EXPECT_EQ(Paddle().X, 19) << "the serve was prepared";
}

TEST_F(BonusTest, ExtraBallsLeaveFromTheLowestBallInPlayIntoFreeSlots) {
  TBubble& source = Fly(4, 3, 2, 1, 0.3L);
  // Slot 4 is the lowest in play, so the new balls copy its position and not slot 7's at X -5.
  Ball(7).InPlay = true;
  Ball(7).X = -5;
  Paddle().ApplyBonus(BonusKind::ExtraBalls);
  for (const int slot : {0, 1}) {
    SCOPED_TRACE(slot);
    EXPECT_TRUE(Ball(slot).InPlay);
    EXPECT_TRUE(Ball(slot).Moving);
    EXPECT_EQ(Ball(slot).X, source.X);
    EXPECT_EQ(Ball(slot).Y, source.Y);
    EXPECT_GE(Ball(slot).Angle, 0);
    EXPECT_LE(Ball(slot).Angle, 2.9L);
  }
  // Two balls are added, into the first free slots 0 and 1; slot 2 stays free.
  EXPECT_FALSE(Ball(2).InPlay);

  // With one free slot only one ball is added.
  for (auto& ball : Rules->Game->Balls)
    ball->InPlay = true;
  Ball(19).InPlay = false;
  Paddle().ApplyBonus(BonusKind::ExtraBalls);
  EXPECT_TRUE(Ball(19).InPlay);
}

TEST_F(BonusTest, ModesOfThePaddle) {
  Rules->Game->SetShots(0);
  Paddle().ApplyBonus(BonusKind::Gun);
  EXPECT_EQ(Paddle().Mode, TBita::kGun);
  EXPECT_EQ(Rules->Game->GetShots(), 12);
  // Each gun bonus adds 12 shots to what is left.
  Paddle().ApplyBonus(BonusKind::Gun);
  EXPECT_EQ(Rules->Game->GetShots(), 24);

  Paddle().ApplyBonus(BonusKind::StickyPaddle);
  EXPECT_EQ(Paddle().Mode, TBita::kSticky);
  EXPECT_EQ(Rules->Game->GetShots(), 24) << "the shots stay for the next gun";
}

TEST_F(BonusTest, BallsTimeAndTheEscortAndBarrier) {
  Paddle().ApplyBonus(BonusKind::ArmouredBalls);
  for (const auto& ball : Rules->Game->Balls)
    EXPECT_EQ(ball->Mode, TBubble::kArmoured);

  Rules->Game->TimeLeft = 100;
  Paddle().ApplyBonus(BonusKind::MoreTime);
  EXPECT_EQ(Rules->Game->TimeLeft, 115);
  Paddle().ApplyBonus(BonusKind::LessTime);
  Paddle().ApplyBonus(BonusKind::LessTime);
  // Each time bonus is worth 15: 100 + 15 - 15 - 15 = 85.
  EXPECT_EQ(Rules->Game->TimeLeft, 85);

  // The escort starts under the highest-numbered ball in play.
  Fly(2, -4, 0, 0, 0.2L);
  // Slots 2 (X -4) and 6 (X 7) are in play; EscortX 7 shows slot 6 is chosen.
  Ball(6).InPlay = true;
  Ball(6).X = 7;
  Paddle().ApplyBonus(BonusKind::Escort);
  EXPECT_TRUE(Rules->Game->EscortActive);
  EXPECT_EQ(Rules->Game->EscortTime, 30);
  EXPECT_EQ(Rules->Game->EscortX, 7);

  Paddle().ApplyBonus(BonusKind::Barrier);
  EXPECT_TRUE(Rules->Game->BarrierActive);
}

TEST_F(BonusTest, CapsuleFallsAnimatesAndIsCaughtByThePaddle) {
  TBonus& bonus = BonusOf(13, 0);
  bonus.Release(0, -6);
  SetTicks(1000);
  bonus.Update();
  EXPECT_EQ(bonus.Frame, 2);
  // One update drops the capsule 0.1, from -6 to -6.1.
  EXPECT_NEAR(static_cast<double>(bonus.Y), -6.1, 1e-12);
  bonus.Update();
  EXPECT_EQ(bonus.Frame, 2) << "at most one picture per 30 ms";

  // Boxes touch once the capsule's bottom reaches the paddle's top: -10 + 0.64 + 0.92.
  int steps = 0;
  while (bonus.Active && steps < 100) {
    bonus.Update();
    ++steps;
  }
  EXPECT_FALSE(bonus.Active);
  EXPECT_EQ(Rules->Game->GetScore(), 150);
  EXPECT_LE(bonus.Y, -10 + 0.64L + 0.92L);
  EXPECT_GT(bonus.Y, -10 + 0.64L + 0.92L - 0.1L);
}

TEST_F(BonusTest, MissedCapsulesAreGoneBelowFourteen) {
  TBonus& bonus = BonusOf(13, 0);
  // One 0.1 step takes it to -14.05, past the limit, so it goes without scoring.
  bonus.Release(10, -13.95L);
  bonus.Update();
  EXPECT_FALSE(bonus.Active);
  EXPECT_EQ(Rules->Game->GetScore(), 0);
}

TEST_F(BonusTest, CapsulesHangInTheAirWhileThePaddleIsDestroyed) {
  TBonus& bonus = BonusOf(14, 0);
  bonus.Release(0, -9.5L);  // already touching the paddle
  // While the paddle is dead the capsule neither falls nor is caught, even though it overlaps.
  Paddle().Dead = true;
  for (int i = 0; i < 10; ++i)
    bonus.Update();
  EXPECT_TRUE(bonus.Active);
  EXPECT_EQ(bonus.Y, -9.5L);
  EXPECT_EQ(Rules->Game->GetScore(), 0);

  Paddle().Dead = false;
  bonus.Update();
  EXPECT_FALSE(bonus.Active);
  // Kind 14 pays 550 once the paddle is back.
  EXPECT_EQ(Rules->Game->GetScore(), 550);
}

}  // namespace

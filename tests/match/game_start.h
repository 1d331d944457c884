// The start of a game between the two copies of TTwoCopies, as the match
// tests need it again and again.
#pragma once

#include <gtest/gtest.h>

#include "tests/match/two_copies.h"

namespace zervik::testing {

inline constexpr int kWhiteColour = 0;
inline constexpr int kBlackColour = 1;

// Connects the two copies and lets `whiteSide` pick white first; the other
// copy then takes black and both games start.
inline void StartGame(TTwoCopies& two, int whiteSide) {
  two.Connect();
  ASSERT_TRUE(two.SettleScreens());
  ASSERT_EQ(two.Copy(whiteSide).PickColour(kWhiteColour), prWaitingForOpponent);
  ASSERT_TRUE(two.SettleScreens());
  ASSERT_EQ(two.Copy(1 - whiteSide).PickColour(kBlackColour), prGameStarts);
  ASSERT_TRUE(two.SettleScreens());
  ASSERT_EQ(two.Copy(whiteSide).GamesStarted(), 1);
  ASSERT_EQ(two.Copy(1 - whiteSide).GamesStarted(), 1);
  ASSERT_EQ(two.Copy(whiteSide).game.localColour, kWhiteColour);
}

}  // namespace zervik::testing

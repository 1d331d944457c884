// The notices of each way a game ends, on both copies: text, hold time and
// whether closing the notice hands the turn over, and the turn once every
// notice has closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game.h"
#include "tests/core/position_setup.h"
#include "tests/core/two_copies.h"

namespace zervik::testing {
namespace {

using Lines = std::vector<std::string>;

// "Мат 3000 turn 0": the text, the hold time and, when the notice hands
// the turn over as it closes, the turn it gives.
Lines Notices(const TRecordingServices& services) {
  Lines notices;
  for (const TBannerCall& b : services.banners) {
    std::string notice = b.text + " " + std::to_string(b.holdMs);
    if (b.setTurnOnClose) notice += b.turnValue ? " turn 1" : " turn 0";
    notices.push_back(notice);
  }
  return notices;
}

struct TPly {
  bool white;
  const char* from;
  const char* to;
};

struct TEndRow {
  const char* name;
  const char* fen;  // nullptr: the start position
  std::vector<TPly> plies;
  Lines whiteNotices;
  Lines blackNotices;
};

void PrintTo(const TEndRow& row, std::ostream* os) { *os << row.name; }

class GameEndNotices : public ::testing::TestWithParam<TEndRow> {};

TEST_P(GameEndNotices, OnBothCopies) {
  const TEndRow& row = GetParam();
  TTwoCopies copies;
  if (row.fen) {
    ASSERT_EQ(SetUpFromFen(copies.white.game, row.fen, 0), "");
    ASSERT_EQ(SetUpFromFen(copies.black.game, row.fen, 1), "");
  } else {
    copies.StartGames();
  }
  for (const TPly& ply : row.plies) {
    TCopy& mover = ply.white ? copies.white : copies.black;
    ASSERT_TRUE(mover.game.myTurn) << ply.from << "-" << ply.to;
    copies.Play(mover, ply.from, ply.to);
  }
  EXPECT_EQ(Notices(copies.white.services), row.whiteNotices);
  EXPECT_EQ(Notices(copies.black.services), row.blackNotices);
  for (const TCopy* copy : {&copies.white, &copies.black}) {
    EXPECT_TRUE(copy->game.gameOver);
    EXPECT_FALSE(copy->game.myTurn) << "the turn after every notice has closed";
  }
}

const char* const kRepeated = "Позиция на доске повторилась 3 раза 3000 turn 0";

// clang-format off
const TEndRow kEndRows[] = {
    {"Mate", nullptr,
     {{true, "f2", "f3"}, {false, "e7", "e5"}, {true, "g2", "g4"}, {false, "d8", "h4"}},
     {"Мат 3000 turn 0", "Вы проиграли 3000"},
     {"Мат 3000", "Вы победили 3000"}},
    {"Stalemate", "7k/8/6Q1/8/8/8/8/K7 w - -",
     {{true, "g6", "f7"}},
     {"Пат 3000"},
     {"Пат 3000 turn 0"}},
    // The rook takes the knight with check; the king takes the rook.
    {"BareKings", "4k3/8/8/8/8/8/3r4/3NK3 b - -",
     {{false, "d2", "d1"}, {true, "e1", "d1"}},
     {"Шах 1500 turn 1", "Ничья 5000 turn 0"},
     {"Ничья 5000 turn 0"}},
    {"Repetition", nullptr,
     {{true, "g1", "f3"}, {false, "g8", "f6"}, {true, "f3", "g1"}, {false, "f6", "g8"},
      {true, "g1", "f3"}, {false, "g8", "f6"}, {true, "f3", "g1"}, {false, "f6", "g8"},
      {true, "g1", "f3"}},
     {kRepeated, "Ничья 5000"},
     {kRepeated, "Ничья 5000"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Ends, GameEndNotices, ::testing::ValuesIn(kEndRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zervik::testing

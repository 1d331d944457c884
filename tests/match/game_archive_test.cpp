// Every game kept as PGN by both copies: the result of each way a game
// ends, games cut short as "*", the file written whole, and the game on the
// board for the record panel's menu.
#include "flow/game_archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/move_list.h"
#include "platform/base/atomic_file.h"
#include "protocol/match.h"
#include "tests/match/game_start.h"
#include "tests/match/two_copies.h"

namespace zervik::testing {
namespace {

constexpr int kWhite = 0;
constexpr int kBlack = 1;
// A received move is animated for 30 ticks of 15 ms; the extra 20 ms lets the last tick land
// before the next move is looked up.
constexpr int kAnimationMs = 30 * 15 + 20;

// Reads in binary mode so the PGN text is compared byte for byte; a file that cannot be opened
// gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  // The search resumes one character after each hit, so overlapping matches count too: "aa" in
  // "aaa" gives 2.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class GameArchiveTest : public ::testing::Test {
 protected:
  // Each test gets a folder named after itself and cleared first, so files left by an earlier run
  // cannot add games.
  void SetUp() override {
    folder = ::testing::TempDir() + "zervik-archive-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    for (int side : {kServer, kClient}) {
      // Each copy writes its own file, "games<side>.pgn", so the two records can be compared.
      archives[side] = std::make_unique<TGameArchive>(folder + "/games" + std::to_string(side) + ".pgn");
      archives[side]->site = "test";
      // A fixed clock makes the Date and Time tags predictable: tm_year counts from 1900 and
      // tm_mon from zero, so these fields give the tag values the tests check.
      archives[side]->now = [] {
        std::tm t{};
        t.tm_year = 126;
        t.tm_mon = 11;
        t.tm_mday = 12;
        t.tm_hour = 17;
        t.tm_min = 5;
        return t;
      };
      two.Copy(side).game.services.archive = archives[side].get();
    }
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  void Play(const std::string& move) {
    // Whichever copy has the turn plays, so callers list moves in order without naming a side.
    THeadlessCopy& copy = two.Server().game.myTurn ? two.Server() : two.Client();
    for (const TLocalMove& m : ListLocalMoves(copy.game))
      if (LongAlgebraic(copy.game, m) == move) {
        ASSERT_TRUE(copy.PlayMove(m)) << move;
        // The other copy must finish showing the move before the next call reads myTurn. Without
        // this, the wrong copy could be picked.
        two.Advance(kAnimationMs);
        return;
      }
    FAIL() << move << " is not legal here";
  }
  std::string Kept(int side) const { return ReadAll(folder + "/games" + std::to_string(side) + ".pgn"); }

  std::string folder;
  TTwoCopies two;
  std::unique_ptr<TGameArchive> archives[2];
};

TEST_F(GameArchiveTest, AMateIsKeptTheSameByBothCopies) {
  StartGame(two, kServer);
  two.Server().match.playerName = "Анна";
  // Fool's mate: black mates on the fourth half-move, giving the result 0-1.
  for (const char* move : {"f2f3", "e7e5", "g2g4", "d8h4"}) Play(move);
  ASSERT_TRUE(two.SettleBanners());
  const std::string kept = Kept(kServer);
  // Both files must be identical, even though only the server's player name was set.
  EXPECT_EQ(kept, Kept(kClient));
  EXPECT_NE(kept.find("[Result \"0-1\"]"), std::string::npos) << kept;
  EXPECT_NE(kept.find("[Date \"2026.12.12\"]"), std::string::npos);
  EXPECT_NE(kept.find("[Round \"1\"]"), std::string::npos);
  EXPECT_NE(kept.find("[Time \"17:05:00\"]"), std::string::npos);
  EXPECT_NE(kept.find("\n1. f3 e5 2. g4 Qh4# 0-1\n"), std::string::npos) << kept;
  // The finished game is written exactly once, not once per copy or per banner.
  EXPECT_EQ(Count(kept, "[Event "), 1);
}

TEST_F(GameArchiveTest, GamesCutShortAreKeptWithAStar) {
  StartGame(two, kServer);
  Play("e2e4");
  // The record panel's menu gives the running game with "*".
  const std::string running = archives[kServer]->GamePgn(two.Server().game);
  EXPECT_NE(running.find("\n1. e4 *\n"), std::string::npos) << running;
  EXPECT_EQ(archives[kServer]->gamesWritten, 0) << "nothing is written while a game runs";

  // A new game over it.
  ASSERT_TRUE(two.Server().RequestNewGame());
  ASSERT_TRUE(two.SettleScreens());
  two.Client().AnswerNewGame(true);
  ASSERT_TRUE(two.SettleScreens());
  ASSERT_EQ(two.Server().PickColour(kWhite), prWaitingForOpponent);
  ASSERT_TRUE(two.SettleScreens());
  ASSERT_EQ(two.Client().PickColour(kBlack), prGameStarts);
  ASSERT_TRUE(two.SettleScreens());
  ASSERT_EQ(two.Server().GamesStarted(), 2);
  Play("d2d4");

  // The opponent leaves during the second.
  two.Client().Leave();
  ASSERT_TRUE(two.SettleBanners());
  for (int side : {kServer, kClient}) {
    const std::string kept = Kept(side);
    EXPECT_EQ(Count(kept, "[Result \"*\"]"), 2) << kept;
    EXPECT_NE(kept.find("\n1. e4 *\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("[Round \"2\"]"), std::string::npos) << kept;
    EXPECT_NE(kept.find("\n1. d4 *\n"), std::string::npos) << kept;
  }
}

TEST_F(GameArchiveTest, AFileThatCannotBeWrittenIsReportedAndTheGameGoesOn) {
  // A directory at the server's file path makes every write there fail. The client's file is
  // unaffected.
  std::filesystem::create_directories(folder + "/games0.pgn");  // a folder where the file should be
  StartGame(two, kServer);
  for (const char* move : {"f2f3", "e7e5", "g2g4", "d8h4"}) Play(move);
  ASSERT_TRUE(two.SettleBanners());
  EXPECT_EQ(archives[kServer]->gamesWritten, 0);
  EXPECT_FALSE(archives[kServer]->lastError.empty());
  EXPECT_EQ(archives[kClient]->gamesWritten, 1);
  EXPECT_TRUE(two.Server().game.gameOver);
}

TEST(AtomicFile, AppendingKeepsWhatWasThereAndMakesTheFolders) {
  const std::string folder = ::testing::TempDir() + "zervik-atomic";
  std::filesystem::remove_all(folder);
  const std::string path = folder + "/deep/er/games.pgn";
  std::string error;
  ASSERT_TRUE(AppendToFileAtomically(path, "one\n", error)) << error;
  ASSERT_TRUE(AppendToFileAtomically(path, "two\n", error)) << error;
  EXPECT_EQ(ReadAll(path), "one\ntwo\n");
  // No temporary file is left behind.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/deep/er")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
  // A write that cannot happen leaves the file as it was.
  std::filesystem::permissions(folder + "/deep/er", std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_exec);
  const bool denied = !AppendToFileAtomically(path, "three\n", error);
  // Permissions are restored before checking so the final cleanup can delete the folder.
  std::filesystem::permissions(folder + "/deep/er", std::filesystem::perms::owner_all);
  if (::geteuid() != 0) {
    EXPECT_TRUE(denied);
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(ReadAll(path), denied ? "one\ntwo\n" : "one\ntwo\nthree\n");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zervik::testing

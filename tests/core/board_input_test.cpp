// Click-to-move, the squares a held piece may go to, the marks of the last
// move and of a king in check, the side to move, and a reply made while the
// check notice still holds the turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/game.h"
#include "tests/core/position_setup.h"
#include "tests/core/two_copies.h"

namespace zervik::testing {
namespace {

class BoardInput : public ::testing::Test {
 protected:
  void SetUp() override { two.StartGames(); }

  // A press and a release at the centre of a real square ("" = outside the
  // board), as a click in the window gives them.
  static void Click(TCopy& copy, std::string_view square) {
    int X = 2, Y = 2;
    if (!square.empty()) {
      X = copy.game.SquareLeft(copy.X(square)) + 30;
      Y = copy.game.SquareTop(copy.Y(square)) + 30;
    }
    copy.game.BoardPress(X, Y);
    copy.game.BoardRelease();
  }
  static std::uint8_t MarksOn(const TCopy& copy, std::string_view square) {
    return copy.game.BoardMarks()[copy.X(square)][copy.Y(square)];
  }
  static std::vector<std::string> MarkedSquares(const TCopy& copy, std::uint8_t bit) {
    std::vector<std::string> squares;
    for (char file = 'a'; file <= 'h'; ++file)
      for (char rank = '1'; rank <= '8'; ++rank) {
        const std::string square{file, rank};
        if (MarksOn(copy, square) & bit) squares.push_back(square);
      }
    return squares;
  }
  static int Piece(const TCopy& copy, std::string_view square) {
    return copy.game.board[copy.X(square)][copy.Y(square)];
  }

  TTwoCopies two;
};

TEST_F(BoardInput, ClicksChooseAPieceAndMoveIt) {
  struct TRow {
    const char* what;
    std::vector<const char*> clicks;
    const char* movedTo;   // where a white piece now stands; nullptr: no move
    const char* selected;  // the square still selected afterwards, or ""
  } rows[] = {
      {"pawn, then its target", {"e2", "e4"}, "e4", ""},
      {"knight, then its target", {"g1", "f3"}, "f3", ""},
      {"an illegal target sends it back", {"e2", "e5"}, nullptr, ""},
      {"the piece again lets go", {"e2", "e2"}, nullptr, ""},
      {"another own piece takes the choice", {"e2", "d2"}, nullptr, "d2"},
      {"... and moves when its target follows", {"e2", "d2", "d4"}, "d4", ""},
      {"outside the board lets go", {"e2", ""}, nullptr, ""},
      {"one click only chooses", {"b1"}, nullptr, "b1"},
  };
  for (const TRow& row : rows) {
    TTwoCopies fresh;
    fresh.StartGames();
    TCopy& white = fresh.white;
    for (const char* square : row.clicks) Click(white, square);
    SCOPED_TRACE(row.what);
    if (row.movedTo) {
      EXPECT_EQ(white.game.moveNumber, 1);
      EXPECT_GT(Piece(white, row.movedTo), 0);
      EXPECT_FALSE(white.game.myTurn);
      EXPECT_EQ(std::count_if(white.services.sent.begin(), white.services.sent.end(),
                              [](const std::string& m) { return m.rfind("hod", 0) == 0; }),
                1);
    } else {
      EXPECT_EQ(white.game.moveNumber, 0);
      EXPECT_TRUE(white.game.myTurn);
    }
    EXPECT_EQ(MarkedSquares(white, smSelected),
              std::string(row.selected).empty() ? std::vector<std::string>{}
                                                : std::vector<std::string>{row.selected});
    // Every picture stands exactly on a square: nothing was left mid-way.
    for (int k = 1; k <= kSpriteCount; ++k)
      if (!white.game.IsParked(k)) {
        EXPECT_EQ((white.game.spriteX[k] - white.game.boardLeft - 5) % 60, 0) << k;
        EXPECT_EQ((white.game.spriteY[k] - white.game.boardTop - 5) % 60, 0) << k;
      }
  }
}

TEST_F(BoardInput, AHeldOrChosenPieceShowsWhereItMayGo) {
  struct TRow {
    const char* fen;
    const char* square;
    std::vector<std::string> targets;
    std::vector<std::string> captures;
  } rows[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "g1", {"f3", "h3"}, {}},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2", {"e3", "e4"}, {}},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e1", {}, {}},
      // A pinned bishop may go nowhere; the king castles or captures.
      {"4r1k1/8/8/8/8/8/4B3/R3K2n w Q -", "e2", {}, {}},
      {"4r1k1/8/8/8/8/8/4B3/R3K2n w Q -", "e1", {"c1", "d1", "d2", "f1"}, {}},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "e4", {"e5"}, {"d5"}},
      // Promotion squares are listed once, not once per piece.
      {"1n2k3/P7/8/8/8/8/8/4K3 w - -", "a7", {"a8"}, {"b8"}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(std::string(row.fen) + " " + row.square);
    TCopy copy;
    ASSERT_EQ(SetUpFromFen(copy.game, row.fen, 0), "");
    Click(copy, row.square);
    EXPECT_EQ(MarkedSquares(copy, smSelected), std::vector<std::string>{row.square});
    EXPECT_EQ(MarkedSquares(copy, smTarget), row.targets);
    EXPECT_EQ(MarkedSquares(copy, smCaptureTarget), row.captures);
    // Switched off, the targets go and the choice stays.
    copy.game.showMoveTargets = false;
    EXPECT_TRUE(MarkedSquares(copy, smTarget | smCaptureTarget).empty());
    EXPECT_EQ(MarkedSquares(copy, smSelected), std::vector<std::string>{row.square});
    copy.game.showMoveTargets = true;
    Click(copy, row.square);
    EXPECT_TRUE(MarkedSquares(copy, smSelected | smTarget | smCaptureTarget).empty());
  }
}

TEST_F(BoardInput, TheDraggedPieceShowsItsTargetsUntilItIsDropped) {
  TCopy& white = two.white;
  ASSERT_TRUE(white.game.PickUpPiece(white.game.SquareLeft(white.X("b1")) + 30,
                                     white.game.SquareTop(white.Y("b1")) + 30));
  white.game.DragPiece(white.game.SquareLeft(white.X("c3")) + 20,
                       white.game.SquareTop(white.Y("c3")) + 40);
  EXPECT_EQ(MarkedSquares(white, smTarget), (std::vector<std::string>{"a3", "c3"}));
  white.game.DropPiece();
  EXPECT_GT(Piece(white, "c3"), 0);
  EXPECT_TRUE(MarkedSquares(white, smSelected | smTarget).empty());
}

TEST_F(BoardInput, LastMoveAndCheckAreMarkedOnBothBoards) {
  two.Play(two.white, "e2", "e4");
  for (TCopy* copy : {&two.white, &two.black})
    EXPECT_EQ(MarkedSquares(*copy, smLastMove), (std::vector<std::string>{"e2", "e4"}));
  two.Play(two.black, "f7", "f6");
  for (TCopy* copy : {&two.white, &two.black})
    EXPECT_EQ(MarkedSquares(*copy, smLastMove), (std::vector<std::string>{"f6", "f7"}));

  // 2. Qh5+: black sees its own king marked once the queen has landed,
  // white when black's copy answers with the check mark.
  two.white.Move("d1", "h5");
  two.Deliver(two.white, two.black);
  EXPECT_TRUE(MarkedSquares(two.black, smCheck).empty()) << "marked before the queen arrived";
  two.black.FinishAnimation();
  EXPECT_EQ(MarkedSquares(two.black, smCheck), std::vector<std::string>{"e8"});
  two.Deliver(two.black, two.white);
  EXPECT_EQ(MarkedSquares(two.white, smCheck), std::vector<std::string>{"e8"});
  EXPECT_EQ(MarkedSquares(two.white, smLastMove), (std::vector<std::string>{"d1", "h5"}));

  two.Settle();
  two.Play(two.black, "g7", "g6");
  for (TCopy* copy : {&two.white, &two.black}) {
    EXPECT_TRUE(MarkedSquares(*copy, smCheck).empty()) << "the check was answered";
    EXPECT_EQ(MarkedSquares(*copy, smLastMove), (std::vector<std::string>{"g6", "g7"}));
  }

  // A new game starts with a clean board.
  two.StartGames();
  for (TCopy* copy : {&two.white, &two.black})
    EXPECT_TRUE(MarkedSquares(*copy, 0xFF).empty());
}

TEST_F(BoardInput, TheSideToMovePassesWithTheMoveItself) {
  EXPECT_EQ(two.white.game.sideToMove, 0);
  EXPECT_EQ(two.black.game.sideToMove, 0);
  two.Play(two.white, "e2", "e4");
  EXPECT_EQ(two.white.game.sideToMove, 1);
  EXPECT_EQ(two.black.game.sideToMove, 1);
  two.Play(two.black, "f7", "f6");
  // A checking move: black's turn by the position the moment it arrives,
  // while the notice still holds black's myTurn back.
  two.white.Move("d1", "h5");
  two.Deliver(two.white, two.black);
  EXPECT_EQ(two.black.game.sideToMove, 1);
  two.black.FinishAnimation();
  EXPECT_FALSE(two.black.game.myTurn);
  EXPECT_TRUE(two.black.game.checkHoldsTurn);
  EXPECT_EQ(two.black.game.sideToMove, 1);
  EXPECT_TRUE(two.white.game.playersShown);
}

// Black is in check after 1. e4 f6 2. Qh5+, and the notice holds its turn.
class CheckNoticeHold : public BoardInput {
 protected:
  void SetUp() override {
    BoardInput::SetUp();
    two.Play(two.white, "e2", "e4");
    two.Play(two.black, "f7", "f6");
    two.white.Move("d1", "h5");
    two.Deliver(two.white, two.black);
    two.black.FinishAnimation();
    ASSERT_FALSE(two.black.game.myTurn);
    ASSERT_TRUE(two.black.game.checkHoldsTurn);
    sentBefore = two.black.services.sent.size();
  }
  bool SentAMove() const {
    for (std::size_t i = sentBefore; i < two.black.services.sent.size(); ++i)
      if (two.black.services.sent[i].rfind("hod", 0) == 0) return true;
    return false;
  }
  std::size_t sentBefore = 0;
};

TEST_F(CheckNoticeHold, ALegalReplyWaitsOnItsSquareAndIsMadeWhenTheTurnComes) {
  two.black.Move("g7", "g6");
  EXPECT_TRUE(two.black.game.moveWaiting);
  EXPECT_FALSE(SentAMove()) << "sent while the notice held the turn";
  const int pawn = two.black.game.SpriteOn(two.black.X("g6"), two.black.Y("g6"));
  EXPECT_NE(pawn, 0) << "the piece waits on its target";
  EXPECT_EQ(two.black.game.board[two.black.X("g6")][two.black.Y("g6")], 0)
      << "the board does not change before the move is made";
  two.black.CloseBanners();
  EXPECT_FALSE(two.black.game.moveWaiting);
  EXPECT_TRUE(SentAMove());
  EXPECT_GT(Piece(two.black, "g6"), 0);
  two.Settle();
  EXPECT_LT(Piece(two.white, "g6"), 0) << "the other copy got the move";
  EXPECT_TRUE(two.white.game.myTurn);
}

TEST_F(CheckNoticeHold, AClickedReplyWaitsToo) {
  Click(two.black, "g7");
  Click(two.black, "g6");
  EXPECT_TRUE(two.black.game.moveWaiting);
  two.black.CloseBanners();
  EXPECT_TRUE(SentAMove());
}

TEST_F(CheckNoticeHold, AnIllegalReplyGoesBackAtOnce) {
  two.black.Move("a7", "a4");
  EXPECT_FALSE(two.black.game.moveWaiting);
  EXPECT_NE(two.black.game.SpriteOn(two.black.X("a7"), two.black.Y("a7")), 0);
  // Leaving the king in check is no reply either.
  two.black.Move("a7", "a6");
  EXPECT_FALSE(two.black.game.moveWaiting);
  two.black.CloseBanners();
  EXPECT_FALSE(SentAMove());
  EXPECT_TRUE(two.black.game.myTurn);
}

TEST_F(CheckNoticeHold, AWaitingReplyIsDroppedWhenTheGameEndsMeanwhile) {
  two.black.Move("g7", "g6");
  ASSERT_TRUE(two.black.game.moveWaiting);
  two.black.game.gameOver = true;  // e.g. the opponent left
  two.black.CloseBanners();
  EXPECT_FALSE(SentAMove());
  EXPECT_NE(two.black.game.SpriteOn(two.black.X("g7"), two.black.Y("g7")), 0)
      << "the piece went back";
  // And a new game forgets it altogether.
  two.black.Move("g7", "g6");
  two.StartGames();
  EXPECT_FALSE(two.black.game.moveWaiting);
  EXPECT_FALSE(two.black.game.checkHoldsTurn);
}

TEST_F(CheckNoticeHold, AWaitingReplyIsDroppedWhenSomethingElseTakesTheBoard) {
  // E.g. a new game is agreed before the notice closes.
  two.black.Move("g7", "g6");
  ASSERT_TRUE(two.black.game.moveWaiting);
  two.black.game.DropWaitingMove();
  EXPECT_FALSE(two.black.game.moveWaiting);
  EXPECT_NE(two.black.game.SpriteOn(two.black.X("g7"), two.black.Y("g7")), 0) << "the piece went back";
  two.black.CloseBanners();
  EXPECT_FALSE(SentAMove()) << "the dropped reply went out when the notice closed";
  EXPECT_TRUE(two.black.game.myTurn);
}

TEST_F(CheckNoticeHold, NoSecondPieceIsTakenWhileOneWaits) {
  two.black.Move("g7", "g6");
  ASSERT_TRUE(two.black.game.moveWaiting);
  EXPECT_FALSE(two.black.game.PickUpPiece(
      two.black.game.SquareLeft(two.black.X("b8")) + 30,
      two.black.game.SquareTop(two.black.Y("b8")) + 30));
}

}  // namespace
}  // namespace zervik::testing

// What the window draws besides the pieces: the square marks on the board
// canvas (the last move, a king in check, the chosen piece and its targets)
// and the two players beside the board.
#include <gtest/gtest.h>

#include "shell/form1.h"
#include "shell_fixture.h"

namespace zervik::test {
namespace {

// Each test gets a fresh form from the fixture's default skins, with coloursChosen forced to true.
// The test then changes game fields directly and calls RedrawPieces or DrawWindowFrame to see the
// result.
class BoardMarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skins.AddDefaults();
    form = skins.MakeForm({});
    form->seams.coloursChosen = [] { return true; };
    form->show();
    ParkAll(form->game);
    // The skin is loaded after the window is shown. Any error the fixture recorded while making
    // and loading the form fails the set-up.
    ASSERT_TRUE(form->LoadSkinChecked());
    ASSERT_TRUE(skins.errors.empty()) << skins.errors.front().toStdString();
  }
  // The sprite's code and the board cell get the same code, and the sprite sits at its square's
  // top-left corner. So Place(1, +1, 3, 4) puts sprite 1 at SquareLeft(3), SquareTop(4).
  void Place(int k, int code, int x, int y) {
    form->game.spriteCode[k] = static_cast<std::int8_t>(code);
    form->game.board[x][y] = static_cast<std::int8_t>(code);
    form->game.spriteX[k] = form->game.SquareLeft(x);
    form->game.spriteY[k] = form->game.SquareTop(y);
  }
  // A pixel of square (x, y), `dx`/`dy` inside it, in the window.
  QColor Shown(int x, int y, int dx = 30, int dy = 30) const {
    return PixelAt(form->windowBuffer, form->game.SquareLeft(x) + dx, form->game.SquareTop(y) + dy);
  }
  // The fixture board picture starts at the board's origin, not the window's, so boardLeft and
  // boardTop are subtracted. It is loaded once and kept for every later call.
  QColor Bare(int x, int y, int dx = 30, int dy = 30) const {
    static const QImage board = FixtureBoard();
    return PixelAt(board, form->game.SquareLeft(x) + dx - form->game.boardLeft,
                   form->game.SquareTop(y) + dy - form->game.boardTop);
  }

  TSkinFixture skins;
  std::unique_ptr<TForm1> form;
};

TEST_F(BoardMarksTest, LastMoveTintStaysUnderAPiecePassingOverItAndGoesWhenCleared) {
  // The argument 1 draws everything once. The later calls with 0 repaint only what changed, which
  // the scribble test below depends on.
  form->RedrawPieces(1);
  form->game.lastMoveFrom = {2, 2};
  form->game.lastMoveTo = {2, 4};
  form->RedrawPieces(0);
  EXPECT_NE(Shown(2, 2), Bare(2, 2));
  EXPECT_NE(Shown(2, 4), Bare(2, 4));
  EXPECT_EQ(Shown(2, 3), Bare(2, 3)) << "an unmarked square";
  const QColor tinted = Shown(2, 4);

  // A piece dragged across the marked square and away again: the erase
  // brings back the tint, not the bare board.
  Place(1, +1, 3, 4);
  form->RedrawPieces(1);
  // The piece moves left in 20-pixel steps, five frames in all, each repainting only what changed.
  // It then jumps to column 5, so the last erase falls on the marked row.
  for (int step = 0; step <= 4; ++step) {
    form->game.spriteX[1] = form->game.SquareLeft(3) - step * 20;
    form->RedrawPieces(0);
  }
  form->game.spriteX[1] = form->game.SquareLeft(5);
  form->RedrawPieces(0);
  EXPECT_EQ(Shown(2, 4), tinted);

  // Both squares are reset to a default-constructed TSquare. The partial redraw must then restore
  // the bare board under both.
  form->game.lastMoveFrom = form->game.lastMoveTo = {};
  form->RedrawPieces(0);
  EXPECT_EQ(Shown(2, 2), Bare(2, 2));
  EXPECT_EQ(Shown(2, 4), Bare(2, 4));
}

TEST_F(BoardMarksTest, AMarkAppearingUnderAStandingPieceKeepsThePieceOnTop) {
  Place(5, +5, 5, 1);
  form->RedrawPieces(1);
  const QColor body = Shown(5, 1);
  ASSERT_NE(body, Bare(5, 1));
  form->game.checkedKing = {5, 1};
  form->RedrawPieces(0);
  EXPECT_EQ(Shown(5, 1), body) << "the king is drawn over his mark";
  // At offset (2, 2), the corner lies outside the king's body. Red beating green by more than 60
  // shows the check mark rather than the board.
  const QColor corner = Shown(5, 1, 2, 2);
  EXPECT_GT(corner.red(), corner.green() + 60) << "the corners glow red";
}

TEST_F(BoardMarksTest, OnlyTheSquaresWhoseMarksChangeArePaintedAgain) {
  form->RedrawPieces(1);
  // A scribble on the canvas far from the mark: a full redraw would wipe it.
  QImage& canvas = form->boardCanvas;
  const QPoint far(form->game.SquareLeft(8) + 30, form->game.SquareTop(8) + 30);
  canvas.setPixelColor(far, Qt::magenta);
  form->game.lastMoveFrom = {1, 1};
  form->RedrawPieces(0);
  EXPECT_EQ(canvas.pixelColor(far), QColor(Qt::magenta));
  EXPECT_NE(Shown(1, 1), Bare(1, 1));
}

TEST_F(BoardMarksTest, TheChosenPieceAndItsTargetsFollowTheHintSwitch) {
  TGame& game = form->game;
  game.myTurn = true;
  Place(2, +2, 2, 1);  // a knight on b1: targets a3, c3, d2
  form->RedrawPieces(1);
  // The press lands 30 pixels inside b1 and the release completes the choice. Squares count from
  // 1, so a3, c3 and d2 are (1,3), (3,3) and (4,2).
  ASSERT_TRUE(game.BoardPress(game.SquareLeft(2) + 30, game.SquareTop(1) + 30));
  game.BoardRelease();
  ASSERT_EQ(game.selectedSprite, 2);
  EXPECT_NE(Shown(2, 1, 2, 2), Bare(2, 1, 2, 2)) << "the chosen square is tinted";
  for (const TSquare target : {TSquare{1, 3}, TSquare{3, 3}, TSquare{4, 2}})
    EXPECT_NE(Shown(target.x, target.y), Bare(target.x, target.y)) << target.x << target.y;
  // At offset (3, 3), near the square's corner, a target shows the bare board: its mark covers
  // only the middle.
  EXPECT_EQ(Shown(3, 3, 3, 3), Bare(3, 3, 3, 3)) << "a dot, not a filled square";

  game.showMoveTargets = false;
  form->RedrawPieces(0);
  EXPECT_EQ(Shown(3, 3), Bare(3, 3));
  EXPECT_NE(Shown(2, 1, 2, 2), Bare(2, 1, 2, 2)) << "the choice still shows";
}

TEST_F(BoardMarksTest, PlayersBesideTheBoardWithTheSideToMoveMarked) {
  TGame& game = form->game;
  const TScreenButton& exitItem = form->screen.screenButtons[btnExit];
  const int left = exitItem.left;
  const int top = exitItem.top + form->buttonHeight;
  // The two player rows share the space between the bottom of the exit item and the top of the
  // draw button. For example, exit at top 100 with height 30 and draw at 190 gives 30-pixel rows
  // from 130 to 190.
  const int rowHeight = (form->screen.screenButtons[btnDraw].top - top) / 2;
  const QRect strip(left, top, form->buttonWidth, 2 * rowHeight);
  const auto arrowIn = [&](int row) {
    return PixelAt(form->windowBuffer, left + 4, top + row * rowHeight + rowHeight / 2) ==
           ToQColor(clNavy);
  };
  const auto inked = [&](int row) {
    int count = 0;
    // Counting starts 26 pixels in, past the arrow column checked by arrowIn, so only name ink is
    // counted.
    for (int x = left + 26; x < strip.right(); ++x)
      for (int y = top + row * rowHeight; y < top + (row + 1) * rowHeight; ++y)
        if (PixelAt(form->windowBuffer, x, y) != ToQColor(clPanelFace)) ++count;
    return count;
  };

  form->DrawWindowFrame(0);
  EXPECT_EQ(inked(0) + inked(1), 0) << "no names before a game";

  game.playersShown = true;
  game.localColour = 1;
  game.playerName = "Анна";
  game.opponentName = "Борис";
  game.sideToMove = 0;  // white: the opponent, in the upper row
  form->DrawWindowFrame(1);
  EXPECT_GT(inked(0), 20);
  EXPECT_GT(inked(1), 20);
  EXPECT_TRUE(arrowIn(0));
  EXPECT_FALSE(arrowIn(1));

  game.sideToMove = 1;
  form->DrawWindowFrame(1);
  EXPECT_FALSE(arrowIn(0));
  EXPECT_TRUE(arrowIn(1));

  game.gameOver = true;
  form->DrawWindowFrame(1);
  EXPECT_FALSE(arrowIn(0) || arrowIn(1)) << "nobody moves after the game";

  // With playersShown off, both rows go back to the bare panel face.
  game.playersShown = false;
  form->DrawWindowFrame(1);
  EXPECT_EQ(inked(0) + inked(1), 0);
}

}  // namespace
}  // namespace zervik::test

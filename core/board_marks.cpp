// What the board shows besides the pieces: the last move, a king in check,
// the held or selected piece and where it may go. And what is kept of the
// game: its moves in real squares, handed to the archive when it ends.
#include "core/game.h"

namespace zervik {

namespace {

void Mark(TBoardMarks& marks, const TSquare& square, std::uint8_t bit) {
  if (square.x >= 1 && square.x <= 8 && square.y >= 1 && square.y <= 8)
    marks[square.x][square.y] |= bit;
}

}  // namespace

TBoardMarks TGame::BoardMarks() const {
  TBoardMarks marks{};
  Mark(marks, lastMoveFrom, smLastMove);
  Mark(marks, lastMoveTo, smLastMove);
  Mark(marks, checkedKing, smCheck);
  const bool holding = pieceDragging || selectedSprite != 0;
  if (holding && !gameOver) {
    Mark(marks, heldFrom, smSelected);
    if (showMoveTargets)
      for (const TSquare& target : moveTargets)
        Mark(marks, target, board[target.x][target.y] != 0 ? smCaptureTarget : smTarget);
  }
  return marks;
}

void TGame::MarkCheckedKing(int sign) {
  checkedKing = {};
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 8; ++y)
      if (board[x][y] == sign * pcKing) checkedKing = {x, y};
}

TPgnMove TGame::RealMove(int x, int y, int tx, int ty) const {
  if (localColour == 0) return TPgnMove{x, y, tx, ty, 0};
  return TPgnMove{9 - x, 9 - y, 9 - tx, 9 - ty, 0};
}

std::string TGame::ResultText(bool localWon, bool localLost) const {
  if (!localWon && !localLost) return "1/2-1/2";
  return localWon == (localColour == 0) ? "1-0" : "0-1";
}

void TGame::CloseGameRecord(const std::string& result) {
  if (!gameOpen) return;
  gameOpen = false;
  if (services.archive) services.archive->GameEnded(*this, result);
}

void TGame::AbandonGame() { CloseGameRecord("*"); }

}  // namespace zervik

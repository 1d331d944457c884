// The board part of the three mouse handlers: picking an own piece up,
// dragging its picture and dropping it on a square, or choosing it with a
// click and clicking its target.
#include <algorithm>

#include "core/game.h"
#include "core/move_list.h"

namespace zervik {

bool TGame::CanTakePiece() const {
  return !gameOver && !promotionPending && !moveWaiting && (myTurn || checkHoldsTurn);
}

TSquare TGame::SquareAt(int X, int Y) const {
  const int left = boardLeft + 5;
  const int top = boardTop + 5;
  if (X < left || Y < top || X >= left + 8 * squareWidth || Y >= top + 8 * squareHeight) return {};
  return TSquare{(X - left) / squareWidth + 1, 8 - (Y - top) / squareHeight};
}

void TGame::FindMoveTargets() {
  moveTargets.clear();
  for (const TLocalMove& move : ListLocalMoves(*this, fromX, fromY)) {
    const TSquare target{move.toX, move.toY};
    // A promotion is listed once per piece; its square once.
    if (std::find(moveTargets.begin(), moveTargets.end(), target) == moveTargets.end())
      moveTargets.push_back(target);
  }
}

void TGame::ClearSelection() {
  selectedSprite = 0;
  pressOnSelected = false;
  if (!pieceDragging && !moveWaiting) moveTargets.clear();
}

bool TGame::PickUpPiece(int X, int Y) {
  bool picked = false;
  for (int k = 1; k <= 16; ++k) {
    if (IsParked(k)) continue;
    const bool inside = spriteX[k] < X && X < spriteX[k] + squareWidth && spriteY[k] < Y &&
                        Y < spriteY[k] + squareHeight;
    if (!inside || !CanTakePiece()) continue;
    activeSprite = k;
    const int centreX = spriteX[k] + squareWidth / 2;
    const int centreY = spriteY[k] + squareHeight / 2;
    hitX = centreX;
    hitY = centreY;
    LocateFromSquare();
    grabOffsetX = X - centreX;
    grabOffsetY = Y - centreY;
    pieceDragging = true;
    picked = true;
  }
  if (picked) {
    heldFrom = {fromX, fromY};
    FindMoveTargets();
  }
  return picked;
}

void TGame::DragPiece(int X, int Y) {
  if (!pieceDragging || !CanTakePiece()) return;
  int x = X - squareWidth / 2 - grabOffsetX;
  int y = Y - squareHeight / 2 - grabOffsetY;
  // Four pixels inside the board, so the centre always lies over a square.
  if (x < boardLeft + 4) x = boardLeft + 4;
  if (x + squareWidth > boardLeft + boardWidth - 4) x = boardLeft + boardWidth - squareWidth - 4;
  if (y < boardTop + 4) y = boardTop + 4;
  if (y + squareHeight > boardTop + boardHeight - 4) y = boardTop + boardHeight - squareHeight - 4;
  spriteX[activeSprite] = x;
  spriteY[activeSprite] = y;
  services.view->RedrawPieces(0);
}

void TGame::DropPiece() {
  if (!pieceDragging) return;
  pieceDragging = false;
  selectedSprite = 0;
  pressOnSelected = false;
  CommitMove();
}

void TGame::CommitMove() {
  if (myTurn && !gameOver) {
    moveTargets.clear();
    MakeLocalMove();
    return;
  }
  // The check notice still holds the turn: a legal move waits on its
  // target square for the turn, which comes within a second or two.
  const TSquare target = SquareAt(spriteX[activeSprite] + squareWidth / 2,
                                  spriteY[activeSprite] + squareHeight / 2);
  const bool legal =
      std::find(moveTargets.begin(), moveTargets.end(), target) != moveTargets.end();
  moveTargets.clear();
  if (checkHoldsTurn && !gameOver && legal) {
    PlaceSprite(activeSprite, target.x, target.y);
    moveWaiting = true;
    services.view->RedrawPieces(0);
    return;
  }
  // The turn was taken or the game ended while the piece was in the air:
  // it goes back where it came from and the drag is over.
  PutPieceBack();
}

void TGame::SetTurnFromNotice(bool turn) {
  myTurn = turn;
  if (turn) checkHoldsTurn = false;
  if (!moveWaiting) return;
  moveWaiting = false;
  if (myTurn && !gameOver) {
    MakeLocalMove();
    return;
  }
  PutPieceBack();
}

void TGame::PutPieceBack() {
  PlaceSprite(activeSprite, fromX, fromY);
  services.view->RedrawPieces(0);
}

void TGame::DropWaitingMove() {
  if (!moveWaiting) return;
  moveWaiting = false;
  PutPieceBack();
}

bool TGame::BoardPress(int X, int Y) {
  const int selected = selectedSprite;
  if (PickUpPiece(X, Y)) {
    pressOnSelected = activeSprite == selected;
    selectedSprite = activeSprite;
    services.view->RedrawPieces(0);
    return true;
  }
  const TSquare target = SquareAt(X, Y);
  if (selected != 0 && target.x != 0 && CanTakePiece() && !IsParked(selected)) {
    // The selected piece goes to the clicked square the way a drop puts it
    // there; an illegal target sends it back.
    ClearSelection();
    activeSprite = selected;
    hitX = spriteX[selected] + squareWidth / 2;
    hitY = spriteY[selected] + squareHeight / 2;
    LocateFromSquare();
    FindMoveTargets();
    PlaceSprite(selected, target.x, target.y);
    CommitMove();
    return false;
  }
  if (selected != 0) {
    ClearSelection();
    services.view->RedrawPieces(0);
  }
  return false;
}

void TGame::BoardRelease() {
  if (!pieceDragging) return;
  const TSquare over = SquareAt(spriteX[activeSprite] + squareWidth / 2,
                                spriteY[activeSprite] + squareHeight / 2);
  if (over.x == fromX && over.y == fromY) {
    // A click (or a drag back home): the piece stays chosen for a click on
    // its target, unless it was chosen already.
    pieceDragging = false;
    PlaceSprite(activeSprite, fromX, fromY);
    if (pressOnSelected) ClearSelection();
    pressOnSelected = false;
    services.view->RedrawPieces(0);
    return;
  }
  DropPiece();
}

}  // namespace zervik

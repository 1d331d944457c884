// The game as one copy of Zervik holds it: the board in the local player's
// own view, the 32 piece sprites, castling and en passant state, the move
// counter and the position history, plus the rules of chess for the local
// side, making and applying moves, the game record and moving pieces with
// the mouse.
//
// The rule operations keep the program's shared-variable interface: they
// take no arguments, read `board` and the move squares `fromX`, `fromY`,
// `toX`, `toY`, and report in result flags (`moveLegal`, `kingInCheck`, ...).
// The record code relies on that: it moves `fromX`/`fromY` to other squares
// and calls CheckMoveLegal to find rival pieces.
//
// TGame is a value type: copying it copies the whole game state (the
// services are plain pointers and are shared by the copy), so a search or a
// trial move is a plain copy.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_end.h"
#include "core/move_text.h"
#include "core/pgn.h"
#include "core/record_text.h"
#include "core/services.h"
#include "core/types.h"

namespace zervik {

// One stored position: the 9 x 9 grid with row and column 0 unused.
using TBoardGrid = std::array<std::array<std::int8_t, 9>, 9>;

inline constexpr int kSpriteCount = 32;
inline constexpr int kBannerSlot = 33;

// What a square shows besides its piece, as bits.
enum : std::uint8_t {
  smLastMove = 1,       // the from- or to-square of the last move, either side's
  smCheck = 2,          // the king on it stands in check
  smSelected = 4,       // the own piece on it is held or selected
  smTarget = 8,         // the held or selected piece may move to this empty square
  smCaptureTarget = 16  // ... or capture what stands here
};
using TBoardMarks = std::array<std::array<std::uint8_t, 9>, 9>;

struct TSquare {
  int x = 0, y = 0;  // local view, 1 .. 8; 0 for none
  friend bool operator==(const TSquare&, const TSquare&) = default;
};

class TGame {
 public:
  TGame() = default;
  explicit TGame(const TGameServices& services) : services(services) {}

  TGameServices services;

  // ---- Board geometry (changed by the layout switch) ----
  int boardLeft = 9;
  int boardTop = 9;
  int boardWidth = 490;
  int boardHeight = 490;
  int squareWidth = 60;
  int squareHeight = 60;
  // Top-left pixel of square (x, y).
  int SquareLeft(int x) const { return boardLeft + 5 + (x - 1) * squareWidth; }
  int SquareTop(int y) const { return boardTop + 5 + (8 - y) * squareHeight; }

  // ---- Board and sprites ----
  TBoardGrid board{};
  std::array<std::int32_t, 34> spriteX{};  // 1..32 pieces, 33 the banner
  std::array<std::int32_t, 34> spriteY{};
  std::array<std::int8_t, 33> spriteCode{};  // 1..32

  // ---- Game state ----
  std::uint8_t localColour = 0;  // 0 white, 1 black
  bool myTurn = false;
  bool gameOver = false;
  bool pieceDragging = false;
  std::int32_t activeSprite = 0;
  std::int32_t fromX = 0, fromY = 0, toX = 0, toY = 0;
  std::int32_t hitX = 0, hitY = 0;
  bool leftRookMoved = false;
  bool kingMoved = false;
  bool rightRookMoved = false;
  std::int32_t enPassantFile = 0;
  bool enPassantDone = false;
  char castleMark = '.';
  std::int32_t moveNumber = 0;
  bool drawOfferOpen = false;
  bool drawOfferToSend = false;
  // A new game is being agreed over this one: the draw item rests, whatever
  // the moves still arriving for this game would make of it.
  bool drawItemResting = false;
  // The opponent's name, kept current by the match controller; the draw
  // offer notice names the opponent.
  std::string opponentName;

  // Position history for the repetition rule; slot n holds the position
  // after local move n. Grows as needed, so a game of any length fits.
  std::vector<TBoardGrid> positionHistory;
  std::vector<std::uint8_t> historyEnPassant;
  std::vector<std::uint8_t> historyLeftCastle;
  std::vector<std::uint8_t> historyRightCastle;

  // ---- What the board shows besides the pieces ----
  // The squares of the last move, either side's (none before the first).
  TSquare lastMoveFrom, lastMoveTo;
  // The king in check, either side's.
  TSquare checkedKing;
  // The colour whose move the position is (0 white, 1 black). It passes
  // with the move itself, also while a notice still holds `myTurn` back.
  std::uint8_t sideToMove = 0;
  // A game of this match has started: the window shows who plays whom.
  bool playersShown = false;
  // The local player's name, kept current by the match controller.
  std::string playerName;
  // Click-to-move: the own piece chosen by a click, waiting for a click on
  // its target (0 none).
  std::int32_t selectedSprite = 0;
  // The square the held or selected piece stands on.
  TSquare heldFrom;
  // Where the held or selected piece may go, as MakeLocalMove would allow.
  std::vector<TSquare> moveTargets;
  // Whether the window shows `moveTargets` (the player's choice).
  bool showMoveTargets = true;
  // The "Шах" notice holds the turn back for a moment: a piece may still be
  // taken, and a legal move dropped meanwhile waits on its target square
  // (`moveWaiting`) and is made the moment the notice gives the turn.
  bool checkHoldsTurn = false;
  bool moveWaiting = false;
  // The press that picked the piece up fell on the piece already selected;
  // a release on its own square then lets go of the selection.
  bool pressOnSelected = false;

  // ---- The game as it is kept ----
  // Every move of this game, either side's, in real squares.
  std::vector<TPgnMove> playedMoves;
  // Every record text of this game as it was added (moves, marks, results;
  // not chat), in order: the same on both copies of one game.
  std::vector<std::string> recordEntries;
  // The game number within the match (1 for its first game).
  int round = 0;
  // The game has started and has not yet been handed to the archive.
  bool gameOpen = false;
  // A game cut short (a new game over it, the match's end, the program's):
  // handed to the archive as "*". Does nothing when it was handed already.
  void AbandonGame();
  // The result of this game as PGN writes it, seen from the local colour.
  std::string ResultText(bool localWon, bool localLost) const;

  // ---- Rule results ----
  bool moveLegal = false;
  bool castleOk = false;
  bool kingInCheck = false;
  bool noLegalMove = false;
  bool materialDraw = false;
  std::int32_t piecesOnPath = 0;

  // ---- Move execution ----
  std::int8_t movingCode = 0;
  std::int32_t promoFromX = 0, promoFromY = 0, promoToX = 0, promoToY = 0;
  bool promotionPending = false;  // the chooser is waiting for a pick
  bool drawOfferReceived = false;
  std::int32_t remoteFromX = 0, remoteFromY = 0, remoteToX = 0, remoteToY = 0;
  char remoteMark = '.';
  std::int32_t animSprite = 0, animRookSprite = 0, capturedSprite = 0;
  std::int32_t animStartX = 0, animStartY = 0, animTargetX = 0, animTargetY = 0;
  float animPosX = 0, animPosY = 0, animStepX = 0, animStepY = 0;
  std::int32_t rookStartX = 0, rookStartY = 0, rookTargetX = 0, rookTargetY = 0;
  float rookPosX = 0, rookPosY = 0, rookStepX = 0, rookStepY = 0;
  // Ticks the running animation has made; it ends after kAnimationTicks
  // whatever the geometry, so a sprite can never glide for ever.
  std::int32_t animTicks = 0;

  // ---- Record ----
  std::string notePiece, noteCapture, noteTarget;
  bool rivalElsewhere = false, rivalSameColumn = false, rivalSameRow = false;
  std::string fileLetters = "abcdefgh";

  // ---- Drag and drop ----
  std::int32_t grabOffsetX = 0, grabOffsetY = 0;

  // ---- Board model ----
  void StartNewGame();
  void LocateFromSquare();
  void LocateTargetSquare();
  void LoseCastlingRights(int x, int y);

  // ---- Rules (local side only) ----
  void CheckMoveLegal();
  void TryCastling();
  void CheckOwnKing();
  void SearchLegalMoves();
  void TestMaterialDraw(std::uint8_t side);

  // ---- Move execution ----
  void MakeLocalMove();
  // The test MakeLocalMove makes of the move (fromX, fromY) -> (toX, toY):
  // geometry, castling (which moves the rook when it is allowed), then the
  // move tried on the board with the own king looked at. Sets movingCode.
  bool TestLocalMove();
  void RemoveCapturedPiece();
  // The promotion pick at (X, Y) in the chooser's picture, any button.
  void icanMouseDown(int X, int Y);
  void CheckRepetition();
  // A received "hod" payload (without the tag). A payload that is not a
  // well-formed move in this position is dropped whole; returns whether the
  // move was applied. The animation timer it starts calls back into this
  // object, so the game must stay where it is until the animation ends.
  bool ApplyOpponentMove(const std::string& text);
  // The checks ApplyOpponentMove makes before it touches anything: the move
  // in the local view, or why it is refused.
  TReviewedMove ReviewOpponentMove(const std::string& text) const;
  void AnimateOpponentMove();
  // A received "log" payload: the game-end handling, then the record.
  void ApplyReceivedRecordText(const std::string& text);

  // ---- Game end ----
  // Ends the game the way `ending` says: notices, gameOver, the result line
  // and the message to the other copy, the turn (core/game_end.h).
  void EndGame(TGameEnding ending);

  // ---- Record ----
  void RecordMove();
  // A record text as the record panel receives it; a text that is no
  // record text changes nothing.
  void AddLogLine(const std::string& text);
  void AddToRecord(const TRecordText& entry);
  std::string FileLetter(int x) const;
  std::string RankDigit(int y) const;

  // ---- Drag and drop (the board part of the mouse handlers) ----
  // Left button press at (X, Y); returns true when a piece was picked up.
  bool PickUpPiece(int X, int Y);
  void DragPiece(int X, int Y);
  // Left button release; makes the move when one is being dragged. When the
  // turn was taken or the game ended during the drag, the picture goes back
  // to its square instead and the drag ends.
  void DropPiece();

  // The window's board input: a press picks an own piece up (and selects
  // it) or sends the selected piece to the pressed square; the release
  // drops a dragged piece, or, back on its own square, keeps it selected
  // (a second click on it lets go). Drags work as before.
  bool BoardPress(int X, int Y);
  void BoardRelease();
  // Whether a piece may be taken now: the game's own turn, or the moment
  // the check notice holds it.
  bool CanTakePiece() const;
  // A notice gives or takes the turn as it closes; a move that waited for
  // the turn is made now.
  void SetTurnFromNotice(bool turn);
  // Something else than the game takes the board (a new game asked or
  // agreed, the match ending, the link being waited for): a move waiting
  // for the check notice is not made; its piece goes back.
  void DropWaitingMove();
  // Everything the board shows besides the pieces, square by square.
  TBoardMarks BoardMarks() const;
  // The square under the window point (X, Y), or none.
  TSquare SquareAt(int X, int Y) const;
  void ClearSelection();

  // Highest-numbered sprite 1..32 standing exactly on square (x, y), or 0.
  int SpriteOn(int x, int y) const;
  void ParkSprite(int k);
  // Puts sprite k exactly onto square (x, y).
  void PlaceSprite(int k, int x, int y);
  bool IsParked(int k) const { return spriteX[k] == boardLeft + boardWidth + 1; }

 private:
  // The castling (0 ... 3 for "1" ... "4") whose squares, pieces and flags
  // the move (fromX, fromY) -> (toX, toY) matches, or -1.
  int MatchingCastling() const;
  // Whether the king of castling `index` neither stands in check nor crosses
  // or lands on an attacked square. Leaves `board` as it found it.
  bool CastlingPathSafe(int index);
  // Whether the move (fromX, fromY) -> (toX, toY) is an en passant capture
  // by the own pawn `code`.
  bool IsEnPassantCapture(std::int8_t code) const;
  // Tries the move (fromX, fromY) -> (toX, toY) of `code` on the board and
  // runs CheckOwnKing; the board is put back afterwards.
  void TryMoveForCheck(std::int8_t code);
  bool SquareAttacked(int x, int y) const;
  bool StandsOn(int k, int x, int y) const {
    return spriteX[k] == SquareLeft(x) && spriteY[k] == SquareTop(y);
  }
  void SendMove(int fx, int fy, char mark, int tx, int ty);
  // The sprite `activeSprite` stands on its target (from fromX, fromY):
  // the move is made, waits for the turn, or the piece goes back.
  void CommitMove();
  // The held or waiting piece back on its own square, drawn there.
  void PutPieceBack();
  void FindMoveTargets();
  // Marks the king of the side whose turn it is when it stands in check.
  void MarkCheckedKing(int sign);
  void Banner(const std::string& text, int holdMs, bool setTurnOnClose, bool turnValue);
  void EnableDrawItem(bool enabled);
  // Hands the game to the archive with `result`, once.
  void CloseGameRecord(const std::string& result);
  // The move (x, y) -> (tx, ty) of the local view in real squares.
  TPgnMove RealMove(int x, int y, int tx, int ty) const;
};

}  // namespace zervik

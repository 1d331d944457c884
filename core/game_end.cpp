// The end of a game, written once for every way a game ends.
#include "core/game_end.h"

#include "core/game.h"
#include "core/game_constants.h"
#include "core/record_text.h"

namespace zervik {

namespace {

struct TNotice {
  const char* text = nullptr;  // nullptr: none
  int holdMs = 0;
};

// What the other copy is told. A stalemated copy answers the move with
// the result line it has just written; the copy that finds a repetition
// tells it first and writes the line afterwards.
enum TEndMessage {
  emNone,
  emRepetitionBeforeResult,  // "lognl1/2-1/2"
  emDrawAfterResult,         // "logl1/2-1/2"
};

// The result line, as seen from this copy.
enum TOutcome { ocNone, ocDraw, ocLost, ocWon };

struct TEndSteps {
  TGameEnding ending;
  TNotice first, second;
  // The first notice hands the turn back, as false, when it closes. When
  // the turn is not also taken, the player keeps whatever turn was set.
  bool firstRestoresTurn;
  TEndMessage message;
  TOutcome result;
  bool takesTurn;  // myTurn := false
};

constexpr TNotice kNoNotice{};
constexpr TNotice kDraw{kDrawText, kDrawBannerMs};
constexpr TNotice kRepetition{kRepetitionText, kRepetitionBannerMs};
constexpr TNotice kStalemate{kStalemateText, kGameEndBannerMs};
constexpr TNotice kMate{kMateText, kGameEndBannerMs};
constexpr TNotice kLost{kLostText, kGameEndBannerMs};
constexpr TNotice kWon{kWonText, kGameEndBannerMs};

// clang-format off
constexpr TEndSteps kEndSteps[] = {
    // ending                      first        second      restores  message                   result  takes turn
    {geBareKingsAfterLocalMove,    kDraw,       kNoNotice,  true,     emNone,                   ocDraw, false},
    {geBareKingsAfterReceivedMove, kDraw,       kNoNotice,  true,     emNone,                   ocDraw, true},
    {geRepetitionFound,            kRepetition, kDraw,      true,     emRepetitionBeforeResult, ocDraw, true},
    {geRepetitionReceived,         kRepetition, kDraw,      true,     emNone,                   ocNone, true},
    {geStalemateAnswer,            kNoNotice,   kNoNotice,  false,    emDrawAfterResult,        ocDraw, false},
    {geStalemated,                 kStalemate,  kNoNotice,  true,     emNone,                   ocNone, true},
    {geMated,                      kMate,       kLost,      true,     emNone,                   ocLost, true},
    {geOpponentStalemated,         kStalemate,  kNoNotice,  false,    emNone,                   ocNone, false},
    {geOpponentMated,              kMate,       kWon,       false,    emNone,                   ocWon,  false},
    {geDrawAgreed,                 kDraw,       kNoNotice,  false,    emNone,                   ocDraw, true},
};
// clang-format on

// One row for every ending, in the order of TGameEnding, so that a row can
// be found by its ending.
constexpr bool EveryEndingInItsRow() {
  int row = 0;
  for (const TEndSteps& steps : kEndSteps)
    if (steps.ending != row++) return false;
  return row == geDrawAgreed + 1;
}
static_assert(EveryEndingInItsRow());

}  // namespace

void TGame::EndGame(TGameEnding ending) {
  const TEndSteps& steps = kEndSteps[ending];
  if (steps.first.text)
    Banner(steps.first.text, steps.first.holdMs, steps.firstRestoresTurn, false);
  if (steps.second.text) Banner(steps.second.text, steps.second.holdMs, false, false);
  gameOver = true;
  if (steps.message == emRepetitionBeforeResult)
    services.sender->SendToOpponent(FormatRecordMessage(TRecordText::RepetitionDraw()));
  if (steps.result != ocNone) {
    const bool localBlack = localColour == 1;
    TGameResult result = grDraw;
    if (steps.result == ocWon) result = localBlack ? grBlackWins : grWhiteWins;
    if (steps.result == ocLost) result = localBlack ? grWhiteWins : grBlackWins;
    AddToRecord(TRecordText::ResultLine(result));
  }
  if (steps.message == emDrawAfterResult)
    services.sender->SendToOpponent(FormatRecordMessage(TRecordText::ResultLine(grDraw)));
  if (steps.takesTurn) myTurn = false;
  // With the game over the draw item rests, whatever it offered.
  services.btnDraw->caption = kOfferDrawCaption;
  EnableDrawItem(false);
  // Nobody is to move any more; a held or chosen piece is let go.
  selectedSprite = 0;
  if (!pieceDragging && !moveWaiting) moveTargets.clear();
  services.view->DrawWindowFrame(1);
  CloseGameRecord(ResultText(steps.result == ocWon, steps.result == ocLost));
}

}  // namespace zervik

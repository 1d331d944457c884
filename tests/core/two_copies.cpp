/*
 * Drives two copies of the game, white's and black's, through the mouse path and carries each
 * copy's sent "hod" and "log" messages to the other. A move is made with Move or MoveLocal, and
 * Settle then delivers messages, runs animations to their end and closes banners until a round
 * sends nothing new. Play does both steps in order.
 */
#include "tests/core/two_copies.h"

#include "platform/base/timers.h"

namespace zervik::testing {

namespace {

// Anything but queen, rook or bishop, including zero, falls to the last chooser picture at 230.
int PickX(int promotion) {
  switch (promotion) {
    case pcQueen:
      return 35;
    case pcRook:
      return 100;
    case pcBishop:
      return 165;
    default:
      return 230;
  }
}

}  // namespace

void TCopy::Move(std::string_view from, std::string_view to, int promotion) {
  MoveLocal(X(from), Y(from), X(to), Y(to), promotion);
}

// The chooser is clicked only when a promotion is asked for and the drop opened it.
void TCopy::MoveLocal(int x, int y, int tx, int ty, int promotion) {
  game.PickUpPiece(game.SquareLeft(x) + 30, game.SquareTop(y) + 30);
  game.DragPiece(game.SquareLeft(tx) + 30, game.SquareTop(ty) + 30);
  game.DropPiece();
  if (promotion != 0 && game.promotionPending) game.icanMouseDown(PickX(promotion), 35);
}

void TCopy::FinishAnimation() {
  // The guard stops after 1000 timer runs, so an animation that keeps rearming cannot hang the
  // test.
  for (int guard = 0; services.timers.HasTimer(tagAnimation) && guard < 1000; ++guard)
    services.timers.RunNext();
}

// bannersClosed counts banners already handled, so each banner sets the turn at most once across
// calls.
void TCopy::CloseBanners() {
  for (; bannersClosed < services.banners.size(); ++bannersClosed) {
    const TBannerCall& b = services.banners[bannersClosed];
    if (b.setTurnOnClose) game.SetTurnFromNotice(b.turnValue);
  }
}

TTwoCopies::TTwoCopies() {
  white.game.localColour = 0;
  black.game.localColour = 1;
  white.game.opponentName = "Чёрный";
  black.game.opponentName = "Белый";
}

void TTwoCopies::StartGames() {
  white.game.StartNewGame();
  black.game.StartNewGame();
}

// delivered works the same way. Messages shorter than four characters give an empty payload, and
// other tags are skipped.
void TTwoCopies::Deliver(TCopy& from, TCopy& to) {
  for (; from.delivered < from.services.sent.size(); ++from.delivered) {
    const std::string& message = from.services.sent[from.delivered];
    const std::string tag = message.substr(0, 3);
    const std::string payload = message.size() > 3 ? message.substr(3) : "";
    if (tag == "hod") to.game.ApplyOpponentMove(payload);
    if (tag == "log") to.game.ApplyReceivedRecordText(payload);
  }
}

// A second delivery pass follows the animations to carry anything they may have sent. At most ten
// rounds are run.
void TTwoCopies::Settle() {
  for (int round = 0; round < 10; ++round) {
    const std::size_t before = white.services.sent.size() + black.services.sent.size();
    Deliver(white, black);
    Deliver(black, white);
    white.FinishAnimation();
    black.FinishAnimation();
    Deliver(white, black);
    Deliver(black, white);
    white.CloseBanners();
    black.CloseBanners();
    if (white.services.sent.size() + black.services.sent.size() == before &&
        white.delivered == white.services.sent.size() &&
        black.delivered == black.services.sent.size())
      return;
  }
}

void TTwoCopies::Play(TCopy& mover, std::string_view from, std::string_view to, int promotion) {
  mover.Move(from, to, promotion);
  Settle();
}

}  // namespace zervik::testing

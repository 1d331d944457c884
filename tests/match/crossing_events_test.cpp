// The match when events cross or come fast: an opponent that moves at once,
// notices of the last game, requests of an ended match, crossing answers to
// a new game, pasted chat, "Назад" racing a connection, the draw item.
// One copy plays against a scripted peer that sends exactly what a peer
// following the protocol sends; the crossings of two copies use the pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/game_constants.h"
#include "core/move_list.h"
#include "core/record_text.h"
#include "platform/base/virtual_timers.h"
#include "protocol/screen_texts.h"
#include "tests/match/two_copies.h"

namespace zervik::testing {
namespace {

constexpr int kWhite = 0;
constexpr int kBlack = 1;
// Longer than the panel's course (315 ms) and any banner but the last
// game's notices, which the tests outrun on purpose.
constexpr std::int64_t kRestLimitMs = 20000;

// The peer's end of the link: what the copy sends is recorded, closing is
// counted, and this copy never tosses (it is the client).
class TScriptLink final : public ISender, public ILinkControl, public ILinkActions {
 public:
  void SendToOpponent(const std::string& text) override {
    if (closed) ++sentWhileClosed;
    sent.push_back(text);
  }
  bool IsServerCopy() const override { return false; }
  void CloseLinks() override { closed = true; }
  bool CarrierDetect() const override { return true; }
  void CloseLanSockets() override { ++lanClosed; }
  void CloseAllLinks() override { ++allClosed; }

  int Count(const std::string& text) const {
    return static_cast<int>(std::count(sent.begin(), sent.end(), text));
  }

  std::vector<std::string> sent;
  bool closed = false;
  int sentWhileClosed = 0;
  int lanClosed = 0;
  int allClosed = 0;
};

class ScriptedPeer : public ::testing::Test {
 protected:
  ScriptedPeer() { copy.match.playerName = copy.nameField = "Игрок"; }

  // Runs the clock until the copy's panel rests.
  void Settle() {
    for (int i = 0; i < kRestLimitMs && copy.screen.panelInTransition; ++i) clock.Advance(1);
    ASSERT_FALSE(copy.screen.panelInTransition) << "the panel never came to rest";
  }
  void Connect() {
    link.closed = false;
    copy.LinkEstablished();
    copy.Receive("ver100");  // the peer is a Zervik
    Settle();
  }
  // The copy picks black first; the peer confirms and picks white.
  void StartAsBlack() {
    Connect();
    ASSERT_EQ(copy.PickColour(kBlack), prWaitingForOpponent);
    copy.Receive("vrzy");
    copy.Receive("whiПир");
    ASSERT_EQ(copy.screen.screenState, ssStartGame);
  }
  // The peer's move as it sends one: its record line, then the move in its
  // own view (white at the bottom).
  void PeerMove(const std::string& recordLine, int fx, int fy, int tx, int ty) {
    copy.Receive(FormatRecordMessage(TRecordText::NewLine(recordLine)));
    copy.Receive(std::string(kMoveTag) + FormatMoveText(TMoveText{false, fx, fy, '.', tx, ty}));
  }

  TVirtualTimers clock;
  TScriptLink link;
  THeadlessCopy copy{link, link, clock};
};

// 1. The peer moves the moment its own game has started, while this copy's
// panel still closes towards the game: the move waits and is played.
TEST_F(ScriptedPeer, MoveArrivingWhileTheGameStartsIsPlayedAfterIt) {
  StartAsBlack();
  ASSERT_TRUE(copy.screen.panelInTransition);
  PeerMove("1. e4", 5, 2, 5, 4);
  copy.Receive("chtПир: привет");  // chat needs no game and is shown at once
  EXPECT_EQ(copy.RecordTexts().back(), "Пир: привет");
  Settle();
  clock.Advance(kRestLimitMs);
  ASSERT_EQ(copy.GamesStarted(), 1);
  const std::vector<std::string> record = copy.RecordTexts();
  const auto start = std::find(record.begin(), record.end(), kNewGameLine);
  ASSERT_NE(start, record.end());
  ASSERT_NE(start + 1, record.end()) << "the peer's first move was lost";
  EXPECT_EQ(*(start + 1), "1. e4");
  EXPECT_EQ(copy.game.board[4][5], -pcPawn) << "the pawn stands on e4 (this copy's view)";
  EXPECT_TRUE(copy.game.myTurn) << "black may answer";
  EXPECT_TRUE(copy.CanMove());
}

// 2. A notice of the last game that hands the turn back when it closes must
// not take the turn of the next game.
TEST_F(ScriptedPeer, NoticeOfTheLastGameDoesNotTakeTheNextGamesTurn) {
  Connect();
  copy.Receive("rbw1");  // this copy holds the priority of the next rounds
  ASSERT_EQ(copy.PickColour(kWhite), prWaitingForOpponent);
  copy.Receive("blaПир");
  Settle();
  ASSERT_TRUE(copy.game.myTurn);
  // The last game ends by a draw of the board: its notice hands myTurn :=
  // false back when it closes, 5 s from now.
  copy.game.EndGame(geBareKingsAfterLocalMove);
  ASSERT_TRUE(copy.BannerActive());
  // Two quick players are in the next game before it has closed.
  copy.Receive("new");
  Settle();
  ASSERT_EQ(copy.screen.screenState, ssNewGameQuery);
  copy.AnswerNewGame(true);
  Settle();
  ASSERT_EQ(copy.PickColour(kWhite), prWaitingForOpponent);
  copy.Receive("blaПир");
  Settle();
  ASSERT_EQ(copy.GamesStarted(), 2);
  ASSERT_TRUE(copy.game.myTurn);
  clock.Advance(kRestLimitMs);
  EXPECT_FALSE(copy.BannerActive());
  EXPECT_TRUE(copy.game.myTurn) << "the old notice took white's turn";
  EXPECT_TRUE(copy.CanMove());
}

// 3. Requests and claims of a match end with it: the next link starts clean.
TEST_F(ScriptedPeer, NewGameRequestDoesNotOutliveTheMatch) {
  StartAsBlack();
  Settle();
  ASSERT_TRUE(copy.RequestNewGame());
  Settle();
  ASSERT_EQ(link.Count("new"), 1);
  copy.Receive("ext");
  clock.Advance(kRestLimitMs);
  ASSERT_EQ(copy.screen.screenState, ssMainMenu);
  link.sent.clear();
  Connect();
  EXPECT_EQ(link.Count("new"), 0) << "the old request reached the next link";
  EXPECT_EQ(copy.screen.promptText, kNamePromptText);
  EXPECT_FALSE(copy.screen.newGameRequested);
}

TEST_F(ScriptedPeer, QuestionHeldForADragDoesNotOutliveTheMatch) {
  StartAsBlack();
  Settle();
  PeerMove("1. e4", 5, 2, 5, 4);
  clock.Advance(kRestLimitMs);
  ASSERT_TRUE(copy.PressPiece(5, 2));  // black's e-pawn, in this copy's view
  copy.Receive("new");
  ASSERT_TRUE(copy.screen.newGameQueryPending);
  copy.Receive("ext");
  copy.ReleasePiece();
  EXPECT_NE(copy.screen.screenState, ssNewGameQuery) << "a question for an opponent who has left";
  EXPECT_FALSE(copy.screen.newGameQueryPending);
  clock.Advance(kRestLimitMs);
  EXPECT_EQ(copy.screen.screenState, ssMainMenu);
}

TEST_F(ScriptedPeer, ClaimDeferredForThePanelDoesNotGreyTheMainMenu) {
  copy.LinkEstablished();
  ASSERT_TRUE(copy.screen.panelInTransition);
  // Deferred until the colour screen has opened; "Белые" is the middle
  // button, which is "Игра по модему" on the main menu.
  copy.Receive("whiПир");
  ASSERT_TRUE(copy.screen.deferredClaim);
  copy.Receive("ext");
  clock.Advance(kRestLimitMs);
  ASSERT_EQ(copy.screen.screenState, ssMainMenu);
  EXPECT_FALSE(copy.screen.deferredClaim);
  for (int i : {btnPanelMid, btnPanelTop}) {
    EXPECT_TRUE(copy.screen.screenButtons[i].enabled) << i;
    EXPECT_EQ(copy.screen.screenButtons[i].textColour, clBlack) << i;
  }
  EXPECT_EQ(copy.screen.screenButtons[btnPanelMid].caption, kMainMenuModem);
}

// 4. A request refused by its answer ends the waiting at once as well.
TEST_F(ScriptedPeer, RefusalClearsTheRequest) {
  StartAsBlack();
  Settle();
  ASSERT_TRUE(copy.RequestNewGame());
  Settle();
  copy.Receive("reg");
  EXPECT_FALSE(copy.screen.newGameRequested);
  EXPECT_EQ(copy.screen.promptText, RefusalText("Пир"));
  clock.Advance(kRefusalNoticeMs);
  Settle();
  EXPECT_EQ(copy.screen.screenState, ssBoardOnly);
}

// 7. A pasted line with line breaks: only its first line is chat.
TEST_F(ScriptedPeer, PastedLinesSendOnlyTheFirst) {
  Connect();
  copy.TypeChat("первая\r\nвторая\nтретья");
  EXPECT_EQ(link.Count("chtИгрок: первая"), 1);
  EXPECT_EQ(copy.RecordTexts().back(), "Игрок: первая");
  for (const std::string& text : link.sent)
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
}

// 8. "Назад" from a screen that waits for a connection closes the links at
// the click: a connection completing during the panel's course finds
// nothing to complete.
struct TBackCase {
  const char* name;
  int screen;
  bool modem;
};

class BackClosesAtOnce : public ScriptedPeer, public ::testing::WithParamInterface<TBackCase> {};

TEST_P(BackClosesAtOnce, LinksCloseBeforeTheNextScreenOpens) {
  copy.SetLinkActions(&link);
  copy.screen.screenState = GetParam().screen;
  copy.flow.OpenDialogPanel();
  Settle();
  const int lanBefore = link.lanClosed;
  const int allBefore = link.allClosed;
  copy.flow.PanelButtonClicked(btnPanelLow);
  ASSERT_TRUE(copy.screen.panelInTransition);
  if (GetParam().modem)
    EXPECT_EQ(link.allClosed, allBefore + 1);
  else
    EXPECT_EQ(link.lanClosed, lanBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, BackClosesAtOnce,
                         ::testing::Values(TBackCase{"LanWaiting", ssLanWaitClient, false},
                                           TBackCase{"LanAddress", ssLanEnterHost, false},
                                           TBackCase{"ModemWaiting", ssModemWaitCall, true},
                                           TBackCase{"ModemDialling", ssModemDialling, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// 9. The draw item follows the game: it rests on the name screen of a new
// game and after a game has ended, with its first caption.
TEST_F(ScriptedPeer, DrawItemRestsWhenNoGameRuns) {
  Connect();
  copy.Receive("rbw1");
  ASSERT_EQ(copy.PickColour(kWhite), prWaitingForOpponent);
  copy.Receive("blaПир");
  Settle();
  const TScreenButton& item = copy.screen.screenButtons[btnDraw];
  ASSERT_TRUE(copy.ClickDrawItem());  // offered: "Ничья предложена"
  ASSERT_EQ(item.caption, kDrawOfferedCaption);
  ASSERT_TRUE(copy.RequestNewGame());
  Settle();
  EXPECT_FALSE(item.enabled);
  EXPECT_EQ(item.caption, kOfferDrawCaption);
  EXPECT_FALSE(copy.ClickDrawItem());
  const std::size_t notices = copy.BannersRequested().size();
  EXPECT_FALSE(copy.ClickDrawItem());
  EXPECT_EQ(copy.BannersRequested().size(), notices) << "a greyed item acted";

  // A game that ends leaves the item resting too.
  copy.Receive("acc");
  Settle();
  ASSERT_EQ(copy.PickColour(kWhite), prWaitingForOpponent);
  copy.Receive("blaПир");
  Settle();
  ASSERT_TRUE(copy.ClickDrawItem());
  copy.game.EndGame(geBareKingsAfterLocalMove);
  EXPECT_FALSE(item.enabled);
  EXPECT_EQ(item.caption, kOfferDrawCaption);
}

// 4. Both players press "Новая игра" at nearly the same time. Whatever the
// gap between the two presses, both copies end in one colour choice, with
// one priority between them, and no refusal notice is left running: two
// requests that cross on the wire are each other's consent; a request
// pressed once the other's question is showing is not taken (the question
// is answered instead).
struct TCrossingCase {
  const char* name;
  int gapMs;  // the client presses this long after the server
};

class CrossingRequests : public ::testing::TestWithParam<TCrossingCase> {};

TEST_P(CrossingRequests, BothCopiesEndInOneColourChoice) {
  TTwoCopies two(1);
  two.Connect();
  ASSERT_TRUE(two.SettleScreens());
  THeadlessCopy& p = PriorityCopy(two);
  ASSERT_EQ(p.PickColour(kWhite), prWaitingForOpponent);
  ASSERT_TRUE(two.SettleScreens());
  ASSERT_EQ(two.Other(p).PickColour(kBlack), prGameStarts);
  ASSERT_TRUE(two.SettleScreens());

  ASSERT_TRUE(two.Server().RequestNewGame());
  two.Advance(GetParam().gapMs);
  const bool clientAsked = two.Client().RequestNewGame();
  ASSERT_TRUE(two.SettleScreens());
  if (!clientAsked) {
    ASSERT_EQ(two.Client().screen.screenState, ssNewGameQuery);
    two.Client().AnswerNewGame(true);
    ASSERT_TRUE(two.SettleScreens());
  }
  two.Advance(kRefusalNoticeMs);
  ASSERT_TRUE(two.SettleScreens());
  for (int side : {kServer, kClient}) {
    const THeadlessCopy& copy = two.Copy(side);
    EXPECT_FALSE(two.clock.HasTimer(tagRefusalNotice + kCopyTagOffset[side])) << side;
    EXPECT_FALSE(copy.screen.newGameRequested) << side;
    EXPECT_EQ(copy.screen.screenState, ssPlayerSetup) << side;
    EXPECT_TRUE(copy.match.ColourAvailable(kWhite)) << side;
  }
  EXPECT_EQ(two.Server().match.colourPriority + two.Client().match.colourPriority, 1)
      << "exactly one copy holds the priority";
  // The choice both agreed to runs to a game.
  THeadlessCopy& q = PriorityCopy(two);
  ASSERT_EQ(q.PickColour(kWhite), prWaitingForOpponent);
  ASSERT_TRUE(two.SettleScreens());
  ASSERT_EQ(two.Other(q).PickColour(kBlack), prGameStarts);
  ASSERT_TRUE(two.SettleScreens());
  EXPECT_EQ(two.Server().GamesStarted(), 2);
  EXPECT_EQ(two.Client().GamesStarted(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, CrossingRequests,
    ::testing::Values(TCrossingCase{"Together", 0}, TCrossingCase{"OneMs", 1},
                      TCrossingCase{"WhileTheFirstPanelCloses", 100},
                      TCrossingCase{"JustBeforeTheFirstNewArrives", kPanelCourseMs - 1},
                      TCrossingCase{"JustAfterTheFirstNewArrives", kPanelCourseMs + 2},
                      TCrossingCase{"OnceTheQuestionShows", 2 * kPanelCourseMs}),
    [](const auto& info) { return std::string(info.param.name); });

// A peer that shows its question for our crossing request may still refuse
// it: then the game goes on here too.
TEST_F(ScriptedPeer, CrossingRequestRefusedByAQuestionShowingPeerGoesBackToTheGame) {
  StartAsBlack();
  Settle();
  ASSERT_TRUE(copy.RequestNewGame());
  Settle();
  ASSERT_EQ(link.Count("new"), 1);
  copy.Receive("new");  // the peer asked at the same time
  Settle();
  ASSERT_EQ(copy.screen.screenState, ssPlayerSetup);
  ASSERT_TRUE(copy.match.ColourAvailable(kWhite));
  copy.Receive("reg");  // its player answered our request with "Нет"
  EXPECT_EQ(copy.screen.promptText, RefusalText("Пир"));
  clock.Advance(kRefusalNoticeMs);
  Settle();
  EXPECT_EQ(copy.screen.screenState, ssBoardOnly);
  EXPECT_FALSE(copy.game.gameOver);
}

}  // namespace
}  // namespace zervik::testing

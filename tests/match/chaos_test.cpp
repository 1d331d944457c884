// The chaos test of the match (see chaos.h): thousands of seeded runs of two
// whole copies on a pipe with random latency, driven by random players; and
// the parts it stands on: the pipe's latency and its dropped link, the
// events as text, the replay, and the checks, each shown to catch the fault
// it names on a pair spoiled on purpose.
#include "tests/match/chaos.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "tests/match/two_copies.h"

namespace zervik::testing {
namespace {

// ---------------------------------------------------------------------------
// The pipe

TEST(RandomLatency, EveryMessageTakesUpTo300MsAndNoneOvertakesTheOneBefore) {
  TTwoCopies two(7);
  two.SetRandomLatency(kMaxRandomLatencyMs);
  std::vector<std::string> arrived;
  std::vector<std::int64_t> arrivedAt;
  two.Client().hooks.recordLineAdded = [&](int, const std::string& text) {
    arrived.push_back(text);
    arrivedAt.push_back(two.clock.Now());
  };
  two.Connect();
  std::mt19937 random(3);
  std::vector<std::int64_t> sentAt;
  constexpr int kLines = 300;
  // Often closer together than the slowest message, often farther apart.
  for (int i = 0; i < kLines; ++i) {
    two.Advance(static_cast<std::int64_t>(random() % 400));
    two.Server().TypeChat(std::to_string(i));
    sentAt.push_back(two.clock.Now());
  }
  ASSERT_TRUE(two.SettleScreens());
  ASSERT_EQ(arrived.size(), static_cast<std::size_t>(kLines));
  std::int64_t shortest = kMaxRandomLatencyMs, longest = 0;
  for (std::size_t i = 0; i < arrived.size(); ++i) {
    EXPECT_EQ(arrived[i], "Сервер: " + std::to_string(i)) << "line " << i << " came out of order";
    const std::int64_t delay = arrivedAt[i] - sentAt[i];
    EXPECT_GE(delay, 1) << "line " << i << " arrived inside the sender";
    EXPECT_LE(delay, kMaxRandomLatencyMs) << "line " << i;
    shortest = std::min(shortest, delay);
    longest = std::max(longest, delay);
  }
  // The delays spread over the range rather than being one fixed time.
  EXPECT_LT(shortest, 30);
  EXPECT_GT(longest, kMaxRandomLatencyMs - 30);
}

TEST(DropLink, WhatIsOnItsWayIsLostAndEachCopyEndsTheMatchWithinTheWatch) {
  TTwoCopies two(11);
  two.SetRandomLatency(kMaxRandomLatencyMs);
  two.Connect();
  ASSERT_TRUE(two.SettleScreens());
  two.Server().TypeChat("потеряно");
  two.DropLink();
  EXPECT_FALSE(two.LinkOpen());
  two.Advance(kLinkWatchMs + kKeepAliveMs);
  for (int side : {kServer, kClient}) {
    SCOPED_TRACE(side == kServer ? "server" : "client");
    const THeadlessCopy& copy = two.Copy(side);
    EXPECT_FALSE(copy.match.linkUp);
    EXPECT_EQ(copy.match.endReason, meNoAnswer);
    EXPECT_FALSE(two.clock.HasTimer(kCopyTagOffset[side] + tagLinkWatch));
    EXPECT_FALSE(two.clock.HasTimer(kCopyTagOffset[side] + tagKeepAlive));
  }
  for (const std::string& line : two.Client().RecordTexts())
    EXPECT_EQ(line.find("потеряно"), std::string::npos);
  ASSERT_TRUE(two.SettleBanners());
  for (int side : {kServer, kClient}) {
    EXPECT_EQ(two.Copy(side).screen.screenState, ssMainMenu);
    EXPECT_TRUE(two.sentAfterClose[side].empty());
  }
}

TEST(PipeEnds, WhatASideSendsAfterClosingItsLinkIsRecorded) {
  TTwoCopies two;
  two.Connect();
  ASSERT_TRUE(two.SettleScreens());
  ISender& server = *two.Server().game.services.sender;
  server.SendToOpponent("oks");
  EXPECT_TRUE(two.sentAfterClose[kServer].empty()) << "the link was still open";
  two.Server().Leave();
  EXPECT_TRUE(two.EndClosed(kServer));
  EXPECT_FALSE(two.EndClosed(kClient));
  server.SendToOpponent("oks");
  EXPECT_EQ(two.sentAfterClose[kServer], std::vector<std::string>{"oks"});
  // A new connection opens both ends again.
  two.Connect();
  EXPECT_FALSE(two.EndClosed(kServer));
}

// ---------------------------------------------------------------------------
// Events as text

TEST(ChaosEventText, EveryKindReadsBackAsWritten) {
  const std::vector<TChaosEvent> events = {
      {0, kServer, ckConnect, ""},
      {12, kClient, ckMove, "e7e8q"},
      {12, kServer, ckPress, "a1"},
      {4012, kServer, ckRelease, ""},
      {5000, kClient, ckPick, "black"},
      {5001, kServer, ckNewGame, ""},
      {5300, kClient, ckAnswer, "no"},
      {6000, kServer, ckDraw, ""},
      {6001, kClient, ckChat, "две\nстроки"},
      {6002, kClient, ckChat, "a\r\n\"b\" \\ c"},
      {6003, kServer, ckChat, ""},
      {7000, kClient, ckLeave, ""},
      {7001, kServer, ckDropLink, ""},
      {99000, kClient, ckStartAgain, ""},
      {99500, kServer, ckSeverResume, "0"},
      {99600, kClient, ckSeverResume, "125000"},
  };
  const std::string text = FormatChaosEvents(events);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(events.size()))
      << "a chat text must stay on its line:\n"
      << text;
  EXPECT_EQ(ParseChaosEvents("# a comment\n\n" + text), events) << text;
}

TEST(ChaosEventText, LinesThatAreNoEventAreRefused) {
  for (const char* line :
       {"server move e2e4", "-5 server draw", "10 nobody draw", "10 server fly",
        "10 server chat unquoted", "10 server chat \"bad \\x\"", "10 server chat \"open",
        "10 server sever-resume", "10 server sever-resume soon", "10 server sever-resume -5",
        "10 server sever-resume 9999999999"})
    EXPECT_FALSE(ParseChaosEvent(line)) << line;
  EXPECT_FALSE(ParseChaosEvents("0 server connect\n10 server fly\n"));
}

// ---------------------------------------------------------------------------
// Replay

TEST(ChaosReplay, TheEventsOfARunReplayItExactly) {
  for (const bool resume : {false, true})
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed) + (resume ? ", resuming" : ""));
    TChaosOptions options;
    options.resume = resume;
    const TChaosResult run = RunChaos(seed, options);
    const TChaosResult replay = ReplayChaos(seed, run.events, options);
    EXPECT_EQ(replay.stats.linksResumed, run.stats.linksResumed);
    EXPECT_EQ(replay.events, run.events);
    EXPECT_EQ(replay.stats.acted, run.stats.acted);
    EXPECT_EQ(replay.stats.ignored, run.stats.ignored);
    EXPECT_EQ(replay.stats.gamesStarted, run.stats.gamesStarted);
    ASSERT_EQ(replay.failure.has_value(), run.failure.has_value());
    // A run that failed between two actions is replayed up to its last
    // action and then settled, where it fails the same way.
    if (!run.failure) {
      EXPECT_EQ(replay.stats.settleChecks, run.stats.settleChecks);
    }
    if (run.failure) {
      EXPECT_EQ(replay.failure->check, run.failure->check);
      EXPECT_EQ(replay.failure->detail, run.failure->detail);
      EXPECT_EQ(replay.failure->atMs, run.failure->atMs);
    }
  }
}

// ---------------------------------------------------------------------------
// The checks catch what they name

// A game: the server white, the client black, each has moved once.
const char* const kOpening =
    "165 server connect\n"
    "600 server pick white\n"
    "1500 client pick black\n"
    "3000 server move e2e4\n"
    "4000 client move e7e5\n";

std::vector<TChaosEvent> Events(const std::string& text) {
  const auto events = ParseChaosEvents(text);
  EXPECT_TRUE(events) << text;
  return events.value_or(std::vector<TChaosEvent>{});
}

TEST(ChaosChecks, AGameAndADroppedLinkEndSound) {
  const TChaosResult game = ReplayChaos(5, Events(kOpening));
  EXPECT_FALSE(game.failure) << game.Report();
  EXPECT_EQ(game.stats.acted[ckMove], 2);
  // After a drop the copies learn of it only through the link watch; the
  // pair must then be back on the first screens.
  const TChaosResult dropped =
      ReplayChaos(5, Events(std::string(kOpening) + "5000 server drop-link\n"));
  EXPECT_FALSE(dropped.failure) << dropped.Report();
  EXPECT_EQ(dropped.stats.matchesEnded, 2);
}

// What becomes of the match when its link fails in the middle of a game,
// with and without resuming; every row must end sound.
struct TDropRow {
  const char* name;
  bool resume;
  const char* events;  // after kOpening
  int waitsBegun;      // on both copies together
  int linksResumed;    // counted on each copy
  int matchesEnded;
};
void PrintTo(const TDropRow& row, std::ostream* out) { *out << row.name; }

class DroppedGame : public ::testing::TestWithParam<TDropRow> {};

TEST_P(DroppedGame, EndsAsItShould) {
  const TDropRow& row = GetParam();
  TChaosOptions options;
  options.resume = row.resume;
  const TChaosResult result = ReplayChaos(5, Events(std::string(kOpening) + row.events), options);
  EXPECT_FALSE(result.failure) << result.Report();
  EXPECT_EQ(result.stats.waitsBegun, row.waitsBegun);
  EXPECT_EQ(result.stats.linksResumed, row.linksResumed);
  EXPECT_EQ(result.stats.matchesEnded, row.matchesEnded);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DroppedGame,
    ::testing::Values(
        TDropRow{"StrictSever", false, "5000 server sever-resume 0\n", 0, 0, 2},
        TDropRow{"StrictSilentDrop", false, "5000 server drop-link\n", 0, 0, 2},
        TDropRow{"Severed", true, "5000 server sever-resume 0\n", 2, 2, 0},
        // The game goes on after the resume, and is cut and resumed again.
        TDropRow{"SeveredTwice", true,
                 "5000 client sever-resume 4000\n20000 server move d2d4\n"
                 "21000 server sever-resume 0\n30000 client move d7d5\n",
                 4, 4, 0},
        TDropRow{"SilentDrop", true, "5000 server drop-link\n", 2, 2, 0},
        // The network stays down longer than the wait: the match ends.
        TDropRow{"NetworkDownTooLong", true, "5000 client sever-resume 130000\n", 2, 0, 2},
        // A move lost with the connection: the games differ, on both copies.
        TDropRow{"MoveLostInTheCut", true, "5000 server move d2d4\n5000 server sever-resume 0\n",
                 2, 0, 2},
        // Between games a drop ends the match as it always did.
        TDropRow{"BetweenGames", true, "5000 server new-game\n6000 client answer yes\n"
                                       "7000 client sever-resume 0\n",
                 0, 0, 2},
        // The link is cut while one copy asks for a new game: that copy
        // ends the match, the other, still in the game, cannot know and
        // waits alone until its wait gives up.
        TDropRow{"CutWhileOneAsksForANewGame", true,
                 "5000 server new-game\n5000 client sever-resume 0\n200000 server chat \"ok\"\n",
                 1, 0, 2},
        // The player leaves while the link is waited for: the other copy
        // waits alone until its wait gives up (the match left is not
        // counted, its window is gone).
        TDropRow{"LeftDuringTheWait", true,
                 "5000 server sever-resume 0\n5000 client leave\n200000 client start-again\n", 2, 0,
                 1}),
    [](const ::testing::TestParamInfo<TDropRow>& info) { return std::string(info.param.name); });

// Nothing reaches the opponent while the link is waited for, and input
// stays frozen: the players' clicks during the wait act on nothing.
TEST(ChaosChecks, ClicksDuringTheWaitDoNothing) {
  TChaosOptions options;
  options.resume = true;
  const TChaosResult result = ReplayChaos(
      5,
      Events(std::string(kOpening) +
             "5000 server sever-resume 20000\n5100 server move d2d4\n5200 client chat \"ok\"\n"
             "5300 server draw\n5400 client new-game\n5500 server press d2\n"),
      options);
  EXPECT_FALSE(result.failure) << result.Report();
  for (TChaosKind kind : {ckMove, ckChat, ckDraw, ckNewGame, ckPress})
    EXPECT_EQ(result.stats.acted[kind], kind == ckMove ? 2 : 0) << ChaosKindName(kind);
  EXPECT_EQ(result.stats.linksResumed, 2);
}

// The server's answer to the resume request is lost: the server is back in
// the game while the client still waits on a link that is up.
TEST(ChaosChecks, AResumeAnswerLostIsCaught) {
  TChaosOptions options;
  options.resume = true;
  const TChaosResult result = ReplayChaos(
      5, Events(std::string(kOpening) + "5000 server sever-resume 0\n"), options,
      [](TTwoCopies& two) {
        two.rewrite = [](int side, const std::string& text) {
          return side == kServer && text.rfind("rsa", 0) == 0 ? std::string() : text;
        };
      });
  ASSERT_TRUE(result.failure) << "nothing was found wrong";
  EXPECT_EQ(result.failure->check, "WaitEndsWhenTheLinkIsBack") << result.Report();
}

struct TSpoiledRow {
  const char* name;
  // Rewrites what a side sends; "" loses the message.
  std::function<std::string(int side, const std::string& text)> rewrite;
  const char* events;  // after kOpening
  const char* check;   // the check that must fail
};
void PrintTo(const TSpoiledRow& row, std::ostream* out) { *out << row.name; }

class SpoiledPair : public ::testing::TestWithParam<TSpoiledRow> {};

TEST_P(SpoiledPair, IsCaughtByItsCheck) {
  const TSpoiledRow& row = GetParam();
  const TChaosResult result =
      ReplayChaos(5, Events(std::string(kOpening) + row.events), kMaxRandomLatencyMs,
                  [&row](TTwoCopies& two) { two.rewrite = row.rewrite; });
  ASSERT_TRUE(result.failure) << "nothing was found wrong";
  EXPECT_EQ(result.failure->check, row.check) << result.Report();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SpoiledPair,
    ::testing::Values(
        // The client never sees the server's second move.
        TSpoiledRow{"LostMove",
                    [](int side, const std::string& text) {
                      return side == kServer && text.rfind("hod", 0) == 0 && text != "hod52.54"
                                 ? std::string()
                                 : text;
                    },
                    "5000 server move d2d4\n", "ExactlyOneMayMove"},
        // The client writes the server's move line twice.
        TSpoiledRow{"DoubledRecordLine",
                    [](int side, const std::string& text) {
                      return side == kServer && text.rfind("logl2.", 0) == 0 ? text + "::>" + text
                                                                             : text;
                    },
                    "5000 server move d2d4\n", "IdenticalRecords"},
        // The client's move reaches the server's board on another square.
        TSpoiledRow{"MovedElsewhere",
                    [](int side, const std::string& text) {
                      return side == kClient && text.rfind("hod", 0) == 0 && text.size() > 5
                                 ? text.substr(0, text.size() - 1) + "3"
                                 : text;
                    },
                    "5000 server move d2d4\n6000 client move d7d5\n", "MirroredBoards"},
        // The server's consent is lost: the client waits for ever.
        TSpoiledRow{"LostConsent",
                    [](int side, const std::string& text) {
                      return side == kServer && text == "acc" ? "" : text;
                    },
                    "5000 client new-game\n6000 server answer yes\n", "ScreenLeadsOn"},
        // A chat line gains a line break on its way.
        TSpoiledRow{"ChatWithABreak",
                    [](int side, const std::string& text) {
                      return side == kServer && text.rfind("cht", 0) == 0 ? text + "\nещё" : text;
                    },
                    "5000 server chat \"привет\"\n", "ChatLinesAreSingleLines"}),
    [](const ::testing::TestParamInfo<TSpoiledRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Faults the chaos runs found, shrunk to a few events: each must now end
// sound. (A fix may change the messages' timing so that a row no longer
// reaches its fault; the seeded runs above still look for it.)

struct TFoundRow {
  const char* name;
  std::uint32_t seed;
  const char* events;
};
void PrintTo(const TFoundRow& row, std::ostream* out) { *out << row.name; }

class FoundFault : public ::testing::TestWithParam<TFoundRow> {};

TEST_P(FoundFault, NowEndsSound) {
  const TFoundRow& row = GetParam();
  const TChaosResult result = ReplayChaos(row.seed, Events(row.events));
  EXPECT_FALSE(result.failure) << result.Report();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FoundFault,
    ::testing::Values(
        // the white copy moves the moment its game starts; the move reaches the other copy before
        // its own game has started
        TFoundRow{"FirstMoveBeforeTheOtherGameStarts", 3,
                  "165 server connect\n"
                  "1758 client pick black\n"
                  "2089 server pick white\n"
                  "2254 server move g2g4\n"},
        // the same, seen in the record: the move line comes before the new-game line
        TFoundRow{"FirstRecordLineBeforeTheOtherGameStarts", 31,
                  "165 server connect\n"
                  "1281 server pick black\n"
                  "1374 client pick white\n"
                  "1619 client move a2a4\n"},
        // picks cross; the first move arrives while the other copy still waits for the answer to
        // its confirmation request, before its game is starting at all
        TFoundRow{"MoveWhileTheOtherAwaitsItsAnswer", 126,
                  "165 server connect\n"
                  "480 server pick black\n"
                  "480 client pick white\n"
                  "746 client move g1f3\n"},
        // "Шах" of the last game is still up when the next game starts and hands the turn to black
        // when it closes
        TFoundRow{"CheckNoticeOfTheLastGame", 1,
                  "165 server connect\n"
                  "600 server pick white\n"
                  "1500 client pick black\n"
                  "3000 server move e2e4\n"
                  "4000 client move f7f6\n"
                  "5000 server move d1h5\n"
                  "5010 server new-game\n"
                  "5700 client answer yes\n"
                  "6100 client pick black\n"
                  "6500 server pick white\n"},
        // a new game asked for when the link drops is still asked for on the next link
        TFoundRow{"RequestLeftFromADroppedLink", 4,
                  "165 server connect\n"
                  "480 client pick white\n"
                  "1844 server pick black\n"
                  "43859 server new-game\n"
                  "43859 client drop-link\n"
                  "103945 server connect\n"},
        // a question held back during a drag opens after the opponent has left
        TFoundRow{"QuestionHeldBackPastTheMatch", 1601,
                  "165 server connect\n"
                  "480 client pick black\n"
                  "1258 server pick white\n"
                  "1423 server press f1\n"
                  "1949 client new-game\n"
                  "2323 client leave\n"
                  "5257 server release\n"},
        // a pick held back during a panel's course is applied, and its confirmation answered, on
        // the first screen after the match
        TFoundRow{"ConfirmationAnsweredAfterTheMatch", 29969,
                  "165 server connect\n"
                  "577 server pick black\n"
                  "1382 client pick white\n"
                  "3027 server new-game\n"
                  "35927 client move f2f4\n"
                  "35966 client answer yes\n"
                  "36281 client pick black\n"
                  "36392 client leave\n"},
        // both ask for a new game; one says "Нет", the other "Да": one copy stays in the colour
        // choice alone
        TFoundRow{"CrossingRequestsAnsweredNoAndYes", 29,
                  "165 server connect\n"
                  "881 client pick white\n"
                  "1793 server pick black\n"
                  "70924 client new-game\n"
                  "70996 server new-game\n"
                  "71792 client answer no\n"
                  "72496 server answer yes\n"},
        // crossing requests leave a question open; the opponent's colour pick greys a button of the
        // question
        TFoundRow{"ClaimOnTheQuestion", 1781,
                  "165 server connect\n"
                  "480 client pick white\n"
                  "2386 server pick black\n"
                  "5660 server new-game\n"
                  "5675 client new-game\n"
                  "7338 client answer no\n"
                  "9696 client new-game\n"
                  "10002 server answer yes\n"
                  "10790 client pick white\n"},
        // crossing requests while a piece is held: the question held back for the drag opens over
        // the colour choice both have agreed to
        TFoundRow{"HeldQuestionOverTheAgreedChoice", 8289,
                  "165 server connect\n"
                  "480 server pick black\n"
                  "5329 client pick white\n"
                  "5494 client press h1\n"
                  "5673 server new-game\n"
                  "5714 client new-game\n"
                  "6230 server answer yes\n"
                  "7310 client release\n"
                  "7625 client answer no\n"},
        // both ask for a new game and both say "Да"; the priority sent with
        // one "Да" arrives after the other copy has picked with the old one,
        // and that copy waits for an answer for ever
        TFoundRow{"BothSayYesToCrossingRequests", 140,
                  "165 server connect\n"
                  "480 client pick white\n"
                  "1869 client chat \"привет\"\n"
                  "8610 server pick black\n"
                  "41582 client move g2g4\n"
                  "41582 server new-game\n"
                  "41624 client new-game\n"
                  "44479 client answer yes\n"
                  "44511 server answer yes\n"
                  "44794 client pick white\n"
                  "79196 server pick black\n"},
        // the draw item of the last game accepts its offer after the next game has started
        TFoundRow{"DrawOfTheLastGame", 5961,
                  "165 server connect\n"
                  "667 client pick black\n"
                  "11968 server pick white\n"
                  "14265 server draw\n"
                  "45921 server move g1f3\n"
                  "56531 client new-game\n"
                  "57289 server answer yes\n"
                  "59264 client pick white\n"
                  "70227 server pick black\n"
                  "70353 client draw\n"},
        // a move of the last game, made during the colour choice, reaches the next game
        TFoundRow{"OldGameMoveWhileTheNextStarts", 989,
                  "165 server connect\n"
                  "480 server pick white\n"
                  "5735 client pick black\n"
                  "9130 server new-game\n"
                  "9912 client answer yes\n"
                  "10705 server pick black\n"
                  "11690 client pick white\n"
                  "11708 server move d7d5\n"},
        // a pasted chat text with a line break goes out whole
        TFoundRow{"MultiLineChat", 1,
                  "165 server connect\n"
                  "1000 server chat \"две\\nстроки\"\n"},
        // the server starts its game and at once asks for the next: its toss for the next round
        // overtakes its answer to the client's confirmation request, which then gave the client
        // the priority of the next round as well
        TFoundRow{"NextTossOvertakesTheAnswer", 112426,
                  "165 server connect\n"
                  "480 client pick white\n"
                  "1834 client chat \"привет\"\n"
                  "1895 server pick black\n"
                  "35068 client draw\n"
                  "35116 client move c2c4\n"
                  "66792 client chat \"привет\"\n"
                  "69289 server move b7b6\n"
                  "70010 client move d1b3\n"
                  "70680 server draw\n"
                  "70925 server move a7a5\n"
                  "71628 client new-game\n"
                  "73683 server answer no\n"
                  "74121 server chat \"привет\"\n"
                  "154259 server chat \"привет\"\n"
                  "161765 server chat \"a\\r\\nb\"\n"
                  "164896 client chat \"a\\r\\nb\"\n"
                  "165016 client move a2a4\n"
                  "170159 server move g7g5\n"
                  "171366 client move b1a3\n"
                  "175825 server new-game\n"
                  "179649 server leave\n"
                  "183282 server start-again\n"
                  "188089 client connect\n"
                  "188404 server pick white\n"
                  "188404 client pick white\n"
                  "188597 server new-game\n"
                  "227685 server chat \"ok\"\n"
                  "227717 client answer yes\n"
                  "228032 client pick white\n"
                  "228141 server pick white\n"},
        // a reply dropped while the "Шах" notice holds the turn waits for it; the other copy asks
        // for a new game meanwhile and the reply's copy agrees and picks its colour before the
        // notice closes: the waiting reply must not be made into the game being replaced
        TFoundRow{"WaitingReplyOutlivesTheGame", 18620,
                  "165 server connect\n"
                  "1866 client pick black\n"
                  "2692 server pick white\n"
                  "2692 client chat \"ok\"\n"
                  "2750 client chat \"ok\"\n"
                  "2857 server move b1c3\n"
                  "3508 client move g8f6\n"
                  "12216 server move c3b5\n"
                  "13033 client move a7a6\n"
                  "14326 server move b5c7\n"
                  "15677 server new-game\n"
                  "15677 client move d8c7\n"
                  "16131 client answer yes\n"
                  "16446 client pick white\n"
                  "27937 server pick black\n"}),
    [](const ::testing::TestParamInfo<TFoundRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The chaos runs

constexpr std::uint32_t kFirstSeed = 1;
constexpr int kShards = 4;
constexpr std::uint32_t kSeedsPerShard = 2500;
// The first failure is shrunk with at most this many replays.
constexpr int kShrinkReplays = 400;

// Runs `count` seeds from `first` and reports every failing check with its
// first run, as found and shrunk.
void RunSeeds(std::uint32_t first, std::uint32_t count, const TChaosOptions& options) {
  TChaosStats total;
  std::map<std::string, std::vector<std::uint32_t>> failingSeeds;
  std::map<std::string, TChaosResult> firstFailure;
  for (std::uint32_t seed = first; seed < first + count; ++seed) {
    NameSeedForCrashes(seed);
    TChaosResult result = RunChaos(seed, options);
    total.Add(result.stats);
    if (!result.failure) continue;
    const std::string check = result.failure->check;
    failingSeeds[check].push_back(seed);
    if (!firstFailure.count(check)) firstFailure.emplace(check, std::move(result));
  }
  for (const auto& [check, seeds] : failingSeeds) {
    std::string list;
    for (std::size_t i = 0; i < seeds.size() && i < 10; ++i) list += " " + std::to_string(seeds[i]);
    ADD_FAILURE() << check << " failed in " << seeds.size() << " of " << count << " runs (seeds"
                  << list << (seeds.size() > 10 ? " ..." : "") << ")\n"
                  << firstFailure.at(check).Report() << "the same, shrunk:\n"
                  << ShrinkChaos(firstFailure.at(check), kShrinkReplays).Report();
  }
  // The runs did what they are for: every kind of action acted somewhere
  // (a severed link only where it is resumed), games were played, matches
  // ended and came back, running games and the pair's rest were checked.
  for (int kind = 0; kind < ckKindCount; ++kind)
    if (kind != ckSeverResume || options.resume)
      EXPECT_GT(total.acted[static_cast<std::size_t>(kind)], 0)
          << "no \"" << ChaosKindName(static_cast<TChaosKind>(kind)) << "\" acted";
  EXPECT_GT(total.gamesStarted, static_cast<int>(count));
  EXPECT_GT(total.matchesEnded, static_cast<int>(count) / 4);
  EXPECT_GT(total.runningGameChecks, static_cast<int>(count));
  EXPECT_GE(total.settleChecks, static_cast<int>(count));
  if (options.resume) {
    // Links were waited for and resumed, and some came back with games
    // that differed.
    EXPECT_GT(total.waitsBegun, static_cast<int>(count));
    EXPECT_GT(total.linksResumed, static_cast<int>(count) / 2);
    EXPECT_GT(total.gamesDiffered, 0);
  } else {
    EXPECT_EQ(total.waitsBegun, 0);
  }
}

std::string SeedRangeName(std::uint32_t from, std::uint32_t count) {
  return "From" + std::to_string(from) + "To" + std::to_string(from + count - 1);
}

class ChaosSeeds : public ::testing::TestWithParam<int> {};

TEST_P(ChaosSeeds, EveryRunStaysSound) {
  RunSeeds(kFirstSeed + static_cast<std::uint32_t>(GetParam()) * kSeedsPerShard, kSeedsPerShard,
           TChaosOptions{});
}

INSTANTIATE_TEST_SUITE_P(Seeds, ChaosSeeds, ::testing::Range(0, kShards),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return SeedRangeName(
                               kFirstSeed + static_cast<std::uint32_t>(info.param) * kSeedsPerShard,
                               kSeedsPerShard);
                         });

// The same seeds again with both copies resuming a dropped link: other
// runs, since the copies announce their extensions and the links are cut.
constexpr std::uint32_t kResumeSeedsPerShard = 2000;

class ChaosResumeSeeds : public ::testing::TestWithParam<int> {};

TEST_P(ChaosResumeSeeds, EveryRunStaysSound) {
  TChaosOptions options;
  options.resume = true;
  RunSeeds(kFirstSeed + static_cast<std::uint32_t>(GetParam()) * kResumeSeedsPerShard,
           kResumeSeedsPerShard, options);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ChaosResumeSeeds, ::testing::Range(0, kShards),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return SeedRangeName(kFirstSeed + static_cast<std::uint32_t>(info.param) *
                                                                 kResumeSeedsPerShard,
                                                kResumeSeedsPerShard);
                         });

}  // namespace
}  // namespace zervik::testing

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
        "10 server chat unquoted", "10 server chat \"bad \\x\"", "10 server chat \"open"})
    EXPECT_FALSE(ParseChaosEvent(line)) << line;
  EXPECT_FALSE(ParseChaosEvents("0 server connect\n10 server fly\n"));
}

// ---------------------------------------------------------------------------
// Replay

TEST(ChaosReplay, TheEventsOfARunReplayItExactly) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const TChaosResult run = RunChaos(seed);
    const TChaosResult replay = ReplayChaos(seed, run.events);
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
                  "228141 server pick white\n"}),
    [](const ::testing::TestParamInfo<TFoundRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The chaos runs

constexpr std::uint32_t kFirstSeed = 1;
constexpr int kShards = 4;
constexpr std::uint32_t kSeedsPerShard = 2500;
// The first failure is shrunk with at most this many replays.
constexpr int kShrinkReplays = 400;

class ChaosSeeds : public ::testing::TestWithParam<int> {};

TEST_P(ChaosSeeds, EveryRunStaysSound) {
  const std::uint32_t first = kFirstSeed + static_cast<std::uint32_t>(GetParam()) * kSeedsPerShard;
  TChaosStats total;
  std::map<std::string, std::vector<std::uint32_t>> failingSeeds;
  std::map<std::string, TChaosResult> firstFailure;
  for (std::uint32_t seed = first; seed < first + kSeedsPerShard; ++seed) {
    NameSeedForCrashes(seed);
    TChaosResult result = RunChaos(seed);
    total.Add(result.stats);
    if (!result.failure) continue;
    const std::string check = result.failure->check;
    failingSeeds[check].push_back(seed);
    if (!firstFailure.count(check)) firstFailure.emplace(check, std::move(result));
  }
  for (const auto& [check, seeds] : failingSeeds) {
    std::string list;
    for (std::size_t i = 0; i < seeds.size() && i < 10; ++i) list += " " + std::to_string(seeds[i]);
    ADD_FAILURE() << check << " failed in " << seeds.size() << " of " << kSeedsPerShard
                  << " runs (seeds" << list << (seeds.size() > 10 ? " ..." : "") << ")\n"
                  << firstFailure.at(check).Report() << "the same, shrunk:\n"
                  << ShrinkChaos(firstFailure.at(check), kShrinkReplays).Report();
  }
  // The runs did what they are for: every kind of action acted somewhere,
  // games were played, matches ended and came back, running games and the
  // pair's rest were checked.
  for (int kind = 0; kind < ckKindCount; ++kind)
    EXPECT_GT(total.acted[static_cast<std::size_t>(kind)], 0)
        << "no \"" << ChaosKindName(static_cast<TChaosKind>(kind)) << "\" acted";
  EXPECT_GT(total.gamesStarted, static_cast<int>(kSeedsPerShard));
  EXPECT_GT(total.matchesEnded, static_cast<int>(kSeedsPerShard) / 4);
  EXPECT_GT(total.runningGameChecks, static_cast<int>(kSeedsPerShard));
  EXPECT_GE(total.settleChecks, static_cast<int>(kSeedsPerShard));
}

INSTANTIATE_TEST_SUITE_P(Seeds, ChaosSeeds, ::testing::Range(0, kShards),
                         [](const ::testing::TestParamInfo<int>& info) {
                           const std::uint32_t from =
                               kFirstSeed + static_cast<std::uint32_t>(info.param) * kSeedsPerShard;
                           return "From" + std::to_string(from) + "To" +
                                  std::to_string(from + kSeedsPerShard - 1);
                         });

}  // namespace
}  // namespace zervik::testing

// The capability message and a dropped LAN link resumed, between two whole
// copies on the virtual clock; and a copy that speaks version 100 exactly,
// for which nothing changes.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/move_list.h"
#include "protocol/extensions.h"
#include "protocol/screen_texts.h"
#include "tests/match/game_start.h"
#include "tests/match/two_copies.h"

namespace zervik::testing {
namespace {

constexpr int kWhite = 0;
constexpr int kBlack = 1;
// Virtual time, 470 ms, that Play lets pass after every move so that both copies have handled it
// before the banners are settled.
constexpr int kAnimationMs = 30 * 15 + 20;
// Longer than the link watch needs to notice a silent link (8 .. 28 s).
constexpr std::int64_t kNoticeMs = 30000;

// Searches the copy's own legal moves for the one whose long algebraic text equals the move, such
// as "e2e4", and returns what PlayMove returns for it. It returns false when no listed move
// matches, so a mistyped or illegal move fails the test instead of playing something else.
bool MakeMove(THeadlessCopy& copy, const std::string& move) {
  for (const TLocalMove& m : ListLocalMoves(copy.game))
    if (LongAlgebraic(copy.game, m) == move) return copy.PlayMove(m);
  return false;
}

// An ASSERT inside this void helper returns only from the helper, but the test is still marked
// failed. The move text is streamed into the message so the failing move is named. Settling the
// banners before returning means the next move starts from screens at rest.
void Play(TTwoCopies& two, THeadlessCopy& copy, const std::string& move) {
  ASSERT_TRUE(MakeMove(copy, move)) << move;
  two.Advance(kAnimationMs);
  ASSERT_TRUE(two.SettleBanners());
}

// Looks through every banner the copy was asked to show, not only the last one, and needs an exact
// text match.
bool HasBanner(const THeadlessCopy& copy, const std::string& text) {
  const auto& banners = copy.BannersRequested();
  return std::any_of(banners.begin(), banners.end(),
                     [&](const THeadlessBanner& b) { return b.text == text; });
}

// Both the match flag and the screen state must say so; a copy with only one of them set does not
// count as waiting.
bool Waiting(const THeadlessCopy& copy) {
  return copy.match.resumeWaiting && copy.screen.screenState == ssResumeWait;
}

// Keeps, in their order, the messages that begin with the tag. compare(0, tag.size(), tag) on a
// message shorter than the tag compares the whole message with the tag, so it is not a match and
// reads nothing out of range.
std::vector<std::string> WithTag(const std::vector<std::string>& messages, std::string_view tag) {
  std::vector<std::string> found;
  for (const std::string& m : messages)
    if (m.compare(0, tag.size(), tag) == 0) found.push_back(m);
  return found;
}

// Takes the list by value so the caller's list is left as it was, and erases the tagged messages
// from that copy.
std::vector<std::string> Without(std::vector<std::string> messages, std::string_view tag) {
  std::erase_if(messages, [&](const std::string& m) { return m.compare(0, tag.size(), tag) == 0; });
  return messages;
}

// A game of two moves each, white on the server.
void OpenGame(TTwoCopies& two) {
  StartGame(two, kServer);
  // Four plies in turn. Afterwards playedMoves holds 4 entries and it is the server's turn again,
  // which the later tests rely on.
  Play(two, two.Server(), "e2e4");
  Play(two, two.Client(), "e7e5");
  Play(two, two.Server(), "f1c4");
  Play(two, two.Client(), "b8c6");
}

// Both copies are in the game again, with the same game.
void ExpectResumed(TTwoCopies& two) {
  // Screens are settled first so that a panel still moving does not make the screen checks fail.
  // resumes is checked with GE because the same check follows a second cut, where it is 2.
  ASSERT_TRUE(two.SettleScreens());
  for (int side : {kServer, kClient}) {
    const THeadlessCopy& copy = two.Copy(side);
    EXPECT_FALSE(copy.match.resumeWaiting) << side;
    EXPECT_TRUE(copy.match.linkUp) << side;
    EXPECT_GE(copy.match.resumes, 1) << side;
    EXPECT_EQ(copy.screen.screenState, ssBoardOnly) << side;
    EXPECT_FALSE(copy.screen.panelShown) << side;
    EXPECT_TRUE(copy.ChatEntryEnabled()) << side;
    EXPECT_TRUE(copy.screen.screenButtons[btnNewGame].enabled) << side;
  }
  // Both the move lists and the summaries must match, so agreeing on the moves alone is not
  // enough.
  EXPECT_EQ(two.Server().game.playedMoves, two.Client().game.playedMoves);
  EXPECT_EQ(SummariseGame(two.Server().game), SummariseGame(two.Client().game));
}

// ---------------------------------------------------------------------------
// The grammar of the extensions' messages

const std::string kKey = "0123456789abcdef0123456789abcdef";

// expected holds nullopt when the whole payload must be refused. name serves both as the test's
// suffix and as its printed form.
struct TCapRow {
  const char* name;
  std::string payload;
  std::optional<TCapabilities> expected;
};
// gtest calls this to print a parameter, so a failure shows the row's name instead of its bytes.
void PrintTo(const TCapRow& row, std::ostream* out) { *out << row.name; }
class CapabilityGrammar : public ::testing::TestWithParam<TCapRow> {};

// The payload is given without its three-character tag, as ParseCapabilities expects.
TEST_P(CapabilityGrammar, ParsesStrictly) {
  EXPECT_EQ(ParseCapabilities(GetParam().payload), GetParam().expected);
}

// Item order and unknown items do not matter. A doubled or trailing space, capital letters in a
// name or in the key, a short or repeated key, an empty value, non-ASCII text, or resume without a
// key each make the whole payload rejected. The last lambda names each case after its row, so row
// names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Rows, CapabilityGrammar,
    ::testing::Values(
        TCapRow{"ResumeAndKey", "resume key=" + kKey, TCapabilities{true, kKey}},
        TCapRow{"KeyFirst", "key=" + kKey + " resume", TCapabilities{true, kKey}},
        TCapRow{"KeyOnly", "key=" + kKey, TCapabilities{false, kKey}},
        TCapRow{"LaterItemsSkipped", "resume zoom=2 key=" + kKey + " sound",
                TCapabilities{true, kKey}},
        TCapRow{"ResumeWithoutKey", "resume", std::nullopt},
        TCapRow{"Empty", "", std::nullopt},
        TCapRow{"DoubleSpace", "resume  key=" + kKey, std::nullopt},
        TCapRow{"TrailingSpace", "resume key=" + kKey + " ", std::nullopt},
        TCapRow{"ShortKey", "resume key=0123", std::nullopt},
        TCapRow{"CapitalHexKey", "resume key=0123456789ABCDEF0123456789abcdef", std::nullopt},
        TCapRow{"TwoKeys", "resume key=" + kKey + " key=" + kKey, std::nullopt},
        TCapRow{"CapitalName", "Resume key=" + kKey, std::nullopt},
        TCapRow{"EmptyValue", "resume key=" + kKey + " zoom=", std::nullopt},
        TCapRow{"Cyrillic", "resume key=" + kKey + " ключ", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CapabilityGrammar, WhatIsFormattedIsReadBackAndKeysAreFresh) {
  // A fixed seed makes the key halves repeat from run to run. Two successive draws must still
  // differ.
  std::mt19937_64 source(7);
  const std::string key = NewKeyHalf(source);
  EXPECT_NE(key, NewKeyHalf(source));
  const std::string text = FormatCapabilities(TCapabilities{true, key});
  // The formatted message is the "cap" tag followed by the payload, and that payload must parse
  // back to the same value.
  ASSERT_EQ(text.substr(0, 3), "cap");
  EXPECT_EQ(ParseCapabilities(std::string_view(text).substr(3)), (TCapabilities{true, key}));
  // A copy of version 100 does not know the tag.
  EXPECT_EQ(ClassifyMessage(text)->tag, mtUnknown);
  // The resume request and its answer, "rsm" and "rsa", are also unknown to the version-100
  // classifier.
  EXPECT_EQ(ClassifyMessage("rsm" + key)->tag, mtUnknown);
  EXPECT_EQ(ClassifyMessage("rsa1 00000000 00000000 0")->tag, mtUnknown);
}

TEST(ResumeGrammar, TheRequestCarriesExactlyTheSecretAndASummary) {
  // The shared secret is two key halves joined, 64 characters.
  const std::string secret = kKey + kKey;
  const TGameSummary summary{12, 0xdeadbeef, 0x01234567, false};
  const std::string request = FormatResumeRequest(secret, summary);
  // The summary is written as a decimal move count, two fields of eight lowercase hex digits with
  // leading zeros kept, and 0 or 1 for the flag, separated by single spaces.
  EXPECT_EQ(request, "rsm" + secret + " 12 deadbeef 01234567 0");
  const std::string_view payload = std::string_view(request).substr(3);
  EXPECT_EQ(ParseResumeRequest(payload, secret), summary);
  std::string other = secret;
  // kKey ends in 'f', so index 63 is the secret's last character. Changing it to 'e' must fail the
  // request, which shows the whole secret is compared.
  other[63] = 'e';
  EXPECT_FALSE(ParseResumeRequest(payload, other));
  EXPECT_FALSE(ParseResumeRequest(payload, ""));
  // A missing or out-of-range flag, a non-numeric or seven-digit move count, capital or
  // seven-digit hex, and a doubled space are each refused.
  for (const char* bad : {"12 deadbeef 01234567", "12 deadbeef 01234567 2", "x deadbeef 01234567 0",
                          "12 DEADBEEF 01234567 0", "12 deadbee 01234567 0", "12  deadbeef 01234567 0",
                          "1234567 deadbeef 01234567 0"})
    EXPECT_FALSE(ParseSummary(bad)) << bad;
  // The edge values are accepted: zero moves, an all-zero field, an all-'f' field, and flag 1 read
  // as true.
  EXPECT_EQ(ParseSummary("0 00000000 ffffffff 1"), (TGameSummary{0, 0, 0xffffffffu, true}));
}

TEST(ResumeGrammar, BothColoursSummariseOneGameAlike) {
  TTwoCopies two;
  // Here the client plays white, so the first move is made on the client.
  StartGame(two, kClient);
  EXPECT_EQ(SummariseGame(two.Server().game), SummariseGame(two.Client().game));
  const TGameSummary start = SummariseGame(two.Server().game);
  Play(two, two.Client(), "e2e4");
  EXPECT_EQ(SummariseGame(two.Server().game), SummariseGame(two.Client().game));
  // One move later the position part has changed and moves has become 1, while both colours still
  // report the same summary.
  EXPECT_NE(SummariseGame(two.Server().game).position, start.position);
  EXPECT_EQ(SummariseGame(two.Server().game).moves, 1);
}

// ---------------------------------------------------------------------------
// The announcement

TEST(Capability, SentRightAfterTheVersionAndActiveOnlyWhenBothAnnounced) {
  struct TRow {
    bool serverExtensions, clientExtensions;
  };
  // All four combinations of who announces. A fresh pair of copies is made for each, so no state
  // carries over between rows.
  for (const TRow row : {TRow{true, true}, TRow{true, false}, TRow{false, true}, TRow{false, false}}) {
    TTwoCopies two;
    two.Server().match.extensions = row.serverExtensions;
    two.Client().match.extensions = row.clientExtensions;
    two.Connect();
    ASSERT_TRUE(two.SettleScreens());
    const bool both = row.serverExtensions && row.clientExtensions;
    for (int side : {kServer, kClient}) {
      const bool own = side == kServer ? row.serverExtensions : row.clientExtensions;
      const std::vector<std::string>& sent = two.sent[side];
      // Every copy sends "ver100" whether or not it has extensions. The announcement, when there
      // is one, must be the very next message sent.
      const auto ver = std::find(sent.begin(), sent.end(), "ver100");
      ASSERT_NE(ver, sent.end());
      const std::vector<std::string> caps = WithTag(sent, "cap");
      if (own) {
        ASSERT_EQ(caps.size(), 1u) << side;
        ASSERT_NE(ver + 1, sent.end());
        EXPECT_EQ(*(ver + 1), caps[0]) << "the announcement follows the version";
        const auto parsed = ParseCapabilities(std::string_view(caps[0]).substr(3));
        ASSERT_TRUE(parsed) << caps[0];
        EXPECT_TRUE(parsed->resume);
      } else {
        EXPECT_TRUE(caps.empty()) << side;
      }
      // Resume is active only when both sides announced. A one-sided announcement leaves it off on
      // both copies.
      EXPECT_EQ(two.Copy(side).match.ResumeActive(), both) << side;
    }
    if (both) {
      EXPECT_NE(WithTag(two.sent[kServer], "cap"), WithTag(two.sent[kClient], "cap"))
          << "each copy has its own half of the secret";
    }
  }
}

// ---------------------------------------------------------------------------
// A drop resumed

TEST(Resume, ACutLinkIsWaitedForAndTheGameGoesOnToItsEnd) {
  TTwoCopies two;
  OpenGame(two);
  // Taken before the cut, so it can show later that a resume leaves the record as it was.
  const auto recordBefore = two.Server().RecordTexts();
  two.Sever();
  ASSERT_TRUE(two.SettleScreens());
  for (int side : {kServer, kClient}) {
    const THeadlessCopy& copy = two.Copy(side);
    EXPECT_TRUE(Waiting(copy)) << side;
    EXPECT_EQ(copy.screen.promptText, kResumeWaitText);
    EXPECT_FALSE(copy.CanMove());
    EXPECT_FALSE(copy.ChatEntryEnabled());
    EXPECT_FALSE(copy.screen.screenButtons[btnDraw].enabled);
    EXPECT_FALSE(copy.screen.screenButtons[btnNewGame].enabled);
    EXPECT_FALSE(copy.game.gameOver);
  }
  // Four plies were played, so it is the server's turn, and it must survive the cut.
  EXPECT_TRUE(two.Server().game.myTurn) << "the turn is kept";
  // The client tries again every 3 s; the first attempt gets through.
  ASSERT_TRUE(two.AdvanceUntil([&] { return two.reconnections > 0; }, kReconnectMs + 10));
  ExpectResumed(two);
  // Exactly one request from the client and one answer from the server, with no retries.
  EXPECT_EQ(WithTag(two.sent[kClient], "rsm").size(), 1u);
  EXPECT_EQ(WithTag(two.sent[kServer], "rsa").size(), 1u);
  EXPECT_EQ(two.Server().RecordTexts(), recordBefore);
  EXPECT_TRUE(two.Server().CanMove());
  // Scholar's mate from here, with a second cut on the way: the game ends
  // on both copies with one record, and the link stays.
  Play(two, two.Server(), "d1h5");
  Play(two, two.Client(), "g8f6");
  // After g8f6 it is the server's turn when the second cut comes, so it must be able to play h5f7
  // after the resume.
  two.Sever();
  ASSERT_TRUE(two.AdvanceUntil([&] { return two.reconnections > 1; }, kReconnectMs + 10));
  ASSERT_TRUE(two.SettleScreens());
  // Counts both cuts on the server.
  EXPECT_EQ(two.Server().match.resumes, 2);
  Play(two, two.Server(), "h5f7");
  EXPECT_TRUE(two.Server().game.gameOver);
  EXPECT_TRUE(two.Client().game.gameOver);
  EXPECT_EQ(two.Server().game.playedMoves, two.Client().game.playedMoves);
  EXPECT_EQ(two.Server().RecordTexts(), two.Client().RecordTexts());
  EXPECT_TRUE(two.Server().match.linkUp);
  EXPECT_TRUE(two.Client().match.linkUp);
}

TEST(Resume, ASilentLinkIsNoticedByTheLinkWatchAndResumed) {
  TTwoCopies two;
  OpenGame(two);
  // Unlike Sever, DropLink gives no event, so the copies learn of it only through the link watch.
  // Each of the two waits is bounded by kNoticeMs.
  two.DropLink();
  ASSERT_TRUE(two.AdvanceUntil([&] { return Waiting(two.Server()) && Waiting(two.Client()); },
                               kNoticeMs));
  ASSERT_TRUE(two.AdvanceUntil([&] { return two.reconnections > 0; }, kNoticeMs));
  ExpectResumed(two);
  Play(two, two.Server(), "d2d4");
  EXPECT_EQ(two.Server().game.playedMoves, two.Client().game.playedMoves);
}

TEST(Resume, AMoveLostInTheCutEndsTheMatchAsDifferentOnBothCopies) {
  TTwoCopies two;
  OpenGame(two);
  // The move leaves the server and is lost with the connection.
  ASSERT_TRUE(MakeMove(two.Server(), "d2d4"));
  two.Sever();
  ASSERT_TRUE(two.AdvanceUntil([&] { return two.reconnections > 0; }, kReconnectMs + 10));
  ASSERT_TRUE(two.SettleScreens());
  for (int side : {kServer, kClient}) {
    const THeadlessCopy& copy = two.Copy(side);
    EXPECT_EQ(copy.match.endReason, meGamesDiffer) << side;
    EXPECT_TRUE(HasBanner(copy, kGamesDifferText)) << side;
    EXPECT_FALSE(copy.match.linkUp);
  }
  // The server has the lost fifth move and the client does not, so the summaries differ and both
  // copies end the match.
  EXPECT_EQ(two.Server().game.playedMoves.size(), 5u);
  EXPECT_EQ(two.Client().game.playedMoves.size(), 4u);
  ASSERT_TRUE(two.SettleBanners());
  EXPECT_EQ(two.Server().screen.screenState, ssMainMenu);
  EXPECT_EQ(two.Client().screen.screenState, ssMainMenu);
}

TEST(Resume, ACheckMarkLostInTheCutEndsTheMatchAsDifferent) {
  TTwoCopies two;
  OpenGame(two);
  // Bxf7+: the client gets the move and answers with the check mark, which
  // is lost with the connection; the boards agree, the records do not.
  ASSERT_TRUE(MakeMove(two.Server(), "c4f7"));
  // Enough time for the client to receive the move and queue its "loga+" answer, but the cut comes
  // before that answer arrives.
  two.Advance(kPipeLatencyMs);
  ASSERT_FALSE(WithTag(two.sent[kClient], "loga+").empty()) << "the check mark is on its way";
  two.Sever();
  ASSERT_TRUE(two.AdvanceUntil([&] { return two.reconnections > 0; }, kReconnectMs + 10));
  ASSERT_TRUE(two.SettleScreens());
  // The move lists agree, yet the end reason is still meGamesDiffer, so equal moves alone do not
  // let the resume go through.
  EXPECT_EQ(two.Server().game.playedMoves, two.Client().game.playedMoves);
  for (int side : {kServer, kClient})
    EXPECT_EQ(two.Copy(side).match.endReason, meGamesDiffer) << side;
}

// ---------------------------------------------------------------------------
// Only the same opponent comes back

struct TStrangerRow {
  const char* name;
  // Raw bytes, framed or not, written once the stranger is connected.
  std::string bytes;  // what it writes once connected ("" says nothing)
};

void PrintTo(const TStrangerRow& row, std::ostream* out) { *out << row.name; }

class Stranger : public ::testing::TestWithParam<TStrangerRow> {};

TEST_P(Stranger, IsRefusedUnansweredAndTheRealClientStillComesBack) {
  TTwoCopies two;
  OpenGame(two);
  const std::vector<std::string> serverSentBefore = two.sent[kServer];
  // With the real client unreachable, only the stranger can connect during the wait.
  two.reachable = false;
  two.Sever();
  ASSERT_TRUE(two.SettleScreens());
  ASSERT_TRUE(two.Server().match.resumeWaiting);
  ASSERT_TRUE(two.ConnectStranger());
  two.StrangerWrites(GetParam().bytes);
  ASSERT_TRUE(
      two.AdvanceUntil([&] { return two.refusals > 0; }, kResumeAnswerMs + 10));
  EXPECT_TRUE(two.strangerReceived.empty()) << "nothing about the game reaches it";
  // The server sends nothing at all to the stranger, not even a refusal message, and stays waiting
  // with no end reason.
  EXPECT_EQ(two.sent[kServer], serverSentBefore);
  EXPECT_TRUE(Waiting(two.Server()));
  EXPECT_EQ(two.Server().match.endReason, meNone);
  // Once reachable again, the real client's next attempt must still resume the game.
  two.reachable = true;
  ASSERT_TRUE(two.AdvanceUntil([&] { return two.reconnections > 0; }, kReconnectMs + 10));
  ExpectResumed(two);
}

std::string Framed(const std::string& text) { return FrameForTcp(text); }

// A new client's version, a wrong 64-character secret, a short secret, unframed bytes and silence
// each get the same refusal.
INSTANTIATE_TEST_SUITE_P(
    Behaviours, Stranger,
    ::testing::Values(
        TStrangerRow{"NewClientSendsItsVersion", Framed("ver100")},
        TStrangerRow{"WrongSecret", Framed("rsm" + std::string(64, '0') + " 4 00000000 00000000 0")},
        TStrangerRow{"ShortSecret", Framed("rsm0123 4 00000000 00000000 0")},
        TStrangerRow{"Garbage", std::string("\x01\x02garbage::>")},
        TStrangerRow{"Silence", std::string()}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The wait ends

TEST(Resume, AWaitOfTwoMinutesEndsTheMatchAsBefore) {
  TTwoCopies two;
  OpenGame(two);
  two.reachable = false;
  // The two-minute wait is counted from the cut, so the time is read just before Sever.
  const std::int64_t cutAt = two.clock.Now();
  two.Sever();
  ASSERT_TRUE(two.SettleScreens());
  // Advances to 100 ms before the deadline, allowing for the time the settling used; the following
  // 200 ms then passes the deadline by 100 ms.
  two.Advance(cutAt + kResumeWaitMs - 100 - two.clock.Now());
  EXPECT_TRUE(Waiting(two.Server()));
  EXPECT_TRUE(Waiting(two.Client()));
  two.Advance(200);
  for (int side : {kServer, kClient}) {
    const THeadlessCopy& copy = two.Copy(side);
    EXPECT_FALSE(copy.match.resumeWaiting);
    EXPECT_EQ(copy.match.endReason, meLinkLost);
    // Each banner names the other copy's player.
    EXPECT_TRUE(HasBanner(copy, OpponentLeftText(two.Other(copy).match.playerName))) << side;
  }
  ASSERT_TRUE(two.SettleBanners());
  EXPECT_EQ(two.Server().screen.screenState, ssMainMenu);
  EXPECT_EQ(two.reconnections, 0);
}

TEST(Resume, BackStopsTheWait) {
  TTwoCopies two;
  OpenGame(two);
  two.Sever();
  ASSERT_TRUE(two.SettleScreens());
  // The client gives up before its first attempt.
  two.Client().flow.PanelButtonClicked(btnPanelLow);
  EXPECT_FALSE(two.Client().match.resumeWaiting);
  EXPECT_EQ(two.Client().match.endReason, meLinkLost);
  EXPECT_FALSE(two.Client().match.linkUp);
  // Two reconnect intervals pass with no attempt, so giving up also stops the retries.
  two.Advance(2 * kReconnectMs);
  EXPECT_EQ(two.reconnections, 0) << "no attempt after Назад";
  // The server waits out its two minutes.
  EXPECT_TRUE(Waiting(two.Server()));
  // The full wait again, counted from now, which reaches past the server's deadline measured from
  // the cut.
  two.Advance(kResumeWaitMs);
  EXPECT_EQ(two.Server().match.endReason, meLinkLost);
}

// ---------------------------------------------------------------------------
// A copy of version 100 on one side

// The messages a strict server receives, and how its match ends, when the
// link drops in the middle of a game.
struct TStrictRun {
  // Filled from the pair's logs after the match has ended, and compared between a strict client
  // and one that has extensions.
  std::vector<std::string> serverReceived;
  std::vector<std::string> clientReceived;
  TMatchEnd serverEnd = meNone;
  TMatchEnd clientEnd = meNone;
  std::vector<std::string> serverBanners, clientBanners;
};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions that
// return void.
TStrictRun RunWithStrictServer(bool clientExtensions) {
  TTwoCopies two;
  // The server never announces, so resume stays inactive even when the client announces.
  two.Server().match.extensions = false;
  two.Client().match.extensions = clientExtensions;
  OpenGame(two);
  two.DropLink();
  // Waits until both copies have noticed the silent link by themselves, bounded by kNoticeMs.
  EXPECT_TRUE(two.AdvanceUntil(
      [&] { return !two.Server().match.linkUp && !two.Client().match.linkUp; }, kNoticeMs));
  EXPECT_TRUE(two.SettleBanners());
  TStrictRun run;
  run.serverReceived = two.received[kServer];
  run.clientReceived = two.received[kClient];
  run.serverEnd = two.Server().match.endReason;
  run.clientEnd = two.Client().match.endReason;
  for (const auto& b : two.Server().BannersRequested()) run.serverBanners.push_back(b.text);
  for (const auto& b : two.Client().BannersRequested()) run.clientBanners.push_back(b.text);
  // No reconnection and no resume wait: with a strict server the drop ends the match on both
  // copies.
  EXPECT_EQ(two.reconnections, 0);
  EXPECT_FALSE(two.Client().match.resumeWaiting);
  return run;
}

TEST(StrictPeer, SeesNothingNewButTheAnnouncementAndADropEndsTheMatchAsToday) {
  const TStrictRun today = RunWithStrictServer(false);
  const TStrictRun mixed = RunWithStrictServer(true);
  // The client's single announcement is the only extra message the strict server receives. Every
  // other message, both end reasons and all banners match the run without extensions.
  EXPECT_EQ(WithTag(mixed.serverReceived, "cap").size(), 1u);
  EXPECT_EQ(Without(mixed.serverReceived, "cap"), today.serverReceived);
  EXPECT_EQ(mixed.clientReceived, today.clientReceived);
  EXPECT_EQ(mixed.serverEnd, today.serverEnd);
  EXPECT_EQ(mixed.clientEnd, today.clientEnd);
  EXPECT_EQ(mixed.serverEnd, meNoAnswer);
  EXPECT_EQ(mixed.serverBanners, today.serverBanners);
  EXPECT_EQ(mixed.clientBanners, today.clientBanners);
}

}  // namespace
}  // namespace zervik::testing

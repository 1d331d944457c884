// The datagrams of LAN discovery, the searcher's list of servers and the
// answerer's limit: what is read, what is refused to the byte, and what a
// flood of answers or queries can and cannot do.
#include "protocol/discovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zervik {
namespace {

using namespace std::string_literals;

// Builds an answer whose third field is always 100 and whose instance is 7 unless one is given.
TDiscoveryAnswer Answer(const std::string& name, int port, std::uint64_t instance = 7) {
  return TDiscoveryAnswer{name, port, 100, instance};
}

// ---------------------------------------------------------------------------
// The datagrams

TEST(DiscoveryDatagram, AnAnswerReadsBackAsItWasWritten) {
  // The answers cover a Cyrillic name, an empty name, the lowest and highest ports, an instance
  // using all 64 bits, and a name exactly kMaxDiscoveryName long.
  for (const TDiscoveryAnswer& answer :
       {Answer("Вера", 2804), Answer("", 1), Answer("peer", 65535, 0xFEDCBA9876543210ULL),
        Answer(std::string(kMaxDiscoveryName, 'x'), 40000)}) {
    const std::string bytes = MakeDiscoveryAnswer(answer);
    ASSERT_LE(bytes.size(), kDiscoveryQuerySize) << "an answer is never longer than a query";
    EXPECT_EQ(ParseDiscoveryAnswer(bytes), answer) << answer.name;
    EXPECT_FALSE(IsDiscoveryQuery(bytes));
  }
}

// The layout is: the magic "ZERVIK" (bytes 0–5), version 1 (byte 6), the kind 'A' (byte 7), the
// port big-endian (2804 = 0x0AF4, bytes 8–9), 100 = 0x0064 (bytes 10–11), the instance big-endian
// (bytes 12–19), the name length (byte 20; "Ян" is 4 UTF-8 bytes) and then the name. The s
// literals keep the embedded zero bytes.
TEST(DiscoveryDatagram, TheBytesOfAnAnswerAreTheGrammars) {
  const std::string bytes =
      MakeDiscoveryAnswer(TDiscoveryAnswer{"Ян", 2804, 100, 0x0102030405060708ULL});
  EXPECT_EQ(bytes,
            "ZERVIK\x01"s
            "A"
            "\x0a\xf4"
            "\x00\x64"
            "\x01\x02\x03\x04\x05\x06\x07\x08"s
            "\x04"
            "Ян");
}

// A query is always kDiscoveryQuerySize bytes: the same 7-byte header and kind 'Q', then zeros.
// Parsing it as an answer must fail.
TEST(DiscoveryDatagram, AQueryIsFixedAndPaddedWithZeros) {
  const std::string query = MakeDiscoveryQuery();
  EXPECT_EQ(query.size(), kDiscoveryQuerySize);
  EXPECT_EQ(query.substr(0, 8), "ZERVIK\x01Q");
  EXPECT_TRUE(IsDiscoveryQuery(query));
  EXPECT_FALSE(ParseDiscoveryAnswer(query));
}

// A port outside 1..65535, or a third field of 70000, yields an empty string instead of a
// datagram.
TEST(DiscoveryDatagram, NothingIsAnsweredWithoutAPort) {
  EXPECT_EQ(MakeDiscoveryAnswer(Answer("a", 0)), "");
  EXPECT_EQ(MakeDiscoveryAnswer(Answer("a", 65536)), "");
  EXPECT_EQ(MakeDiscoveryAnswer(TDiscoveryAnswer{"a", 2804, 70000, 1}), "");
}

struct TBadDatagram {
  const char* what;
  std::string bytes;
};

std::string GoodAnswer() { return MakeDiscoveryAnswer(Answer("Вера", 2804)); }

// Takes the string by value, so the caller's copy is left unchanged. The index must lie inside the
// string.
std::string WithByte(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

// Every way a datagram can miss the grammar, each by as little as possible.
const std::vector<TBadDatagram> kBadAnswers = {
    {"empty", ""},
    {"only the magic", "ZERVIK"},
    {"the header without a body",
     "ZERVIK\x01"
     "A"},
    {"wrong magic", WithByte(GoodAnswer(), 0, 'z')},
    {"another version", WithByte(GoodAnswer(), 6, '\x02')},
    {"a query's kind", WithByte(GoodAnswer(), 7, 'Q')},
    {"an unknown kind", WithByte(GoodAnswer(), 7, 'X')},
    {"port 0", WithByte(WithByte(GoodAnswer(), 8, '\0'), 9, '\0')},
    {"a name length beyond the bytes", WithByte(GoodAnswer(), 20, '\x09')},
    {"a name length short of the bytes", WithByte(GoodAnswer(), 20, '\x03')},
    {"a name length above the limit",
     WithByte(MakeDiscoveryAnswer(Answer(std::string(kMaxDiscoveryName, 'x'), 1)), 20,
              static_cast<char>(kMaxDiscoveryName + 1)) +
         "x"},
    {"a byte too many", GoodAnswer() + "x"},
    {"a byte too few", GoodAnswer().substr(0, GoodAnswer().size() - 1)},
    {"the name cut inside a character",
     WithByte(GoodAnswer().substr(0, GoodAnswer().size() - 1), 20, '\x07')},
    {"a name that is no UTF-8", WithByte(GoodAnswer(), 21, '\xFF')},
    {"an overlong UTF-8 form",
     MakeDiscoveryAnswer(Answer("ab", 2804)).substr(0, 20) + "\x02\xC0\xAF"},
    {"a UTF-16 surrogate in UTF-8",
     MakeDiscoveryAnswer(Answer("abc", 2804)).substr(0, 20) + "\x03\xED\xA0\x80"},
    {"a control character in the name", MakeDiscoveryAnswer(Answer("ab", 2804)).substr(0, 20) +
                                            "\x02"
                                            "a\n"},
    {"a C1 control in the name",
     MakeDiscoveryAnswer(Answer("ab", 2804)).substr(0, 20) + "\x02\xC2\x85"},
    {"far too long", std::string(4096, 'A')},
};

// Offsets in kBadAnswers follow the answer layout. For "Вера" (8 name bytes), a length of 9 or 3
// disagrees with the bytes present. Dropping the last byte and claiming 7 stops the name inside
// the last two-byte letter. Byte 21 is the first name byte.
TEST(DiscoveryDatagram, AnythingOffTheGrammarIsNoAnswer) {
  for (const TBadDatagram& bad : kBadAnswers)
    EXPECT_FALSE(ParseDiscoveryAnswer(bad.bytes)) << bad.what;
}

// A query must match exactly: the header, kind 'Q', the full size and zero padding. One byte more,
// one byte less or one non-zero pad byte is enough to refuse it.
TEST(DiscoveryDatagram, AnythingOffTheGrammarIsNoQuery) {
  const std::string query = MakeDiscoveryQuery();
  const std::vector<TBadDatagram> bad = {
      {"empty", ""},
      {"the header alone", query.substr(0, 8)},
      {"a byte short", query.substr(0, query.size() - 1)},
      {"a byte too many", query + '\0'},
      {"padding that is not zero", WithByte(query, query.size() - 1, '\x01')},
      {"wrong magic", WithByte(query, 1, 'e')},
      {"another version", WithByte(query, 6, '\x00')},
      {"an answer's kind", WithByte(query, 7, 'A')},
      {"an answer", GoodAnswer()},
  };
  for (const TBadDatagram& datagram : bad)
    EXPECT_FALSE(IsDiscoveryQuery(datagram.bytes)) << datagram.what;
}

// DiscoveryName drops control characters (tab, DEL, newline and the C1 control U+0085), drops
// bytes that begin no valid character (0xFF and the overlong C0 AF), and cuts the result to 64
// bytes, as the 70 → 64 row shows.
TEST(DiscoveryDatagram, ANameIsCleanedAndCutAtACharacter) {
  struct TRow {
    std::string given;
    std::string carried;
  };
  const std::vector<TRow> rows = {
      {"Вера", "Вера"},
      {"Ve\tra\x7f\n", "Vera"},
      {"a\xFF"
       "b\xC0\xAF"
       "c",
       "abc"},             // bytes that start no character
      {"\xC2\x85x", "x"},  // a C1 control
      {std::string(70, 'x'), std::string(64, 'x')},
  };
  for (const TRow& row : rows) {
    const std::string carried = DiscoveryName(row.given);
    EXPECT_TRUE(IsCleanUtf8(carried));
    EXPECT_EQ(carried, row.carried);
  }
  // 33 Cyrillic letters after one Latin: the 32nd would end at byte 65 and
  // goes whole, not half of it.
  std::string cyrillic;
  for (int i = 0; i < 33; ++i) cyrillic += "Ж";
  // "x" plus 31 letters makes 1 + 62 = 63 bytes, which is within the 64-byte limit.
  EXPECT_EQ(DiscoveryName("x" + cyrillic), "x" + cyrillic.substr(0, 31 * 2));
  // And what is carried reads back.
  const auto read = ParseDiscoveryAnswer(MakeDiscoveryAnswer(Answer("x" + cyrillic, 2804)));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->name, "x" + cyrillic.substr(0, 31 * 2));
}

// ---------------------------------------------------------------------------
// The searcher's list

TEST(FoundServers, AServerHeardAtSeveralAddressesIsListedOnceAtTheBestOne) {
  // Heard returns true when what is listed changes. The ranks are 3, 2, 3, 1 and 0 in turn. The
  // second ::1 has rank 3, which is no better than the rank-2 address already shown, so it returns
  // false. The lowest rank wins and the server stays one entry.
  TFoundServers found;
  EXPECT_TRUE(found.Heard(Answer("Вера", 2804, 1), "127.0.0.1"));
  EXPECT_TRUE(found.Heard(Answer("Вера", 2804, 1), "fe80::1%eth0"));
  EXPECT_FALSE(found.Heard(Answer("Вера", 2804, 1), "::1")) << "no better than what is shown";
  EXPECT_TRUE(found.Heard(Answer("Вера", 2804, 1), "2001:db8::7"));
  EXPECT_TRUE(found.Heard(Answer("Вера", 2804, 1), "192.0.2.7"));
  EXPECT_EQ(found.Servers(), (std::vector<TFoundServer>{{"Вера", "192.0.2.7", 2804, 1}}));
}

// Rank 2 covers fe80 through febf, in any letter case, but not fec0. "fe8::1" has the first group
// 0x0fe8, so it is not link-local. The whole of 127/8 counts as loopback.
TEST(FoundServers, AddressRanks) {
  struct TRow {
    const char* host;
    int rank;
  };
  for (const TRow& row :
       {TRow{"192.0.2.7", 0}, TRow{"2001:db8::7", 1}, TRow{"fd00::2", 1}, TRow{"fe80::1%eth0", 2},
        TRow{"FEBF::1", 2}, TRow{"fec0::1", 1}, TRow{"fe8::1", 1}, TRow{"127.0.0.1", 3},
        TRow{"127.1.2.3", 3}, TRow{"::1", 3}})
    EXPECT_EQ(TFoundServers::AddressRank(row.host), row.rank) << row.host;
}

// Hearing B again does not move it: order is fixed by first contact.
TEST(FoundServers, ServersKeepTheOrderInWhichTheyWereFirstHeard) {
  TFoundServers found;
  found.Heard(Answer("B", 2804, 2), "192.0.2.2");
  found.Heard(Answer("A", 2804, 1), "192.0.2.1");
  found.Heard(Answer("B", 2804, 2), "192.0.2.2");
  const std::vector<TFoundServer> servers = found.Servers();
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[0].name, "B");
  EXPECT_EQ(servers[1].name, "A");
}

// The loop runs kKeptRounds − 1 rounds, in which NextRound returns false. On the next call "quiet"
// has gone kKeptRounds rounds unheard, so it is dropped and NextRound returns true.
TEST(FoundServers, AServerNotHeardForThreeRoundsIsForgotten) {
  TFoundServers found;
  found.Heard(Answer("quiet", 2804, 1), "192.0.2.1");
  found.Heard(Answer("talks", 2804, 2), "192.0.2.2");
  for (int round = 1; round < TFoundServers::kKeptRounds; ++round) {
    EXPECT_FALSE(found.NextRound()) << "round " << round;
    found.Heard(Answer("talks", 2804, 2), "192.0.2.2");
  }
  EXPECT_TRUE(found.NextRound());
  EXPECT_EQ(found.Servers(), (std::vector<TFoundServer>{{"talks", "192.0.2.2", 2804, 2}}));
}

// Only the link-local address keeps answering. Once the IPv4 address has been silent for
// kKeptRounds rounds, the entry falls back to the link-local one.
TEST(FoundServers, AnAddressThatFallsSilentGivesWayToTheNextBest) {
  TFoundServers found;
  found.Heard(Answer("v", 2804, 1), "192.0.2.1");
  found.Heard(Answer("v", 2804, 1), "fe80::1%eth0");
  for (int round = 0; round < TFoundServers::kKeptRounds; ++round) {
    found.NextRound();
    found.Heard(Answer("v", 2804, 1), "fe80::1%eth0");
  }
  EXPECT_EQ(found.Servers(), (std::vector<TFoundServer>{{"v", "fe80::1%eth0", 2804, 1}}));
}

// The 10000 distinct instances are capped at kMaxServers. In the second part, every address has
// the same rank, so none beats the first, "2001:db8::0", and the entry still stays a single one.
TEST(FoundServers, AFloodOfForgedServersStaysBounded) {
  TFoundServers found;
  for (std::uint64_t i = 0; i < 10000; ++i)
    found.Heard(Answer("x", 2804, i), "192.0.2." + std::to_string(i % 250));
  EXPECT_EQ(found.Servers().size(), TFoundServers::kMaxServers);
  // One instance at ever more addresses.
  TFoundServers one;
  for (int i = 0; i < 1000; ++i) one.Heard(Answer("y", 2804, 1), "2001:db8::" + std::to_string(i));
  ASSERT_EQ(one.Servers().size(), 1u);
  EXPECT_EQ(one.Servers()[0].host, "2001:db8::0");
}

// ---------------------------------------------------------------------------
// The answerer's limit

TEST(AnswerLimit, OncePerSenderIn200Ms) {
  // The same sender is refused at 1000 and at 1199, then allowed at 1200, exactly 200 ms after its
  // last answer.
  TAnswerLimit limit;
  EXPECT_TRUE(limit.Allow("192.0.2.1", 1000));
  EXPECT_FALSE(limit.Allow("192.0.2.1", 1000));
  EXPECT_FALSE(limit.Allow("192.0.2.1", 1199));
  EXPECT_TRUE(limit.Allow("192.0.2.2", 1199)) << "another sender has its own";
  EXPECT_TRUE(limit.Allow("192.0.2.1", 1200));
}

// The 1000 senders are all different and arrive at times 0 to 499. Only kPerSecond of them are
// allowed, the first two at time 0. Those reach one second of age at 1000, not at 999.
TEST(AnswerLimit, AtMostTwentyAnswersInAnySecondWhateverTheSenders) {
  TAnswerLimit limit;
  int allowed = 0;
  // A thousand forged senders within half a second.
  for (int i = 0; i < 1000; ++i)
    allowed += limit.Allow("10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250), i / 2)
                   ? 1
                   : 0;
  EXPECT_EQ(allowed, static_cast<int>(TAnswerLimit::kPerSecond));
  EXPECT_FALSE(limit.Allow("192.0.2.9", 999));
  EXPECT_TRUE(limit.Allow("192.0.2.9", 1000)) << "the first answers are a second old";
}

// A time earlier than the last one (10 after 5000) does not block the sender.
TEST(AnswerLimit, AClockThatGoesBackStartsAfresh) {
  TAnswerLimit limit;
  EXPECT_TRUE(limit.Allow("192.0.2.1", 5000));
  EXPECT_TRUE(limit.Allow("192.0.2.1", 10));
}

}  // namespace
}  // namespace zervik

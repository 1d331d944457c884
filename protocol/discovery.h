// Finding a waiting server on the local network. A copy on the address
// screen sends a query by UDP to the discovery port (IPv4 broadcast, and the
// link-local all-nodes group ff02::1 on IPv6); a copy that waits for its
// client on "Ожидание соединения..." answers with its player's name and the
// TCP port it listens on. Where the server is, is where the answer came
// from. Discovery has a port of its own and never touches the TCP link of a
// match, whose bytes stay exactly those of protocol version 100.
//
//   query    = magic version %x51 ("Q") padding
//              exactly kDiscoveryQuerySize bytes; the padding is all zero
//   answer   = magic version %x41 ("A") tcp-port match-version instance
//              name-length name
//              exactly kDiscoveryAnswerHeader + name-length bytes
//   magic    = "ZERVIK"
//   version  = %x01
//   tcp-port = 2 bytes big-endian, 1 .. 65535
//   match-version = 2 bytes big-endian: the match's protocol version (100)
//   instance = 8 bytes: one value for every answer of one waiting server,
//              so that a server heard at several addresses is listed once
//   name-length = 1 byte, 0 .. kMaxDiscoveryName
//   name     = the server player's name: UTF-8, no control characters
//
// A query is as long as the longest answer: an answer never carries more
// bytes than the query that asked for it, so a forged sender address gains
// an attacker nothing. Whatever does not follow this grammar to the byte is
// no query and no answer and is ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zervik {

// The UDP port of discovery: one above the LAN port's default.
inline constexpr int kDiscoveryPort = 2805;

inline constexpr std::string_view kDiscoveryMagic = "ZERVIK";
inline constexpr std::uint8_t kDiscoveryVersion = 1;
inline constexpr char kDiscoveryQueryKind = 'Q';
inline constexpr char kDiscoveryAnswerKind = 'A';
// The longest name an answer carries, in bytes of UTF-8.
inline constexpr std::size_t kMaxDiscoveryName = 64;
// magic, version, kind, port, match version, instance, name length.
inline constexpr std::size_t kDiscoveryAnswerHeader = 6 + 1 + 1 + 2 + 2 + 8 + 1;
inline constexpr std::size_t kDiscoveryQuerySize = kDiscoveryAnswerHeader + kMaxDiscoveryName;

struct TDiscoveryAnswer {
  std::string name;  // UTF-8
  int port = 0;      // where the server listens for the match (TCP)
  int matchVersion = 0;
  std::uint64_t instance = 0;

  bool operator==(const TDiscoveryAnswer&) const = default;
};

std::string MakeDiscoveryQuery();
bool IsDiscoveryQuery(std::string_view datagram);

// The answer's bytes; the name goes through DiscoveryName first. Empty for
// a port outside 1 .. 65535 or a match version outside 0 .. 65535: there is
// nothing to answer with.
std::string MakeDiscoveryAnswer(const TDiscoveryAnswer& answer);
std::optional<TDiscoveryAnswer> ParseDiscoveryAnswer(std::string_view datagram);

// `name` as an answer carries it: invalid UTF-8 and control characters
// dropped, cut at a character boundary to at most kMaxDiscoveryName bytes.
std::string DiscoveryName(std::string_view name);
// Whether `text` is valid UTF-8 (shortest forms, no surrogates, nothing
// above U+10FFFF) without control characters (C0, DEL, C1).
bool IsCleanUtf8(std::string_view text);

// ---------------------------------------------------------------------------
// The searcher's list

// One server found, at the best of the addresses it was heard at.
struct TFoundServer {
  std::string name;
  std::string host;  // "192.0.2.7", "2001:db8::7", "fe80::1%eth0"
  int port = 0;
  std::uint64_t instance = 0;

  bool operator==(const TFoundServer&) const = default;
};

// The servers heard in the last rounds of queries. A round begins each time
// the searcher asks; a server that has not answered in kKeptRounds rounds
// is forgotten. A server heard at several addresses is listed once, at the
// address another machine reaches most surely: IPv4 before global IPv6
// before link-local IPv6 before loopback. The list keeps the order in which
// the servers were first heard, so that an entry does not move under the
// mouse, and it is bounded whatever arrives.
class TFoundServers {
 public:
  static constexpr int kKeptRounds = 3;
  static constexpr std::size_t kMaxServers = 32;
  static constexpr std::size_t kMaxAddresses = 8;  // of one server

  // An answer came from `host`. Returns whether Servers() changed.
  bool Heard(const TDiscoveryAnswer& answer, const std::string& host);
  // The next round of queries begins: who was not heard in the last
  // kKeptRounds rounds goes. Returns whether Servers() changed.
  bool NextRound();
  void Clear();
  std::vector<TFoundServer> Servers() const;
  bool Empty() const { return entries.empty(); }

  // 0 IPv4, 1 global IPv6, 2 link-local IPv6, 3 loopback: lower is better.
  static int AddressRank(const std::string& host);

 private:
  struct TSeen {
    std::string host;
    int port = 0;
    int round = 0;
  };
  struct TEntry {
    std::uint64_t instance = 0;
    std::string name;
    std::vector<TSeen> seen;  // in the order first heard
  };
  static const TSeen& Best(const TEntry& entry);

  std::vector<TEntry> entries;
  int round = 0;
};

// ---------------------------------------------------------------------------
// The answerer's limit

// How often a waiting server answers: at most once per sender address in
// kPerSenderMs, and at most kPerSecond answers in any second in all, so
// that a flood of queries (with forged senders or not) cannot turn it into
// a source of traffic. `nowMs` is any monotonic clock in milliseconds.
class TAnswerLimit {
 public:
  static constexpr std::int64_t kPerSenderMs = 200;
  static constexpr std::size_t kPerSecond = 20;

  // Whether a query from `sender` may be answered now; an answer allowed
  // is counted.
  bool Allow(const std::string& sender, std::int64_t nowMs);
  void Clear();

 private:
  std::map<std::string, std::int64_t> lastAnswer;
  std::deque<std::int64_t> lastSecond;
};

}  // namespace zervik

// Extensions of the protocol beyond version 100, and the rule they all
// follow: a copy announces what it supports in one "cap" message right
// after its "ver", and an extension is used only when both copies have
// announced it. A copy of version 100 classifies "cap" (and every other tag
// below) as unknown and ignores it, so it sees nothing else new.
//
//   "cap" item *( " " item )      what this copy supports
//   item      = "resume" / "key=" 32hex / name [ "=" value ]   others ignored
//   "rsm" secret " " summary      a client that lost its link comes back:
//                                 the match's secret, then its game
//   "rsa" summary                 the server's answer: its game
//   secret    = 64hex             the server's key, then the client's
//   summary   = moves " " position " " record " " over
//   moves     = 1*digit           moves played in the game
//   position  = 8hex              the board in white's view and the side
//                                 to move, hashed
//   record    = 8hex              the moves played, in real squares, hashed
//   over      = "0" / "1"         the game has ended
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace zervik {

class TGame;

inline constexpr std::string_view kCapabilityTag = "cap";
inline constexpr std::string_view kResumeTag = "rsm";
inline constexpr std::string_view kResumeAnswerTag = "rsa";
// Hex digits of one copy's half of a match secret.
inline constexpr std::size_t kKeyHexDigits = 32;

struct TCapabilities {
  bool resume = false;  // a dropped LAN link may be resumed
  std::string key;      // this copy's half of the match secret (32 hex digits)
  friend bool operator==(const TCapabilities&, const TCapabilities&) = default;
};

// "cap" + the items: "capresume key=0123...".
std::string FormatCapabilities(const TCapabilities& capabilities);
// The payload of a "cap" (the text after the tag). Empty when it breaks the
// grammar: an empty item, a doubled space, a key that is not 32 lowercase
// hex digits, or "resume" without a key. Unknown items are skipped, so a
// later copy may announce more.
std::optional<TCapabilities> ParseCapabilities(std::string_view payload);

// A fresh half of a match secret: 32 lowercase hex digits.
std::string NewKeyHalf(std::mt19937_64& source);

// What two copies compare to know that they hold the same game.
struct TGameSummary {
  int moves = 0;
  std::uint32_t position = 0;
  std::uint32_t record = 0;
  bool over = false;
  friend bool operator==(const TGameSummary&, const TGameSummary&) = default;
};

// The game as the summary sees it: the same on both copies when they hold
// the same game, whatever colour each plays.
TGameSummary SummariseGame(const TGame& game);
std::string FormatSummary(const TGameSummary& summary);
std::optional<TGameSummary> ParseSummary(std::string_view text);

// "rsm" + secret + " " + summary.
std::string FormatResumeRequest(const std::string& secret, const TGameSummary& summary);
// The summary of an "rsm" payload that carries exactly `secret`; empty for
// any other secret or text.
std::optional<TGameSummary> ParseResumeRequest(std::string_view payload,
                                               const std::string& secret);

}  // namespace zervik

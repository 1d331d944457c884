/*
 * Builds and reads the texts of the protocol's extension messages: the "cap" announcement, the
 * game summary two copies compare, and the "rsm" request that carries the match secret. Every
 * parser splits on single spaces and checks each part by character class before taking any
 * meaning, returning an empty optional on the first fault. A summary hashes the board as white
 * sees it, and separately the played moves and record texts, with 32-bit FNV-1a, each written as
 * eight lowercase hex digits.
 */
#include "protocol/extensions.h"

#include <charconv>
#include <vector>

#include "core/game.h"

namespace zervik {

namespace {

constexpr std::string_view kResumeItem = "resume";
constexpr std::string_view kKeyItem = "key=";
constexpr char kHexDigits[] = "0123456789abcdef";

// True only for exactly `digits` characters, each 0-9 or a-f; uppercase fails, so "ABCDEF01" is
// refused.
bool IsLowerHex(std::string_view text, std::size_t digits) {
  if (text.size() != digits) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// An item's name: lowercase letters; its value: letters, digits, "-", ".".
bool IsWellFormedItem(std::string_view item) {
  // With no '=', find gives npos and substr(0, npos) takes the whole item as the name.
  const std::size_t equals = item.find('=');
  const std::string_view name = item.substr(0, equals);
  if (name.empty()) return false;
  for (char c : name)
    if (c < 'a' || c > 'z') return false;
  if (equals == std::string_view::npos) return true;
  const std::string_view value = item.substr(equals + 1);
  // "key=" with nothing after it is refused here, not skipped.
  if (value.empty()) return false;
  for (char c : value)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
          c == '-' || c == '.'))
      return false;
  return true;
}

// Every space ends a part, so "a  b" gives "a", "", "b" and an empty text gives one empty part;
// the parsers then refuse the empty parts.
std::vector<std::string_view> SplitOnSpaces(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t space = text.find(' ', from);
    // At npos, `space - from` wraps to a huge count and substr takes the rest of the text.
    parts.push_back(text.substr(from, space - from));
    if (space == std::string_view::npos) break;
    from = space + 1;
  }
  return parts;
}

// FNV-1a, 32 bits.
class THash {
 public:
  void Add(std::uint8_t byte) {
    // XOR first, then multiply; the product wraps modulo 2^32 in the unsigned value.
    value ^= byte;
    value *= 16777619u;
  }
  void Add(int number) {
    // Four bytes, lowest first: 0x01020304 adds 04, 03, 02, 01.
    for (int shift = 0; shift < 32; shift += 8)
      Add(static_cast<std::uint8_t>(static_cast<std::uint32_t>(number) >> shift));
  }
  std::uint32_t value = 2166136261u;
};

std::string Hex8(std::uint32_t value) {
  // Filled from the last digit backwards: 0x1a gives "0000001a".
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = kHexDigits[value & 0xFu];
    value >>= 4;
  }
  return text;
}

std::optional<std::uint32_t> ParseHex8(std::string_view text) {
  if (!IsLowerHex(text, 8)) return std::nullopt;
  std::uint32_t value = 0;
  // The result is not checked: eight hex digits always fit a uint32.
  std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return value;
}

}  // namespace

std::string FormatCapabilities(const TCapabilities& capabilities) {
  std::string text(kCapabilityTag);
  if (capabilities.resume) {
    text += kResumeItem;
    text += ' ';
  }
  text += kKeyItem;
  // The key is written as given, unchecked; ParseCapabilities is what enforces its form.
  text += capabilities.key;
  return text;
}

std::optional<TCapabilities> ParseCapabilities(std::string_view payload) {
  TCapabilities capabilities;
  bool keySeen = false;
  for (std::string_view item : SplitOnSpaces(payload)) {
    // Unknown items are skipped only once they pass this check; a malformed one still refuses the
    // whole payload.
    if (!IsWellFormedItem(item)) return std::nullopt;
    if (item == kResumeItem) {
      capabilities.resume = true;
    } else if (item.substr(0, kKeyItem.size()) == kKeyItem) {
      const std::string_view key = item.substr(kKeyItem.size());
      // A second key item refuses the payload even when both keys are the same.
      if (keySeen || !IsLowerHex(key, kKeyHexDigits)) return std::nullopt;
      capabilities.key = std::string(key);
      keySeen = true;
    }
  }
  // Resuming proves the opponent by the secret; without a key there is none.
  if (capabilities.resume && !keySeen) return std::nullopt;
  return capabilities;
}

std::string NewKeyHalf(std::mt19937_64& source) {
  std::string key;
  while (key.size() < kKeyHexDigits) {
    // Each 64-bit draw yields 16 hex digits, lowest nibble first, so 32 digits take two draws.
    std::uint64_t bits = source();
    for (int i = 0; i < 16 && key.size() < kKeyHexDigits; ++i, bits >>= 4)
      key += kHexDigits[bits & 0xFu];
  }
  return key;
}

TGameSummary SummariseGame(const TGame& game) {
  TGameSummary summary;
  summary.moves = static_cast<int>(game.playedMoves.size());
  summary.over = game.gameOver;
  // The board in white's view, white's pieces positive: the same text on
  // both copies of one game.
  const bool black = game.localColour != 0;
  THash position;
  for (int rank = 1; rank <= 8; ++rank)
    for (int file = 1; file <= 8; ++file) {
      // For a black copy the loop's square (1, 1) reads board[8][8], and its codes are negated.
      const int x = black ? 9 - file : file;
      const int y = black ? 9 - rank : rank;
      const int code = game.board[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
      // A negative code wraps in the byte: -3 adds 253.
      position.Add(static_cast<std::uint8_t>(black ? -code : code));
    }
  position.Add(static_cast<std::uint8_t>(game.sideToMove));
  summary.position = position.value;
  THash record;
  for (const TPgnMove& move : game.playedMoves) {
    record.Add(move.fromFile);
    record.Add(move.fromRank);
    record.Add(move.toFile);
    record.Add(move.toRank);
    record.Add(static_cast<int>(move.promotion));
  }
  // The record's texts too: a check mark or a result lost in the cut makes
  // two records that differ.
  for (const std::string& entry : game.recordEntries)
    for (const char c : entry) record.Add(static_cast<std::uint8_t>(c));
  summary.record = record.value;
  return summary;
}

std::string FormatSummary(const TGameSummary& summary) {
  return std::to_string(summary.moves) + ' ' + Hex8(summary.position) + ' ' +
         Hex8(summary.record) + ' ' + (summary.over ? '1' : '0');
}

std::optional<TGameSummary> ParseSummary(std::string_view text) {
  const std::vector<std::string_view> parts = SplitOnSpaces(text);
  if (parts.size() != 4) return std::nullopt;
  TGameSummary summary;
  const std::string_view moves = parts[0];
  // Six digits at most keep the count inside int, so from_chars below cannot overflow and its
  // result is ignored.
  if (moves.empty() || moves.size() > 6) return std::nullopt;
  for (char c : moves)
    if (c < '0' || c > '9') return std::nullopt;
  std::from_chars(moves.data(), moves.data() + moves.size(), summary.moves);
  const auto position = ParseHex8(parts[1]);
  const auto record = ParseHex8(parts[2]);
  if (!position || !record) return std::nullopt;
  summary.position = *position;
  summary.record = *record;
  // Only the exact texts "0" and "1"; "01" or "true" is refused.
  if (parts[3] != "0" && parts[3] != "1") return std::nullopt;
  summary.over = parts[3] == "1";
  return summary;
}

std::string FormatResumeRequest(const std::string& secret, const TGameSummary& summary) {
  return std::string(kResumeTag) + secret + ' ' + FormatSummary(summary);
}

std::optional<TGameSummary> ParseResumeRequest(std::string_view payload,
                                               const std::string& secret) {
  // Secret must be both halves, 64 characters; an empty secret is refused.
  if (secret.size() != 2 * kKeyHexDigits) return std::nullopt;
  if (payload.size() <= secret.size() || payload.substr(0, secret.size()) != secret ||
      payload[secret.size()] != ' ')
    return std::nullopt;
  return ParseSummary(payload.substr(secret.size() + 1));
}

}  // namespace zervik

/*
 * Builds and checks the discovery datagrams byte by byte, and keeps the searcher's list and the
 * answerer's rate limit. An answer is Header, two Write16 values, eight instance bytes most
 * significant first and a length-prefixed name cleaned by DiscoveryName; ParseDiscoveryAnswer
 * reads it back and refuses any length mismatch or unclean name. TFoundServers merges answers by
 * instance and records for each address the round it was last heard in; Heard and NextRound report
 * a change by comparing Servers() before and after.
 */
#include "protocol/discovery.h"

#include <algorithm>

namespace zervik {

namespace {

// Offsets into a datagram: six magic bytes, the version at 6, the kind at 7, the port at 8, the
// match version at 10, the instance at 12 to 19 and the name length at 20, so the name starts at
// 21, which is kDiscoveryAnswerHeader.
constexpr std::size_t kKindAt = 7;
constexpr std::size_t kPortAt = 8;
constexpr std::size_t kMatchVersionAt = 10;
constexpr std::size_t kInstanceAt = 12;
constexpr std::size_t kNameLengthAt = 20;

std::string Header(char kind) {
  std::string bytes(kDiscoveryMagic);
  bytes.push_back(static_cast<char>(kDiscoveryVersion));
  bytes.push_back(kind);
  return bytes;
}

// Requiring more than kKindAt bytes makes sure bytes 0 to 7 exist before the magic, version and
// kind are read.
bool HasHeader(std::string_view datagram, char kind) {
  return datagram.size() > kKindAt &&
         datagram.substr(0, kDiscoveryMagic.size()) == kDiscoveryMagic &&
         static_cast<std::uint8_t>(datagram[kDiscoveryMagic.size()]) == kDiscoveryVersion &&
         datagram[kKindAt] == kind;
}

std::uint8_t Byte(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

// Big-endian: the bytes 0x0A 0xF5 give 0x0AF5 = 2805.
int Read16(std::string_view bytes, std::size_t at) {
  return Byte(bytes, at) << 8 | Byte(bytes, at + 1);
}

void Write16(std::string& bytes, int value) {
  bytes.push_back(static_cast<char>(value >> 8 & 0xFF));
  bytes.push_back(static_cast<char>(value & 0xFF));
}

// The length of the UTF-8 character at `text[at]` if it is one in its
// shortest form, else 0.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  const std::uint8_t lead = Byte(text, at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t code = 0;
  // 0xC0 and 0xC1 are refused as leads because they can only start overlong two-byte forms, so
  // length 2 needs no overlong check below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid.
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint8_t next = Byte(text, at + i);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  // E0 80 80 decodes to 0, which fits in one byte, so it is overlong; F4 90 80 80 decodes to
  // 0x110000, above the last code point.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF) return 0;
  return length;
}

// C0 controls, DEL and the C1 controls (U+0080 .. U+009F, "\xC2\x80" ..
// "\xC2\x9F" in UTF-8).
bool IsControl(std::string_view character) {
  const std::uint8_t lead = Byte(character, 0);
  if (character.size() == 1) return lead < 0x20 || lead == 0x7F;
  // 0xC2 0xA0 (U+00A0) is the first two-byte character that passes.
  return character.size() == 2 && lead == 0xC2 && Byte(character, 1) < 0xA0;
}

}  // namespace

std::string MakeDiscoveryQuery() {
  std::string bytes = Header(kDiscoveryQueryKind);
  // The zero padding makes the query 85 bytes, exactly as long as the longest answer.
  bytes.resize(kDiscoveryQuerySize, '\0');
  return bytes;
}

bool IsDiscoveryQuery(std::string_view datagram) {
  if (datagram.size() != kDiscoveryQuerySize || !HasHeader(datagram, kDiscoveryQueryKind))
    return false;
  // Every byte after the kind must be zero; any other value makes the datagram no query.
  const std::string_view padding = datagram.substr(kKindAt + 1);
  return std::all_of(padding.begin(), padding.end(), [](char c) { return c == '\0'; });
}

std::string MakeDiscoveryAnswer(const TDiscoveryAnswer& answer) {
  // Write16 keeps only the low 16 bits, so without this check a port of 70000 would go out as
  // 4464.
  if (answer.port < 1 || answer.port > 0xFFFF) return {};
  if (answer.matchVersion < 0 || answer.matchVersion > 0xFFFF) return {};
  const std::string name = DiscoveryName(answer.name);
  std::string bytes = Header(kDiscoveryAnswerKind);
  Write16(bytes, answer.port);
  Write16(bytes, answer.matchVersion);
  // The instance goes out most significant byte first, shifts 56 down to 0.
  for (int shift = 56; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<char>(answer.instance >> shift & 0xFF));
  // DiscoveryName has cut the name to at most 64 bytes, so its size fits in the single length
  // byte.
  bytes.push_back(static_cast<char>(name.size()));
  bytes += name;
  return bytes;
}

std::optional<TDiscoveryAnswer> ParseDiscoveryAnswer(std::string_view datagram) {
  // Answers run from 21 bytes (an empty name) to 85; this bound also makes the length byte at
  // offset 20 readable.
  if (datagram.size() < kDiscoveryAnswerHeader || datagram.size() > kDiscoveryQuerySize)
    return std::nullopt;
  if (!HasHeader(datagram, kDiscoveryAnswerKind)) return std::nullopt;
  const std::size_t nameLength = Byte(datagram, kNameLengthAt);
  // The length byte must match the datagram size exactly: a name length of 5 requires 26 bytes in
  // all.
  if (nameLength > kMaxDiscoveryName || datagram.size() != kDiscoveryAnswerHeader + nameLength)
    return std::nullopt;
  TDiscoveryAnswer answer;
  answer.port = Read16(datagram, kPortAt);
  // Port 0 is refused, as MakeDiscoveryAnswer never writes it; the match version is taken as it
  // comes.
  if (answer.port == 0) return std::nullopt;
  answer.matchVersion = Read16(datagram, kMatchVersionAt);
  for (std::size_t i = 0; i < 8; ++i)
    answer.instance = answer.instance << 8 | Byte(datagram, kInstanceAt + i);
  const std::string_view name = datagram.substr(kDiscoveryAnswerHeader);
  // Here the name is checked, not cleaned: one invalid byte or control character drops the whole
  // answer.
  if (!IsCleanUtf8(name)) return std::nullopt;
  answer.name = std::string(name);
  return answer;
}

bool IsCleanUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = CharacterLength(text, at);
    // A length of 0 marks an invalid sequence; stepping by length keeps `at` on character starts.
    if (length == 0 || IsControl(text.substr(at, length))) return false;
    at += length;
  }
  return true;
}

std::string DiscoveryName(std::string_view name) {
  std::string clean;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = CharacterLength(name, at);
    // An invalid byte is dropped on its own, so the character after it can still be kept.
    if (length == 0) {
      ++at;  // a byte that starts no character
      continue;
    }
    const std::string_view character = name.substr(at, length);
    at += length;
    if (IsControl(character)) continue;
    // Stops at the first character that would pass the limit, so the cut falls on a character
    // boundary: 63 bytes followed by a two-byte character stay 63 bytes.
    if (clean.size() + length > kMaxDiscoveryName) break;
    clean += character;
  }
  return clean;
}

// ---------------------------------------------------------------------------
// TFoundServers

int TFoundServers::AddressRank(const std::string& host) {
  // Any host that is not loopback and has no colon is taken as IPv4.
  if (host.rfind("127.", 0) == 0 || host == "::1") return 3;
  if (host.find(':') == std::string::npos) return 0;
  // Only the first group is needed: "FE80::1%eth0" gives "fe80" and is link-local, while "fe8::1"
  // has ':' in fourth place and ranks as global.
  std::string lower = host.substr(0, 4);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  // fe80::/10: a first group of four digits "fe8x" ... "febx".
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  const bool linkLocal = lower.size() == 4 && lower[0] == 'f' && lower[1] == 'e' &&
                         std::string_view("89ab").find(lower[2]) != std::string_view::npos &&
                         hex(lower[3]);
  return linkLocal ? 2 : 1;
}

const TFoundServers::TSeen& TFoundServers::Best(const TEntry& entry) {
  // min_element keeps the first of equal ranks, so the address heard earliest wins a tie. The seen
  // list is never empty here: a new entry gets its first address at once, and NextRound removes
  // entries left without any.
  return *std::min_element(
      entry.seen.begin(), entry.seen.end(),
      [](const TSeen& a, const TSeen& b) { return AddressRank(a.host) < AddressRank(b.host); });
}

bool TFoundServers::Heard(const TDiscoveryAnswer& answer, const std::string& host) {
  // Comparing the whole list before and after means a plain refresh, or a new address that ranks
  // worse, returns false.
  const std::vector<TFoundServer> before = Servers();
  auto entry = std::find_if(entries.begin(), entries.end(),
                            [&](const TEntry& e) { return e.instance == answer.instance; });
  if (entry == entries.end()) {
    // Once kMaxServers are listed an unknown instance is dropped, while known servers still
    // refresh.
    if (entries.size() >= kMaxServers) return false;
    entries.push_back(TEntry{answer.instance, answer.name, {}});
    entry = std::prev(entries.end());
  }
  entry->name = answer.name;
  auto seen = std::find_if(entry->seen.begin(), entry->seen.end(),
                           [&](const TSeen& s) { return s.host == host; });
  if (seen != entry->seen.end()) {
    seen->port = answer.port;
    seen->round = round;
  } else if (entry->seen.size() < kMaxAddresses) {
    entry->seen.push_back(TSeen{host, answer.port, round});
  }
  return Servers() != before;
}

bool TFoundServers::NextRound() {
  ++round;
  const std::vector<TFoundServer> before = Servers();
  for (TEntry& entry : entries)
    std::erase_if(entry.seen, [this](const TSeen& s) { return round - s.round >= kKeptRounds; });
  // A server whose every address has lapsed leaves the list.
  std::erase_if(entries, [](const TEntry& e) { return e.seen.empty(); });
  return Servers() != before;
}

void TFoundServers::Clear() {
  entries.clear();
  round = 0;
}

std::vector<TFoundServer> TFoundServers::Servers() const {
  std::vector<TFoundServer> servers;
  servers.reserve(entries.size());
  for (const TEntry& entry : entries) {
    const TSeen& best = Best(entry);
    servers.push_back(TFoundServer{entry.name, best.host, best.port, entry.instance});
  }
  return servers;
}

// ---------------------------------------------------------------------------
// TAnswerLimit

bool TAnswerLimit::Allow(const std::string& sender, std::int64_t nowMs) {
  // A clock that went back forgets what it counted.
  if (!lastSecond.empty() && nowMs < lastSecond.back()) Clear();
  while (!lastSecond.empty() && nowMs - lastSecond.front() >= 1000) lastSecond.pop_front();
  // Only the answers of the last kPerSenderMs matter: at most kPerSecond
  // senders are ever kept.
  std::erase_if(lastAnswer,
                [nowMs](const auto& entry) { return nowMs - entry.second >= kPerSenderMs; });
  // A refused query is not recorded, so it does not push back the sender's next chance.
  if (lastSecond.size() >= kPerSecond || lastAnswer.contains(sender)) return false;
  lastAnswer[sender] = nowMs;
  // lastSecond stays in time order because a clock that went back clears it first.
  lastSecond.push_back(nowMs);
  return true;
}

void TAnswerLimit::Clear() {
  lastAnswer.clear();
  lastSecond.clear();
}

}  // namespace zervik

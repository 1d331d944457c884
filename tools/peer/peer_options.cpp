/*
 * Turns zervik-peer's argument list into TPeerOptions, or into a TPeerUsageError naming the first
 * argument refused. Arguments are read left to right. A flag that takes a value consumes the next
 * argument, and repeating a flag overwrites the earlier value, except --find-at, which appends.
 * Once every argument is read, the combination is checked: exactly one way to reach the other
 * copy, --find-at only with --find-servers, and a real discovery port for searching. Numbers go
 * through WholeNumber, so text with a sign or a unit attached is refused.
 */
#include "tools/peer/peer_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>

namespace zervik {

// Names every flag the parser below accepts, grouped as the mutually exclusive link choices
// followed by the optional ones.
const char* const kPeerUsage =
    "usage: zervik-peer (--listen PORT | --connect HOST[:PORT]\n"
    "                    | --modem-answer DEVICE | --modem-dial DEVICE NUMBER\n"
    "                    | --find-servers [--find-at ADDRESS ...])\n"
    "                   [--discovery-port PORT]\n"
    "                   [--name NAME]\n"
    "                   [--colour white|black] [--seed N] [--games N]\n"
    "                   [--offer-draw-after K] [--accept-draws] [--stay] [--time-scale F]\n"
    "                   [--no-extensions] [--save-pgn FILE]\n"
    "                   [--list-moves] [--moves \"e2e4 g1f3 e7e8q ...\"]\n"
    "                   [--chat TEXT]\n";

namespace {

// The whole text must be digits that fit a long long: "12x" leaves rest short of end, "" is
// refused explicitly, and overflow sets error to result_out_of_range. A leading '+' or space is
// refused too.
std::optional<long long> WholeNumber(const std::string& text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || rest != end) return std::nullopt;
  return value;
}

// `lowest` lets --listen and --discovery-port accept 0 while a port to connect to starts at 1;
// "70000" is refused for both.
std::optional<int> PortNumber(const std::string& text, int lowest) {
  const auto value = WholeNumber(text);
  if (!value || *value < lowest || *value > 65535) return std::nullopt;
  return static_cast<int>(*value);
}

}  // namespace

// Only the shape is checked, never legality, so "a1h8" passes while "E2E4" (upper case) and
// "e7e8k" (king promotion) fail.
bool IsScriptedMoveText(const std::string& text) {
  if (text.size() != 4 && text.size() != 5) return false;
  const auto file = [](char c) { return c >= 'a' && c <= 'h'; };
  const auto rank = [](char c) { return c >= '1' && c <= '8'; };
  if (!file(text[0]) || !rank(text[1]) || !file(text[2]) || !rank(text[3])) return false;
  return text.size() == 4 || std::string_view("qrbn").find(text[4]) != std::string_view::npos;
}

std::optional<THostAndPort> ParseHostAndPort(const std::string& text) {
  THostAndPort result;
  // Brackets fence an IPv6 host off its port: "[::1]:9000" gives host "::1" and port 9000, "[::1]"
  // keeps the default port, and "[]" or "[::1]x" are refused.
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string::npos || close == 1) return std::nullopt;
    result.host = text.substr(1, close - 1);
    const std::string rest = text.substr(close + 1);
    if (rest.empty()) return result;
    if (rest.front() != ':') return std::nullopt;
    const auto port = PortNumber(rest.substr(1), 1);
    if (!port) return std::nullopt;
    result.port = *port;
    return result;
  }
  // Two or more colons without brackets leave no room for a port, so "::1:9000" becomes a host,
  // not a port, with the default port.
  const auto colons = std::count(text.begin(), text.end(), ':');
  if (colons >= 2) {  // a bare IPv6 address
    result.host = text;
    return result;
  }
  // "host:" fails because an empty port is no number, and ":80" passes here but fails on its empty
  // host below.
  if (colons == 1) {
    const auto colon = text.find(':');
    result.host = text.substr(0, colon);
    const auto port = PortNumber(text.substr(colon + 1), 1);
    if (!port) return std::nullopt;
    result.port = *port;
  } else {
    result.host = text;
  }
  if (result.host.empty()) return std::nullopt;
  return result;
}

std::variant<TPeerOptions, TPeerUsageError> ParsePeerOptions(const std::vector<std::string>& args) {
  TPeerOptions options;
  bool connect = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Advances `i` past the value so the loop does not read it as a flag; a flag given last gets
    // nullopt and the "needs a value" error.
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    const auto missing = [&] { return TPeerUsageError{arg + " needs a value"}; };
    if (arg == "--listen") {
      const auto text = value();
      if (!text) return missing();
      const auto port = PortNumber(*text, 0);
      if (!port) return TPeerUsageError{"--listen takes a port 0 ... 65535, not '" + *text + "'"};
      options.listen = true;
      options.listenPort = *port;
    } else if (arg == "--connect") {
      const auto text = value();
      if (!text) return missing();
      const auto server = ParseHostAndPort(*text);
      if (!server) return TPeerUsageError{"--connect takes HOST[:PORT], not '" + *text + "'"};
      connect = true;
      options.server = *server;
    } else if (arg == "--modem-answer" || arg == "--modem-dial") {
      const auto device = value();
      // An empty device counts as missing, just like no argument at all.
      if (!device || device->empty()) return missing();
      options.modemDevice = *device;
      // Dialling consumes two arguments, so "--modem-dial DEV" alone fails on the number.
      if (arg == "--modem-dial") {
        const auto number = value();
        if (!number || number->empty()) return TPeerUsageError{"--modem-dial needs DEVICE NUMBER"};
        options.modemNumber = *number;
        options.modemDial = true;
      } else {
        options.modemAnswer = true;
      }
    } else if (arg == "--find-servers") {
      options.findServers = true;
    } else if (arg == "--find-at") {
      const auto text = value();
      if (!text || text->empty()) return missing();
      options.findAt.push_back(*text);
    } else if (arg == "--discovery-port") {
      const auto text = value();
      if (!text) return missing();
      const auto port = PortNumber(*text, 0);
      if (!port) return TPeerUsageError{"--discovery-port takes a port 0 ... 65535, not '" + *text + "'"};
      options.discoveryPort = *port;
    } else if (arg == "--name") {
      const auto text = value();
      if (!text) return missing();
      options.name = *text;
    } else if (arg == "--colour") {
      const auto text = value();
      if (!text) return missing();
      if (*text == "white")
        options.colour = 0;
      else if (*text == "black")
        options.colour = 1;
      else
        return TPeerUsageError{"--colour takes white or black, not '" + *text + "'"};
    } else if (arg == "--seed") {
      const auto text = value();
      if (!text) return missing();
      const auto seed = WholeNumber(*text);
      // The seed must fit std::uint32_t, hence the 0 to 0xFFFFFFFF bound before the cast;
      // seedGiven marks that 0 was chosen rather than defaulted.
      if (!seed || *seed < 0 || *seed > 0xFFFFFFFFLL)
        return TPeerUsageError{"--seed takes a number 0 ... 4294967295, not '" + *text + "'"};
      options.seed = static_cast<std::uint32_t>(*seed);
      options.seedGiven = true;
    } else if (arg == "--games" || arg == "--offer-draw-after") {
      const auto text = value();
      if (!text) return missing();
      const auto count = WholeNumber(*text);
      if (!count || *count < 1 || *count > 1000000)
        return TPeerUsageError{arg + " takes a number 1 ... 1000000, not '" + *text + "'"};
      (arg == "--games" ? options.games : options.offerDrawAfter) = static_cast<int>(*count);
    } else if (arg == "--accept-draws") {
      options.acceptDraws = true;
    } else if (arg == "--stay") {
      options.stay = true;
    } else if (arg == "--save-pgn") {
      const auto text = value();
      if (!text || text->empty()) return missing();
      options.savePgn = *text;
    } else if (arg == "--no-extensions") {
      options.extensions = false;
    } else if (arg == "--time-scale") {
      const auto text = value();
      if (!text) return missing();
      char* end = nullptr;
      // strtod accepts forms such as "0.5" or "1e-3", and `end` must reach the text's end; "inf"
      // and "nan" parse but are refused by the finiteness check, and the scale must lie in (0,
      // 1000].
      const double scale = std::strtod(text->c_str(), &end);
      if (text->empty() || end != text->c_str() + text->size() || !std::isfinite(scale) ||
          scale <= 0 || scale > 1000)
        return TPeerUsageError{"--time-scale takes a number above 0, not '" + *text + "'"};
      options.timeScale = scale;
    } else if (arg == "--list-moves") {
      options.listMoves = true;
    } else if (arg == "--chat") {
      const auto text = value();
      if (!text || text->empty()) return missing();
      options.chatLine = *text;
    } else if (arg == "--moves") {
      const auto text = value();
      if (!text) return missing();
      std::istringstream words(*text);
      std::string word;
      // Clearing makes a later --moves replace an earlier one; an empty or all-blank value leaves
      // an empty list.
      options.scriptedMoves.clear();
      // Words are split on whitespace, and the first malformed word refuses the whole command
      // line.
      while (words >> word) {
        if (!IsScriptedMoveText(word))
          return TPeerUsageError{"--moves takes moves like e2e4 or e7e8q, not '" + word + "'"};
        options.scriptedMoves.push_back(word);
      }
    } else {
      return TPeerUsageError{"unknown argument '" + arg + "'"};
    }
  }
  // `connect` is a local flag because `server` always holds a default and cannot show whether
  // --connect was given.
  const int links = int{options.listen} + int{connect} + int{options.modemAnswer} +
                    int{options.modemDial} + int{options.findServers};
  if (links != 1)
    return TPeerUsageError{
        "give exactly one of --listen PORT, --connect HOST[:PORT], --modem-answer DEVICE, "
        "--modem-dial DEVICE NUMBER and --find-servers"};
  // --find-at only redirects the search, so without --find-servers it would have no effect.
  if (!options.findAt.empty() && !options.findServers)
    return TPeerUsageError{"--find-at goes with --find-servers"};
  // A listening peer may answer on port 0 (any free port), but a search needs a definite port to
  // ask at.
  if (options.findServers && options.discoveryPort == 0)
    return TPeerUsageError{"--find-servers asks at a port 1 ... 65535, not 0"};
  return options;
}

}  // namespace zervik

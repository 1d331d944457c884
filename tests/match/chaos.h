// A chaos run of the match: two whole copies (the shared flow with the
// window's panel and banner timing) on the virtual clock, joined by a pipe
// whose every message takes a random 0-300 ms (order kept), driven by
// random player actions at random times. The players act only through the
// operations of THeadlessCopy and the links through TTwoCopies, never by
// writing a copy's fields.
//
// A run is a seed and the list of events it applied; the list is text, so
// a failing run prints the seed and the events that replay it, and a
// replay of the same seed and events runs exactly the same course. Before
// a pause of the settle window and after the last event the players let go
// of any piece they hold; that is part of every run, not an event.
//
// After every timer tick and every event the run checks what must always
// hold: nothing sent to a link the copy has closed; no link timer left
// after a match; menu items grey exactly when disabled; the draw item grey
// once a game is over and acting only in a running game; chat one line at
// a time; no match screen without a match; no greyed button on a screen
// other than the colour choice; no match flag left over at a new link-up.
// Within kSettleWindowMs of the last action (after a dropped link, of the
// moment the link watch can first have noticed it) the pair must be in one
// of three sound states:
//   - a running game in which exactly one copy may move, with mirrored
//     boards and identical records (the game's lines since the link came
//     up; chat lines cross moves on the wire and are left out);
//   - a game over on both, with identical records and "Новая игра" enabled
//     while the link is up;
//   - on each copy a dialog screen with a button that leads on (or that
//     waits for exactly the button the other copy shows); with the link
//     gone, every open window on a link screen.
// A running game is also checked at every moment both copies are quiet and
// nothing is on its way, not only after the last action.
//
// A run may have both copies resume a dropped link (TChaosOptions::resume;
// without it they speak version 100 and every drop ends the match). Then
// the links are also severed (ckSeverResume), and:
//   - a copy waits for the link (match.resumeWaiting) exactly while it
//     shows ssResumeWait, and meanwhile cannot move, chat, or use "Новая
//     игра" or the draw item; nothing a player does acts, and it sends
//     nothing but the resume messages;
//   - the waits end within the settle window of the network's return (or
//     of the wait giving up): after a resume both copies hold the same
//     game (the running-game state above, records since the link came
//     up), or both ended the match as different games; a wait that gives
//     up ends the match as a drop always did;
//   - two copies waiting for each other are no state to rest in, and a
//     copy waits alone only when the other's program was closed, or when
//     the other was outside a running game when it noticed the drop and
//     ended its match (then only until the wait gives up);
//   - a copy that speaks version 100 never waits.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zervik::testing {

class TTwoCopies;

inline constexpr std::int64_t kSettleWindowMs = 30000;

enum TChaosKind : int {
  ckConnect,     // a new link between the two copies (both on the first screen)
  ckMove,        // a whole move by the mouse; argument "e2e4", "e7e8q"
  ckPress,       // a piece picked up and held; argument its square, "e2"
  ckRelease,     // the held piece let go on its own square
  ckPick,        // "Белые" / "Черные"; argument "white" or "black"
  ckNewGame,     // the menu item "Новая игра"
  ckAnswer,      // "Да" / "Нет" on the new-game question; argument "yes" or "no"
  ckDraw,        // the draw item: offer or accept
  ckChat,        // a text typed into the chat entry and Enter; argument the text
  ckLeave,       // "Выход" confirmed; the window closes
  ckDropLink,    // the connection fails; neither copy is told
  ckStartAgain,  // the closed program is started again
  // The connection fails and both copies hear their socket close; the
  // network stays down for the argument's milliseconds ("0" if none), then
  // the client's attempts to connect again get through.
  ckSeverResume,
  ckKindCount,
};

const char* ChaosKindName(TChaosKind kind);

struct TChaosEvent {
  std::int64_t atMs = 0;
  int side = 0;  // kServer or kClient
  TChaosKind kind = ckConnect;
  std::string argument;
  friend bool operator==(const TChaosEvent&, const TChaosEvent&) = default;
};

// One event per line: "<ms> <server|client> <kind> [argument]"; a chat
// text is quoted, with \n, \r, \" and \\ escaped.
std::string FormatChaosEvent(const TChaosEvent& event);
std::optional<TChaosEvent> ParseChaosEvent(std::string_view line);
std::string FormatChaosEvents(const std::vector<TChaosEvent>& events);
// Blank lines and lines starting with '#' are skipped; nullopt names no
// line, the caller reports the text as unreadable.
std::optional<std::vector<TChaosEvent>> ParseChaosEvents(std::string_view text);

struct TChaosFailure {
  std::string check;   // the invariant's name
  std::string detail;  // which copy, and what is wrong
  std::int64_t atMs = 0;
  std::size_t eventsApplied = 0;
};

struct TChaosStats {
  // Events of each kind that changed something, and that were ignored (the
  // copy refused: a disabled item, a screen without that button ...).
  std::array<int, ckKindCount> acted{};
  std::array<int, ckKindCount> ignored{};
  int gamesStarted = 0;
  int matchesEnded = 0;
  // Waits for a dropped link begun (on either copy), links resumed (counted
  // on each copy), and matches ended because the resumed games differed.
  int waitsBegun = 0;
  int linksResumed = 0;
  int gamesDiffered = 0;
  // Checks of the sound state made (after pauses and at the end).
  int settleChecks = 0;
  // Moments at which a running game was found quiet and checked.
  int runningGameChecks = 0;
  void Add(const TChaosStats& other);
};

struct TChaosOptions {
  int minEvents = 20;
  int maxEvents = 80;
  int maxLatencyMs = 300;
  // Both copies announce their extensions, so a link that drops during a
  // game is waited for and resumed; off, they speak version 100 and every
  // drop ends the match.
  bool resume = false;
};

struct TChaosResult {
  std::uint32_t seed = 0;
  int maxLatencyMs = 300;
  bool resume = false;
  std::vector<TChaosEvent> events;
  std::optional<TChaosFailure> failure;
  TChaosStats stats;
  // The seed, what failed and the events that replay it.
  std::string Report() const;
};

// A run whose events are drawn from `seed`.
TChaosResult RunChaos(std::uint32_t seed, const TChaosOptions& options = {});
// The run of `seed` (the pipe's latencies and the coin) with these events.
// `prepare`, when given, sees the two copies before the first event (a test
// of the checks spoils the pipe there).
TChaosResult ReplayChaos(std::uint32_t seed, const std::vector<TChaosEvent>& events,
                         int maxLatencyMs = 300,
                         const std::function<void(TTwoCopies&)>& prepare = {});
// The same with the latency and the extensions of `options` (the counts
// of events are not used).
TChaosResult ReplayChaos(std::uint32_t seed, const std::vector<TChaosEvent>& events,
                         const TChaosOptions& options,
                         const std::function<void(TTwoCopies&)>& prepare = {});
// The same replay, writing every event (with the time it came), every
// message sent and received and every change of what a copy shows to `out`.
TChaosResult TraceChaos(std::uint32_t seed, const std::vector<TChaosEvent>& events,
                        std::ostream& out, const TChaosOptions& options = {});
// Removes events while the replay still fails the same check with the same
// first words ("neither copy", "the server" ...); at most `maxReplays`
// replays are tried.
TChaosResult ShrinkChaos(const TChaosResult& failing, int maxReplays = 3000);

// A crash (a fatal signal) prints "chaos run of seed N crashed" on stderr
// before the process dies; the seed is the last one named here.
void NameSeedForCrashes(std::uint32_t seed);

}  // namespace zervik::testing

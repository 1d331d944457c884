#include "tests/match/chaos.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <ostream>
#include <random>
#include <sstream>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

#include "core/move_list.h"
#include "tests/match/two_copies.h"

namespace zervik::testing {

namespace {

// A dropped link is noticed only by the link watch: the next probe is at
// most kLinkWatchMs away and its answer is awaited kKeepAliveMs. Until
// then neither copy can know, so after a drop the settle window begins
// when the later copy has noticed; only then do the 30 s count.
constexpr std::int64_t kDropNoticedMs = kLinkWatchMs + kKeepAliveMs;

// The timer that brings the network back after a severed link: beside the
// pipe's own tags.
constexpr int kNetworkTag = kPipeTagBase + 3;

constexpr int kWhite = 0;
constexpr int kBlack = 1;

const char* const kKindNames[ckKindCount] = {"connect", "move",     "press",     "release",
                                             "pick",    "new-game", "answer",    "draw",
                                             "chat",    "leave",    "drop-link", "start-again",
                                             "sever-resume"};

// What the players type: plain lines and lines with breaks in them, as a
// paste brings them. (No "nah": the inspection command writes a line on
// one copy only, by design.)
const char* const kChatTexts[] = {"привет",         "две\nстроки", "a\r\nb",
                                  "ход за тобой\n", "ok",          "\nпосле пустой"};

const char* SideName(int side) { return side == kServer ? "server" : "client"; }

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

std::optional<std::string> Unquote(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i + 1 >= text.size()) return std::nullopt;  // a lone backslash before the quote
    switch (text[i]) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

// The real square ("e2") of the local square (x, y) of `game`'s player, and
// back; the board is held in the player's own view.
std::string SquareName(const TGame& game, int x, int y) {
  const bool black = game.localColour == kBlack;
  std::string name;
  name += static_cast<char>(black ? 'a' + (8 - x) : 'a' + (x - 1));
  name += static_cast<char>('0' + (black ? 9 - y : y));
  return name;
}

bool LocalSquare(const TGame& game, std::string_view name, int& x, int& y) {
  if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8')
    return false;
  const int file = name[0] - 'a';
  const int rank = name[1] - '0';
  const bool black = game.localColour == kBlack;
  x = black ? 8 - file : file + 1;
  y = black ? 9 - rank : rank;
  return true;
}

std::string DrawBoard(const TGame& game) {
  const std::string letters = ".RNBQKP";
  std::string text;
  for (int y = 8; y >= 1; --y) {
    for (int x = 1; x <= 8; ++x) {
      const int code = game.board[x][y];
      const int magnitude = code < 0 ? -code : code;
      const char c = magnitude < static_cast<int>(letters.size())
                         ? letters[static_cast<std::size_t>(magnitude)]
                         : '?';
      text += code < 0 ? static_cast<char>(c - 'A' + 'a') : c;
    }
    text += '\n';
  }
  return text;
}

bool HasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

bool LiveButton(const THeadlessCopy& copy) {
  for (int i = btnPanelLow; i <= btnPanelTop; ++i) {
    const TScreenButton& button = copy.screen.screenButtons[i];
    if (button.visible && button.enabled) return true;
  }
  return false;
}

bool OnLinkScreen(const THeadlessCopy& copy) {
  return copy.screen.screenState >= ssMainMenu && copy.screen.screenState <= ssModemDialling;
}

bool OnMatchScreen(const THeadlessCopy& copy) {
  return copy.screen.screenState == ssPlayerSetup || copy.screen.screenState == ssNewGameQuery;
}

// The panel is up and still: its opening action has run.
bool PanelOpen(const THeadlessCopy& copy) {
  return copy.screen.panelShown && !copy.screen.panelInTransition;
}

bool OnBoard(const THeadlessCopy& copy) {
  return !copy.screen.panelShown && !copy.screen.panelInTransition &&
         (copy.screen.screenState == ssBoardOnly || copy.screen.screenState == ssStartGame);
}

bool ColourOffered(const THeadlessCopy& copy) {
  return copy.match.ColourAvailable(kWhite) || copy.match.ColourAvailable(kBlack);
}

bool QuestionLive(const THeadlessCopy& copy) {
  return copy.screen.screenState == ssNewGameQuery && PanelOpen(copy) && LiveButton(copy);
}

// The waiting form of a new game: "Ожидание подтверждения", no button.
bool AwaitsConsent(const THeadlessCopy& copy) {
  return copy.screen.screenState == ssPlayerSetup && copy.screen.newGameRequested &&
         !LiveButton(copy);
}

// The copy has picked and waits: "Ожидание другого игрока", no button.
bool AwaitsPick(const THeadlessCopy& copy) {
  return copy.screen.screenState == ssPlayerSetup && !copy.screen.newGameRequested &&
         copy.match.coloursChosen && !LiveButton(copy);
}

std::string Describe(const THeadlessCopy& copy) {
  const TScreenData& s = copy.screen;
  if (s.panelInTransition) return "a panel changing to screen " + std::to_string(s.screenState);
  if (s.panelShown) {
    switch (s.screenState) {
      case ssPlayerSetup:
        if (AwaitsConsent(copy))
          return "the waiting form of a new game (\"Ожидание подтверждения\")";
        if (AwaitsPick(copy)) return "the colour choice, waiting for the opponent's pick";
        return ColourOffered(copy) ? "the colour choice with a colour to pick"
                                   : "the colour choice without a button";
      case ssNewGameQuery:
        return LiveButton(copy) ? "the new-game question"
                                : "the new-game question without a live button";
      case ssMainMenu:
        return "the choice of link";
      case ssResumeWait:
        return "the wait for the link";
      default:
        return "screen " + std::to_string(s.screenState);
    }
  }
  if (!copy.match.linkUp) return "the board without a match";
  if (copy.game.gameOver) return "the board, game over";
  return std::string("the board, game running, ") +
         (copy.game.myTurn ? "its turn" : "not its turn");
}

// The record lines of the game (black), leaving out the chat (the players'
// colours): chat lines and moves that cross on the wire are written in
// another order on each side, by design.
std::vector<std::string> GameRecord(const THeadlessCopy& copy, std::size_t from) {
  std::vector<std::string> lines;
  const auto& all = copy.RecordLines();
  for (std::size_t i = from; i < all.size(); ++i)
    if (all[i].colour == clBlack) lines.push_back(all[i].text);
  return lines;
}

struct TVerdict {
  std::string check;
  std::string detail;
};

// ---------------------------------------------------------------------------
// Crash report

char crashMessage[96] = "chaos run crashed\n";
std::size_t crashMessageLength = 18;

void ReportCrash(int signal) {
#if defined(__unix__) || defined(__APPLE__)
  [[maybe_unused]] const auto written = write(2, crashMessage, crashMessageLength);
#endif
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

// ---------------------------------------------------------------------------
// Events as text

const char* ChaosKindName(TChaosKind kind) {
  return kind >= 0 && kind < ckKindCount ? kKindNames[kind] : "?";
}

std::string FormatChaosEvent(const TChaosEvent& event) {
  std::string line =
      std::to_string(event.atMs) + " " + SideName(event.side) + " " + ChaosKindName(event.kind);
  if (event.kind == ckChat)
    line += " " + Quote(event.argument);
  else if (!event.argument.empty())
    line += " " + event.argument;
  return line;
}

std::optional<TChaosEvent> ParseChaosEvent(std::string_view line) {
  const auto word = [&line]() {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::string_view();
    line.remove_prefix(start);
    const std::size_t end = std::min(line.find(' '), line.size());
    const std::string_view w = line.substr(0, end);
    line.remove_prefix(end);
    return w;
  };
  TChaosEvent event;
  const std::string_view time = word();
  if (time.empty() || time.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  event.atMs = std::stoll(std::string(time));
  const std::string_view side = word();
  if (side == "server")
    event.side = kServer;
  else if (side == "client")
    event.side = kClient;
  else
    return std::nullopt;
  const std::string_view kind = word();
  const auto* found = std::find(std::begin(kKindNames), std::end(kKindNames), kind);
  if (found == std::end(kKindNames)) return std::nullopt;
  event.kind = static_cast<TChaosKind>(found - std::begin(kKindNames));
  if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  if (event.kind == ckChat) {
    const auto text = Unquote(line);
    if (!text) return std::nullopt;
    event.argument = *text;
  } else if (event.kind == ckSeverResume) {
    // How long the network stays down, in milliseconds.
    if (line.empty() || line.size() > 9 ||
        line.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    event.argument = std::string(line);
  } else {
    event.argument = std::string(line);
  }
  return event;
}

std::string FormatChaosEvents(const std::vector<TChaosEvent>& events) {
  std::string text;
  for (const TChaosEvent& event : events) text += FormatChaosEvent(event) + "\n";
  return text;
}

std::optional<std::vector<TChaosEvent>> ParseChaosEvents(std::string_view text) {
  std::vector<TChaosEvent> events;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos || line[start] == '#') continue;
    const auto event = ParseChaosEvent(line);
    if (!event) return std::nullopt;
    events.push_back(*event);
  }
  return events;
}

void TChaosStats::Add(const TChaosStats& other) {
  for (int k = 0; k < ckKindCount; ++k) {
    acted[static_cast<std::size_t>(k)] += other.acted[static_cast<std::size_t>(k)];
    ignored[static_cast<std::size_t>(k)] += other.ignored[static_cast<std::size_t>(k)];
  }
  gamesStarted += other.gamesStarted;
  matchesEnded += other.matchesEnded;
  waitsBegun += other.waitsBegun;
  linksResumed += other.linksResumed;
  gamesDiffered += other.gamesDiffered;
  settleChecks += other.settleChecks;
  runningGameChecks += other.runningGameChecks;
}

std::string TChaosResult::Report() const {
  std::ostringstream text;
  text << "chaos run of seed " << seed << " (latency 0-" << maxLatencyMs << " ms"
       << (resume ? ", resuming" : "") << ")";
  if (!failure) {
    text << " passed, " << events.size() << " events\n";
    return text.str();
  }
  text << " failed\n  " << failure->check << ": " << failure->detail << "\n  at " << failure->atMs
       << " ms, after " << failure->eventsApplied << " events\n"
       << "replay: save the events below and run  zervik-chaos --seed " << seed
       << (resume ? " --resume" : "") << " --replay FILE\n"
       << FormatChaosEvents(events);
  return text.str();
}

void NameSeedForCrashes(std::uint32_t seed) {
  static const bool installed = [] {
    for (int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGILL
#ifdef SIGBUS
                       ,
                       SIGBUS
#endif
         })
      std::signal(signal, ReportCrash);
    return true;
  }();
  (void)installed;
  const int length = std::snprintf(
      crashMessage, sizeof crashMessage,
      "chaos run of seed %u crashed (zervik-chaos --seeds 1 --from %u)\n", seed, seed);
  crashMessageLength =
      length > 0 ? std::min(static_cast<std::size_t>(length), sizeof crashMessage - 1) : 0;
}

// ---------------------------------------------------------------------------
// The run

namespace {

class TChaosRun {
 public:
  TChaosRun(std::uint32_t seed, int maxLatencyMs, bool resume)
      // Without resuming the copies speak version 100: a dropped link ends
      // the match. With it both announce their extensions, and a link that
      // drops during a game is waited for.
      : seed(seed),
        maxLatencyMs(maxLatencyMs),
        resume(resume),
        two(seed, THeadlessCopy::TOptions{0, 1.0, resume}) {
    std::seed_seq sequence{seed, 0x43484153u};
    random.seed(sequence);
    two.SetRandomLatency(maxLatencyMs);
    // Both programs have started: each shows the choice of link.
    for (int side : {kServer, kClient}) two.ShowFirstScreen(side);
  }

  void Generate(const TChaosOptions& options);
  void Replay(const std::vector<TChaosEvent>& events);
  TTwoCopies& Pair() { return two; }
  // Writes every event, message and change of screen to `out`.
  void TraceTo(std::ostream* out) { trace = out; }

  TChaosResult Result() const {
    TChaosResult result;
    result.seed = seed;
    result.maxLatencyMs = maxLatencyMs;
    result.resume = resume;
    result.events = applied;
    result.failure = failure;
    result.stats = stats;
    return result;
  }

 private:
  // ---- Time ----
  std::int64_t Now() const { return two.clock.Now(); }
  void RunTo(std::int64_t until);
  bool Stable() const;
  std::int64_t SettleDeadline() const;
  void Settle();

  // ---- Events ----
  void Apply(const TChaosEvent& event);
  bool Act(const TChaosEvent& event);
  bool ActOnCopy(const TChaosEvent& event);
  void CopyReplaced(int side);

  // ---- Checks ----
  void Fail(const std::string& check, const std::string& detail);
  void CheckAlways();
  void CheckCopy(int side);
  void CheckNewLink();
  bool RunningGameSound(TVerdict& verdict) const;
  bool RecordsAgree(TVerdict& verdict) const;
  bool Sound(TVerdict& verdict) const;

  // ---- Generation ----
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  bool Chance(int percent) { return Uniform(0, 99) < percent; }
  void Emit(int side, TChaosKind kind, std::string argument = {});
  void PlanNext(bool first);
  void EmitPlanned();
  void ActAtOnce();
  bool EmitMove(int side);
  bool EmitPress(int side);
  void EmitPick(int side) { Emit(side, ckPick, Chance(50) ? "white" : "black"); }
  void EmitAnswer(int side) { Emit(side, ckAnswer, Chance(50) ? "yes" : "no"); }
  void LetGo();
  bool ConnectPossible() const;

  void Trace();

  std::uint32_t seed;
  int maxLatencyMs;
  bool resume;
  TTwoCopies two;
  std::mt19937 random;
  std::ostream* trace = nullptr;
  std::size_t sentTraced[2] = {0, 0};
  std::size_t receivedTraced[2] = {0, 0};
  std::string shownTraced[2];

  std::vector<TChaosEvent> applied;
  std::optional<TChaosFailure> failure;
  TChaosStats stats;
  std::int64_t lastActionMs = 0;
  std::int64_t lastDropMs = -1;
  // The last connection severed, and when the network came back (or
  // comes back) after it.
  std::int64_t lastSeverMs = -1;
  std::int64_t networkBackMs = -1;
  // Per copy: whether it waited for the link at the last look, the links
  // it has resumed, and whether it was started again since the last link
  // came up.
  bool waitSeen[2] = {false, false};
  std::int64_t waitBeganMs[2] = {0, 0};
  int resumesSeen[2] = {0, 0};
  bool restartedSinceLink[2] = {false, false};
  // Per copy: the record's length when the current link came up, the
  // record lines and sent messages already looked at, the games counted.
  std::size_t recordMark[2] = {0, 0};
  std::size_t linesSeen[2] = {0, 0};
  std::size_t sentSeen[2] = {0, 0};
  int gamesSeen[2] = {0, 0};
  bool linkSeen[2] = {false, false};

  // Generation: when the next planned action is due, when a held piece is
  // let go, and what each copy showed at the last look.
  std::int64_t plannedAt = 0;
  bool pausing = false;
  std::int64_t releaseAt[2] = {-1, -1};
  bool couldMove[2] = {false, false};
  bool offeredColour[2] = {false, false};
  bool askedQuestion[2] = {false, false};
  bool sawGameOver[2] = {false, false};
  std::size_t noticesSeen[2] = {0, 0};
};

// Every timer tick up to `until`, one moment at a time, each followed by
// the checks.
void TChaosRun::RunTo(std::int64_t until) {
  while (!failure) {
    const std::int64_t next = two.clock.NextDue();
    if (next < 0 || next > until) break;
    two.clock.Advance(next - Now());
    CheckAlways();
  }
  if (!failure && until > Now()) two.clock.Advance(until - Now());
}

// Nothing is on its way and nothing moves on either copy: the state can
// change only by a player's action or the link watch.
bool TChaosRun::Stable() const {
  for (int side : {kServer, kClient}) {
    if (two.MessageOnItsWay(side)) return false;
    if (!two.WindowOpen(side)) continue;
    const THeadlessCopy& copy = two.Copy(side);
    if (!copy.Quiet() || copy.game.promotionPending) return false;
    if (two.clock.HasTimer(kCopyTagOffset[side] + tagRefusalNotice)) return false;
  }
  return true;
}

std::int64_t TChaosRun::SettleDeadline() const {
  std::int64_t deadline = lastActionMs + kSettleWindowMs;
  if (lastDropMs >= 0) deadline = std::max(deadline, lastDropMs + kDropNoticedMs + kSettleWindowMs);
  // A severed link is noticed at once; the wait for it lasts until the
  // network is back, or at most until the wait gives up.
  if (lastSeverMs >= 0)
    deadline = std::max(deadline, std::min(networkBackMs, lastSeverMs + kResumeWaitMs) +
                                      kSettleWindowMs);
  return deadline;
}

// Waits, without acting, until the pair is still and sound; fails if it is
// not by the deadline.
void TChaosRun::Settle() {
  ++stats.settleChecks;
  const std::int64_t deadline = SettleDeadline();
  TVerdict verdict;
  // What was wrong the last time the pair was still: a probe of the link
  // watch may be on its way at the deadline, which says nothing.
  std::optional<TVerdict> stillVerdict;
  while (!failure) {
    if (Stable()) {
      if (Sound(verdict)) return;
      stillVerdict = verdict;
    }
    const std::int64_t next = two.clock.NextDue();
    if (next < 0 || next > deadline) {
      // Nothing happens before the deadline: the state stays as it is.
      if (deadline > Now()) two.clock.Advance(deadline - Now());
      break;
    }
    two.clock.Advance(next - Now());
    CheckAlways();
  }
  if (failure) return;
  const std::string when =
      " (" + std::to_string(Now() - lastActionMs) + " ms after the last action" +
      (lastDropMs >= 0
           ? ", " + std::to_string(Now() - lastDropMs) + " ms after the link was dropped"
           : "") +
      ")";
  if (!Stable() && stillVerdict) return Fail(stillVerdict->check, stillVerdict->detail + when);
  if (!Stable()) {
    std::string moving;
    for (int side : {kServer, kClient}) {
      if (two.MessageOnItsWay(side))
        moving += std::string(" a message to the ") + SideName(side) + ";";
      if (!two.WindowOpen(side)) continue;
      const THeadlessCopy& copy = two.Copy(side);
      if (!copy.Quiet())
        moving += std::string(" the ") + SideName(side) + "'s banner, animation or panel;";
    }
    return Fail("PairComesToRest", "still moving:" + moving + when);
  }
  Fail(verdict.check, verdict.detail + when);
}

// ---------------------------------------------------------------------------
// Checks

void TChaosRun::Fail(const std::string& check, const std::string& detail) {
  if (failure) return;
  failure = TChaosFailure{check, detail, Now(), applied.size()};
}

void TChaosRun::Trace() {
  if (!trace) return;
  for (int side : {kServer, kClient}) {
    for (; sentTraced[side] < two.sent[side].size(); ++sentTraced[side])
      *trace << Now() << "   " << SideName(side) << " sends "
             << Quote(two.sent[side][sentTraced[side]]) << "\n";
    for (; receivedTraced[side] < two.received[side].size(); ++receivedTraced[side])
      *trace << Now() << "   " << SideName(side) << " receives "
             << Quote(two.received[side][receivedTraced[side]]) << "\n";
    const std::string shown = two.WindowOpen(side) ? Describe(two.Copy(side)) : "no window";
    if (shown != shownTraced[side])
      *trace << Now() << "   " << SideName(side) << " shows " << shown << "\n";
    shownTraced[side] = shown;
  }
}

void TChaosRun::CheckAlways() {
  Trace();
  for (int side : {kServer, kClient}) {
    if (!two.sentAfterClose[side].empty())
      return Fail("NothingSentToAGoneLink", std::string("the ") + SideName(side) + " sent \"" +
                                                two.sentAfterClose[side].front() +
                                                "\" after it had closed its link");
    // Chat goes out one line at a time.
    const bool waiting = two.WindowOpen(side) && two.Copy(side).match.resumeWaiting;
    for (; sentSeen[side] < two.sent[side].size(); ++sentSeen[side]) {
      const std::string& message = two.sent[side][sentSeen[side]];
      if (message.rfind("cht", 0) == 0 && HasLineBreak(message))
        return Fail("ChatLinesAreSingleLines",
                    std::string("the ") + SideName(side) +
                        " sent a chat message with a line break: " + Quote(message));
      // A copy that waits for its link speaks only of the resume (and of
      // leaving).
      if (waiting && message.rfind("rsm", 0) != 0 && message.rfind("rsa", 0) != 0 &&
          message != "ext")
        return Fail("NoInputDuringTheWait", std::string("the ") + SideName(side) + " sent " +
                                                Quote(message) + " while it waited for the link");
    }
    if (two.WindowOpen(side)) CheckCopy(side);
    if (failure) return;
  }
  // A running game is checked whenever both copies are still.
  if (two.LinkOpen() && two.WindowOpen(kServer) && two.WindowOpen(kClient) &&
      OnBoard(two.Server()) && OnBoard(two.Client()) && two.Server().match.linkUp &&
      two.Client().match.linkUp && !two.Server().game.gameOver && !two.Client().game.gameOver &&
      Stable()) {
    ++stats.runningGameChecks;
    TVerdict verdict;
    if (!RunningGameSound(verdict))
      Fail(verdict.check, verdict.detail + " (both copies quiet, nothing on its way)");
  }
}

void TChaosRun::CheckCopy(int side) {
  const THeadlessCopy& copy = two.Copy(side);
  const std::string name = std::string("the ") + SideName(side);
  const int offset = kCopyTagOffset[side];

  if (copy.GamesStarted() > gamesSeen[side]) {
    stats.gamesStarted += copy.GamesStarted() - gamesSeen[side];
    gamesSeen[side] = copy.GamesStarted();
  }
  if (linkSeen[side] && !copy.match.linkUp) {
    ++stats.matchesEnded;
    if (copy.match.endReason == meGamesDiffer) ++stats.gamesDiffered;
  }
  linkSeen[side] = copy.match.linkUp;
  if (copy.match.resumeWaiting && !waitSeen[side]) {
    ++stats.waitsBegun;
    waitBeganMs[side] = Now();
  }
  waitSeen[side] = copy.match.resumeWaiting;
  if (copy.match.resumes > resumesSeen[side]) {
    stats.linksResumed += copy.match.resumes - resumesSeen[side];
    resumesSeen[side] = copy.match.resumes;
  }

  if (copy.match.resumeWaiting && !resume)
    return Fail("NoWaitWithoutExtensions",
                name + " waits for a dropped link although it speaks version 100");
  if (copy.match.resumeWaiting != (copy.screen.screenState == ssResumeWait))
    return Fail("WaitScreenExactlyWhileWaiting",
                name + (copy.match.resumeWaiting ? " waits for the link but shows "
                                                 : " does not wait for the link but shows ") +
                    Describe(copy));
  if (copy.match.resumeWaiting) {
    std::string open;
    if (copy.CanMove()) open += " may move;";
    if (copy.ChatEntryEnabled()) open += " its chat entry is on;";
    if (copy.screen.screenButtons[btnNewGame].enabled) open += " \"Новая игра\" is enabled;";
    if (copy.screen.screenButtons[btnDraw].enabled) open += " the draw item is enabled;";
    if (!copy.match.linkUp) open += " it holds no match;";
    if (!open.empty())
      return Fail("NoInputDuringTheWait", name + " waits for the link and" + open);
  }

  if (!copy.match.linkUp &&
      (two.clock.HasTimer(offset + tagLinkWatch) || two.clock.HasTimer(offset + tagKeepAlive)))
    return Fail("NoTimerOfAFinishedLink",
                name + "'s match has ended but its " +
                    (two.clock.HasTimer(offset + tagLinkWatch) ? "link watch (Tag 99)"
                                                               : "keep-alive wait (Tag 100)") +
                    " is still on the clock");

  for (int item : {btnNewGame, btnDraw}) {
    const TScreenButton& button = copy.screen.screenButtons[item];
    if (button.enabled == (button.textColour == clSilver))
      return Fail("MenuItemsGreyExactlyWhenDisabled",
                  name + "'s \"" + button.caption + "\" is " +
                      (button.enabled ? "enabled but grey" : "disabled but not grey"));
  }

  if (copy.GamesStarted() > 0 && copy.game.gameOver && copy.screen.screenButtons[btnDraw].enabled)
    return Fail("DrawItemGreyAfterTheGame", name + "'s game is over but its draw item \"" +
                                                copy.screen.screenButtons[btnDraw].caption +
                                                "\" is still enabled");

  const auto& lines = copy.RecordLines();
  for (; linesSeen[side] < lines.size(); ++linesSeen[side])
    if (HasLineBreak(lines[linesSeen[side]].text))
      return Fail("ChatLinesAreSingleLines",
                  name + "'s record line " + std::to_string(linesSeen[side]) +
                      " holds a line break: " + Quote(lines[linesSeen[side]].text));

  if (!copy.match.linkUp && OnMatchScreen(copy))
    return Fail("NoMatchScreenWithoutAMatch", name + " shows " + Describe(copy) +
                                                  " although its match has ended (or never began)");

  if (PanelOpen(copy) && copy.screen.screenState != ssPlayerSetup)
    for (int i = btnPanelLow; i <= btnPanelTop; ++i) {
      const TScreenButton& button = copy.screen.screenButtons[i];
      if (button.visible && !button.enabled)
        return Fail("PanelButtonsLiveOutsideTheColourChoice", name + " shows " + Describe(copy) +
                                                                  " with the button \"" +
                                                                  button.caption + "\" greyed");
    }
}

// Right after a link has come up nothing of an earlier match may linger.
void TChaosRun::CheckNewLink() {
  for (int side : {kServer, kClient}) {
    const TScreenData& s = two.Copy(side).screen;
    std::string stale;
    if (s.newGameRequested) stale += " newGameRequested";
    if (s.newGameQueryPending) stale += " newGameQueryPending";
    if (s.deferredClaim) stale += " deferredClaim";
    if (!stale.empty())
      return Fail("NoMatchFlagOutlivesItsMatch", std::string("the ") + SideName(side) +
                                                     " begins a new link with" + stale +
                                                     " left from the last one");
  }
}

bool TChaosRun::RecordsAgree(TVerdict& verdict) const {
  const std::vector<std::string> a = GameRecord(two.Server(), recordMark[kServer]);
  const std::vector<std::string> b = GameRecord(two.Client(), recordMark[kClient]);
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) {
      verdict = {"IdenticalRecords", "record line " + std::to_string(i) +
                                         " of this link differs: server \"" + a[i] +
                                         "\", client \"" + b[i] + "\""};
      return false;
    }
  if (a.size() != b.size()) {
    const auto& longer = a.size() > b.size() ? a : b;
    verdict = {"IdenticalRecords",
               std::string("the ") + (a.size() > b.size() ? "server" : "client") +
                   "'s record has more lines since the link came up (" + std::to_string(a.size()) +
                   " / " + std::to_string(b.size()) + "), first extra \"" +
                   longer[std::min(a.size(), b.size())] + "\""};
    return false;
  }
  return true;
}

bool TChaosRun::RunningGameSound(TVerdict& verdict) const {
  const THeadlessCopy& a = two.Server();
  const THeadlessCopy& b = two.Client();
  if (a.game.myTurn == b.game.myTurn) {
    verdict = {"ExactlyOneMayMove", std::string(a.game.myTurn ? "both copies" : "neither copy") +
                                        " may move in a running game (server " +
                                        (a.game.localColour ? "black" : "white") + ", client " +
                                        (b.game.localColour ? "black" : "white") + ")"};
    return false;
  }
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 8; ++y)
      if (a.game.board[x][y] != -b.game.board[9 - x][9 - y]) {
        verdict = {"MirroredBoards", "the boards are no mirror images:\nserver\n" +
                                         DrawBoard(a.game) + "client\n" + DrawBoard(b.game)};
        return false;
      }
  if (!RecordsAgree(verdict)) return false;
  for (int side : {kServer, kClient})
    if (!two.Copy(side).screen.screenButtons[btnNewGame].enabled) {
      verdict = {"NewGameEnabledOnTheBoard",
                 std::string("the ") + SideName(side) + "'s \"Новая игра\" is disabled"};
      return false;
    }
  return true;
}

// One of the three sound states (see chaos.h).
bool TChaosRun::Sound(TVerdict& verdict) const {
  if (!two.LinkOpen() || !two.WindowOpen(kServer) || !two.WindowOpen(kClient)) {
    // The link is gone: every open window is back on the first screens.
    // (Two copies that wait for the link are no state to rest in: the
    // settle window reaches past the network's return, or past the end of
    // the wait.)
    for (int side : {kServer, kClient}) {
      if (!two.WindowOpen(side)) continue;
      const THeadlessCopy& copy = two.Copy(side);
      const std::string name = std::string("the ") + SideName(side);
      const int other = 1 - side;
      if (copy.match.resumeWaiting) {
        // The other program has closed (and may have been started
        // again): this one cannot know, and waits its time out.
        if (!two.WindowOpen(other) || restartedSinceLink[other]) continue;
        // The other copy was not in a running game when it noticed the
        // drop (a new game asked for, a mate on its way) and ended the
        // match: this one cannot know either, but its wait gives up in
        // time.
        const TMatchEnd otherEnd = two.Copy(other).match.endReason;
        if ((otherEnd == meLinkLost || otherEnd == meNoAnswer) &&
            Now() - waitBeganMs[side] <= kResumeWaitMs)
          continue;
        verdict = {"BothWaitForTheLink",
                   name + " waits for the link while the " + SideName(other) + " shows " +
                       Describe(two.Copy(other)) +
                       (two.reachable ? " (the network is up)" : " (the network is down)")};
        return false;
      }
      // A resumed link that brought back two different games ends the
      // match on both copies, as different.
      if (copy.match.endReason == meGamesDiffer && two.WindowOpen(other) &&
          !restartedSinceLink[other] && two.Copy(other).match.endReason != meGamesDiffer) {
        verdict = {"BothFindTheGamesDiffer",
                   name + " ended the match as a different game, the " + SideName(other) +
                       " with end reason " + std::to_string(two.Copy(other).match.endReason) +
                       " (" + Describe(two.Copy(other)) + ")"};
        return false;
      }
      if (copy.match.linkUp) {
        verdict = {
            "MatchEndsWithItsLink",
            name + " still holds a match on a link that is gone; it shows " + Describe(copy)};
        return false;
      }
      if (!PanelOpen(copy) || !OnLinkScreen(copy) || !LiveButton(copy)) {
        verdict = {"ScreenLeadsOn", name + "'s link is gone and it shows " + Describe(copy) +
                                        ", not a link screen with a button that leads on"};
        return false;
      }
    }
    return true;
  }
  const THeadlessCopy& a = two.Server();
  const THeadlessCopy& b = two.Client();
  for (int side : {kServer, kClient})
    if (!two.Copy(side).match.linkUp) {
      verdict = {"MatchEndsWithItsLink",
                 std::string("the ") + SideName(side) + " has no match on a link that is up"};
      return false;
    }
  const std::string both = "server shows " + Describe(a) + ", client shows " + Describe(b);
  if (a.match.resumeWaiting || b.match.resumeWaiting) {
    verdict = {"WaitEndsWhenTheLinkIsBack", "the link is up again and " + both};
    return false;
  }
  if (OnBoard(a) && OnBoard(b)) {
    if (!a.game.gameOver && !b.game.gameOver) return RunningGameSound(verdict);
    if (a.game.gameOver != b.game.gameOver) {
      verdict = {"GameOverOnBoth", "the game is over on one copy only: " + both};
      return false;
    }
    if (!RecordsAgree(verdict)) return false;
    for (int side : {kServer, kClient})
      if (!two.Copy(side).screen.screenButtons[btnNewGame].enabled) {
        verdict = {"NewGameEnabledAfterTheGame", std::string("the game is over and the ") +
                                                     SideName(side) +
                                                     "'s \"Новая игра\" is disabled"};
        return false;
      }
    return true;
  }
  if (PanelOpen(a) && PanelOpen(b) && OnMatchScreen(a) && OnMatchScreen(b)) {
    for (int side : {kServer, kClient}) {
      const THeadlessCopy& copy = two.Copy(side);
      const THeadlessCopy& other = two.Copy(1 - side);
      const bool leadsOn =
          LiveButton(copy) || (AwaitsConsent(copy) && QuestionLive(other)) ||
          (AwaitsPick(copy) && other.screen.screenState == ssPlayerSetup && ColourOffered(other));
      if (!leadsOn) {
        verdict = {"ScreenLeadsOn",
                   std::string("the ") + SideName(side) + " waits with no way on: " + both};
        return false;
      }
    }
    return true;
  }
  verdict = {"PairInASoundState",
             "neither a running game, nor a game over on both, nor two dialog screens: " + both};
  return false;
}

// ---------------------------------------------------------------------------
// Events

void TChaosRun::Apply(const TChaosEvent& event) {
  RunTo(event.atMs);
  if (failure) return;
  applied.push_back(event);
  lastActionMs = Now();
  if (trace) *trace << FormatChaosEvent(event) << "\n";
  bool acted = false;
  try {
    acted = Act(event);
  } catch (const std::exception& error) {
    return Fail("NothingCrashes", std::string("the event threw: ") + error.what());
  }
  (acted ? stats.acted : stats.ignored)[static_cast<std::size_t>(event.kind)]++;
  if (!failure) CheckAlways();
}

// A new copy (or none) on `side`: what was seen of the old one is void.
void TChaosRun::CopyReplaced(int side) {
  linesSeen[side] = 0;
  gamesSeen[side] = 0;
  linkSeen[side] = false;
  recordMark[side] = 0;
  releaseAt[side] = -1;
  couldMove[side] = offeredColour[side] = askedQuestion[side] = sawGameOver[side] = false;
  noticesSeen[side] = 0;
  waitSeen[side] = false;
  resumesSeen[side] = 0;
  restartedSinceLink[side] = true;
}

bool TChaosRun::Act(const TChaosEvent& event) {
  const int side = event.side;
  if (event.kind == ckStartAgain) {
    if (two.WindowOpen(side)) return false;
    two.StartAgain(side);
    CopyReplaced(side);
    return true;
  }
  if (event.kind == ckDropLink) {
    if (!two.LinkOpen()) return false;
    two.DropLink();
    lastDropMs = Now();
    return true;
  }
  if (event.kind == ckSeverResume) {
    if (!two.LinkOpen()) return false;
    const std::int64_t outage = std::strtoll(event.argument.c_str(), nullptr, 10);
    two.clock.FreeTimers(kNetworkTag);
    two.reachable = outage <= 0;
    if (outage > 0)
      two.clock.CreateTimer(kNetworkTag, static_cast<int>(outage), [this] {
        two.clock.FreeTimers(kNetworkTag);
        two.reachable = true;
      });
    lastSeverMs = Now();
    networkBackMs = Now() + std::max<std::int64_t>(outage, 0);
    two.Sever();
    return true;
  }
  if (event.kind == ckConnect) {
    if (!ConnectPossible()) return false;
    two.Connect();
    for (int s : {kServer, kClient}) {
      recordMark[s] = two.Copy(s).RecordLines().size();
      restartedSinceLink[s] = false;
    }
    CheckNewLink();
    return true;
  }
  if (!two.WindowOpen(side)) return false;
  const bool waiting = two.Copy(side).match.resumeWaiting;
  const bool acted = ActOnCopy(event);
  // While the link is waited for, nothing a player does reaches the game,
  // the opponent or the menu; only leaving does.
  if (acted && waiting && event.kind != ckLeave && event.kind != ckRelease)
    Fail("NoInputDuringTheWait", std::string("the ") + SideName(side) + "'s \"" +
                                     ChaosKindName(event.kind) + " " + event.argument +
                                     "\" acted while it waited for the link");
  return acted;
}

bool TChaosRun::ActOnCopy(const TChaosEvent& event) {
  const int side = event.side;
  THeadlessCopy& copy = two.Copy(side);
  switch (event.kind) {
    case ckMove:
      for (const TLocalMove& move : ListLocalMoves(copy.game))
        if (LongAlgebraic(copy.game, move) == event.argument) return copy.PlayMove(move);
      return false;
    case ckPress: {
      int x = 0, y = 0;
      return LocalSquare(copy.game, event.argument, x, y) && copy.PressPiece(x, y);
    }
    case ckRelease:
      if (!copy.game.pieceDragging) return false;
      copy.ReleasePiece();
      return true;
    case ckPick: {
      const int colour = event.argument == "black" ? kBlack : kWhite;
      return copy.match.ColourAvailable(colour) && copy.PickColour(colour) != prRefused;
    }
    case ckNewGame:
      return copy.RequestNewGame();
    case ckAnswer: {
      // A click on "Да" or "Нет": only a visible, enabled button takes it.
      const bool yes = event.argument == "yes";
      const TScreenButton& button = copy.screen.screenButtons[yes ? btnPanelMid : btnPanelLow];
      if (copy.screen.screenState != ssNewGameQuery || !button.visible || !button.enabled)
        return false;
      copy.AnswerNewGame(yes);
      return true;
    }
    case ckDraw: {
      const TScreenButton& item = copy.screen.screenButtons[btnDraw];
      const bool grey = item.textColour == clSilver;
      const bool running = copy.match.linkUp && !copy.game.gameOver && copy.GamesStarted() > 0;
      if (!copy.ClickDrawItem()) return false;
      if (grey)
        Fail("GreyDrawItemDoesNothing",
             std::string("the ") + SideName(side) + "'s grey draw item acted");
      if (!running)
        Fail("DrawItemActsInARunningGame", std::string("the ") + SideName(side) +
                                               "'s draw item acted with no game running (" +
                                               Describe(copy) + ")");
      return true;
    }
    case ckChat:
      if (!copy.ChatEntryEnabled()) return false;
      copy.TypeChat(event.argument);
      return true;
    case ckLeave:
      // "Выход" without a link closes the window without a question or
      // "ext".
      if (copy.match.linkUp) copy.Leave();
      two.CloseWindow(side);
      CopyReplaced(side);
      return true;
    default:
      return false;
  }
}

// Both programs show the first screen, still, with no match and no link:
// the players can make a new link.
bool TChaosRun::ConnectPossible() const {
  if (two.LinkOpen() || !two.reachable) return false;
  for (int side : {kServer, kClient}) {
    if (!two.WindowOpen(side)) return false;
    const THeadlessCopy& copy = two.Copy(side);
    if (copy.match.linkUp || !PanelOpen(copy) || !OnLinkScreen(copy)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Generation

void TChaosRun::Emit(int side, TChaosKind kind, std::string argument) {
  Apply(TChaosEvent{Now(), side, kind, std::move(argument)});
  if (kind == ckPress && !failure && two.WindowOpen(side) && two.Copy(side).game.pieceDragging &&
      releaseAt[side] < 0)
    // Held across whatever arrives meanwhile.
    releaseAt[side] = Now() + Uniform(0, 4000);
}

// The gap to the next planned action: often none or a few milliseconds, so
// that actions cross messages on the wire; sometimes seconds; now and then
// a pause longer than the settle window, after which the pair must be
// sound.
void TChaosRun::PlanNext(bool first) {
  pausing = false;
  if (!first && Chance(4)) {
    LetGo();
    if (failure) return;
    Settle();
    plannedAt = std::max(Now(), SettleDeadline()) + Uniform(0, 3000);
    pausing = true;
    return;
  }
  const int roll = Uniform(0, 99);
  int gap = 0;
  if (roll < 12)
    gap = 0;
  else if (roll < 35)
    gap = Uniform(1, 50);
  else if (roll < 70)
    gap = Uniform(51, 1000);
  else
    gap = Uniform(1001, 5000);
  plannedAt = Now() + gap;
}

bool TChaosRun::EmitMove(int side) {
  const THeadlessCopy& copy = two.Copy(side);
  const std::vector<TLocalMove> moves = ListLocalMoves(copy.game);
  if (moves.empty()) return false;
  const TLocalMove& move =
      moves[static_cast<std::size_t>(Uniform(0, static_cast<int>(moves.size()) - 1))];
  Emit(side, ckMove, LongAlgebraic(copy.game, move));
  return true;
}

bool TChaosRun::EmitPress(int side) {
  const THeadlessCopy& copy = two.Copy(side);
  std::vector<std::string> squares;
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 8; ++y)
      if (copy.game.board[x][y] > 0) squares.push_back(SquareName(copy.game, x, y));
  if (squares.empty()) return false;
  Emit(side, ckPress,
       squares[static_cast<std::size_t>(Uniform(0, static_cast<int>(squares.size()) - 1))]);
  return true;
}

// Before the pair is left alone (a pause, the end) the players let go of
// whatever piece they hold; a replay does the same, so this is no event of
// the list, and a shortened list never holds a piece for ever.
void TChaosRun::LetGo() {
  for (int side : {kServer, kClient}) {
    releaseAt[side] = -1;
    if (!two.WindowOpen(side) || !two.Copy(side).game.pieceDragging) continue;
    two.Copy(side).ReleasePiece();
    CheckAlways();
    if (failure) return;
  }
}

// What a player does the moment something happens: moves as soon as the
// turn comes (and offers a draw against the move just received), picks a
// colour as soon as the screen opens, answers the question at once, asks
// for the next game as soon as one ends or a notice appears (so that a
// notice of one game may still be up when the next begins).
void TChaosRun::ActAtOnce() {
  for (int side : {kServer, kClient}) {
    if (failure) return;
    if (!two.WindowOpen(side)) continue;
    const THeadlessCopy& copy = two.Copy(side);
    const bool canMove = copy.CanMove();
    const bool colour =
        copy.screen.screenState == ssPlayerSetup && PanelOpen(copy) && ColourOffered(copy);
    const bool question = QuestionLive(copy);
    const bool over =
        copy.match.linkUp && copy.game.gameOver && copy.screen.screenButtons[btnNewGame].enabled;
    const bool notice = copy.BannersRequested().size() > noticesSeen[side];
    noticesSeen[side] = copy.BannersRequested().size();
    if (!pausing) {
      if (notice && Chance(30)) Emit(Chance(50) ? side : 1 - side, ckNewGame);
      if (failure || !two.WindowOpen(side)) continue;
      if (canMove && !couldMove[side]) {
        const int roll = Uniform(0, 99);
        if (roll < 45)
          EmitMove(side);
        else if (roll < 55)
          Emit(side, ckDraw);
        else if (roll < 60)
          EmitPress(side);
      }
      if (colour && !offeredColour[side] && Chance(35)) EmitPick(side);
      if (question && !askedQuestion[side] && Chance(35)) EmitAnswer(side);
      if (over && !sawGameOver[side] && Chance(25)) Emit(side, ckNewGame);
    }
    if (failure || !two.WindowOpen(side)) continue;
    // What the copy shows now, after whatever was done at once.
    const THeadlessCopy& now = two.Copy(side);
    couldMove[side] = now.CanMove();
    offeredColour[side] =
        now.screen.screenState == ssPlayerSetup && PanelOpen(now) && ColourOffered(now);
    askedQuestion[side] = QuestionLive(now);
    sawGameOver[side] =
        now.match.linkUp && now.game.gameOver && now.screen.screenButtons[btnNewGame].enabled;
  }
}

void TChaosRun::EmitPlanned() {
  const int side = Uniform(0, 1);
  if (!two.WindowOpen(side)) return Emit(side, ckStartAgain);
  if (ConnectPossible() && Chance(80)) return Emit(side, ckConnect);
  const THeadlessCopy& copy = two.Copy(side);
  const bool canMove = copy.CanMove();
  const TScreenData& s = copy.screen;
  // Weights of each kind for what the copy shows; every kind keeps a small
  // weight where it does nothing, as a player clicks at the wrong moment.
  std::array<int, ckKindCount> weight{};
  weight[ckMove] = canMove ? 80 : 12;
  weight[ckPress] = canMove && !copy.game.pieceDragging ? 16 : 4;
  weight[ckPick] =
      s.screenState == ssPlayerSetup && PanelOpen(copy) && ColourOffered(copy) ? 80 : 4;
  weight[ckNewGame] = s.screenButtons[btnNewGame].enabled ? (copy.game.gameOver ? 50 : 8) : 2;
  weight[ckAnswer] = QuestionLive(copy) ? 80 : 4;
  weight[ckDraw] = s.screenButtons[btnDraw].enabled ? 12 : 2;
  weight[ckChat] = copy.ChatEntryEnabled() ? 10 : 2;
  weight[ckLeave] = copy.match.linkUp ? 1 : 0;
  weight[ckDropLink] = two.LinkOpen() ? 1 : 0;
  if (resume && two.LinkOpen()) {
    // Mostly in a running game, where the link is waited for; now and then
    // elsewhere, where the match ends as it always did. (Runs without
    // resuming draw exactly as they always did.)
    const bool running = copy.match.linkUp && copy.GamesStarted() > 0 && !copy.game.gameOver;
    weight[ckSeverResume] = running ? 6 : 1;
    if (running) weight[ckDropLink] = 2;
  }
  int total = 0;
  for (int w : weight) total += w;
  int roll = Uniform(0, total - 1);
  int kind = 0;
  while (roll >= weight[static_cast<std::size_t>(kind)])
    roll -= weight[static_cast<std::size_t>(kind++)];
  switch (kind) {
    case ckMove:
      if (EmitMove(side)) return;
      break;
    case ckPress:
      if (EmitPress(side)) return;
      break;
    case ckPick:
      return EmitPick(side);
    case ckAnswer:
      return EmitAnswer(side);
    case ckChat:
      return Emit(side, ckChat,
                  kChatTexts[Uniform(0, static_cast<int>(std::size(kChatTexts)) - 1)]);
    case ckSeverResume: {
      // The network is mostly back at once, sometimes after a while, and
      // now and then not before the wait gives up.
      const int roll = Uniform(0, 99);
      const int outage = roll < 60   ? 0
                         : roll < 90 ? Uniform(1, 20000)
                                     : Uniform(kResumeWaitMs - 5000, kResumeWaitMs + 30000);
      return Emit(side, ckSeverResume, std::to_string(outage));
    }
    default:
      return Emit(side, static_cast<TChaosKind>(kind));
  }
  // No piece to move or press: the player clicks the draw item instead.
  Emit(side, ckDraw);
}

void TChaosRun::Generate(const TChaosOptions& options) {
  // The players make the first link as soon as both first screens are up.
  while (!failure && !ConnectPossible() && two.clock.NextDue() >= 0) RunTo(two.clock.NextDue());
  Emit(kServer, ckConnect);
  PlanNext(true);
  const int target = Uniform(options.minEvents, std::max(options.minEvents, options.maxEvents));
  int planned = 0;
  while (!failure && planned < target) {
    std::int64_t until = plannedAt;
    for (int side : {kServer, kClient})
      if (releaseAt[side] >= 0) until = std::min(until, releaseAt[side]);
    // Look at every moment something happens, for the actions taken at once.
    const std::int64_t next = two.clock.NextDue();
    if (next >= 0 && next < until) until = next;
    RunTo(until);
    if (failure) break;
    ActAtOnce();
    for (int side : {kServer, kClient})
      if (!failure && releaseAt[side] >= 0 && Now() >= releaseAt[side]) {
        releaseAt[side] = -1;
        Emit(side, ckRelease);
      }
    if (!failure && Now() >= plannedAt) {
      EmitPlanned();
      // After the last action only the final settle follows.
      if (!failure && ++planned < target) PlanNext(false);
    }
  }
  if (!failure) LetGo();
  if (!failure) Settle();
}

void TChaosRun::Replay(const std::vector<TChaosEvent>& events) {
  for (std::size_t i = 0; i < events.size() && !failure; ++i) {
    Apply(events[i]);
    // A pause as long as the settle window: the pair must have settled.
    if (!failure && i + 1 < events.size() &&
        events[i + 1].atMs - events[i].atMs >= kSettleWindowMs) {
      LetGo();
      if (!failure) Settle();
    }
  }
  if (!failure) LetGo();
  if (!failure) Settle();
}

}  // namespace

TChaosResult RunChaos(std::uint32_t seed, const TChaosOptions& options) {
  TChaosRun run(seed, options.maxLatencyMs, options.resume);
  run.Generate(options);
  return run.Result();
}

TChaosResult ReplayChaos(std::uint32_t seed, const std::vector<TChaosEvent>& events,
                         int maxLatencyMs, const std::function<void(TTwoCopies&)>& prepare) {
  TChaosOptions options;
  options.maxLatencyMs = maxLatencyMs;
  return ReplayChaos(seed, events, options, prepare);
}

TChaosResult ReplayChaos(std::uint32_t seed, const std::vector<TChaosEvent>& events,
                         const TChaosOptions& options,
                         const std::function<void(TTwoCopies&)>& prepare) {
  TChaosRun run(seed, options.maxLatencyMs, options.resume);
  if (prepare) prepare(run.Pair());
  run.Replay(events);
  return run.Result();
}

TChaosResult TraceChaos(std::uint32_t seed, const std::vector<TChaosEvent>& events,
                        std::ostream& out, const TChaosOptions& options) {
  TChaosRun run(seed, options.maxLatencyMs, options.resume);
  run.TraceTo(&out);
  run.Replay(events);
  return run.Result();
}

// The failure's check and the first two words of what it found ("neither
// copy", "both copies", "the server" ...): shrinking keeps to one fault.
std::string FailureKind(const TChaosFailure& failure) {
  std::size_t end = failure.detail.find(' ');
  if (end != std::string::npos) end = failure.detail.find(' ', end + 1);
  return failure.check + ": " + failure.detail.substr(0, end);
}

TChaosResult ShrinkChaos(const TChaosResult& failing, int maxReplays) {
  if (!failing.failure) return failing;
  TChaosResult best = failing;
  const std::string kind = FailureKind(*failing.failure);
  int replays = 0;
  std::size_t chunk = std::max<std::size_t>(best.events.size() / 2, 1);
  while (replays < maxReplays) {
    bool removed = false;
    for (std::size_t at = 0; at < best.events.size() && replays < maxReplays;) {
      std::vector<TChaosEvent> fewer;
      for (std::size_t i = 0; i < best.events.size(); ++i)
        if (i < at || i >= at + chunk) fewer.push_back(best.events[i]);
      ++replays;
      TChaosOptions options;
      options.maxLatencyMs = failing.maxLatencyMs;
      options.resume = failing.resume;
      TChaosResult attempt = ReplayChaos(failing.seed, fewer, options);
      if (attempt.failure && FailureKind(*attempt.failure) == kind) {
        best = attempt;
        removed = true;
      } else {
        at += chunk;
      }
    }
    if (chunk == 1 && !removed) break;
    if (!removed) chunk = std::max<std::size_t>(chunk / 2, 1);
  }
  return best;
}

}  // namespace zervik::testing

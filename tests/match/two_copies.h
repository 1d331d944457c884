// Two whole copies of Zervik in one process on one virtual clock, joined by
// an in-memory connection that behaves like the TCP link: every message is
// framed with FrameForTcp, travels as Windows-1251 bytes, arrives after a
// short delay, possibly cut into several reads, and is cut back into
// messages by a TTcpReader. Delivery runs from a timer, never from inside
// the sender.
//
// By default every message arrives 1 ms after it was sent. With
// SetRandomLatency each message takes its own random time, and still never
// overtakes the one sent before it, as on a TCP connection.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/base/virtual_timers.h"
#include "flow/headless_copy.h"
#include "protocol/wire.h"

namespace zervik::testing {

inline constexpr int kServer = 0;
inline constexpr int kClient = 1;
inline constexpr int kPipeLatencyMs = 1;
// Tags of the pipe's delivery timers and the copies' tag offsets: far from
// each other and from the program's own tags.
inline constexpr int kPipeTagBase = 5000;
inline constexpr int kCopyTagOffset[2] = {10000, 20000};
// A change of screen from a shown panel takes 21 ticks of the panel timer
// (10 shrinking, 1 lay-out, 9 growing, 1 opening); from no panel, 11.
inline constexpr int kPanelCourseTicks = 21;
inline constexpr int kPanelCourseMs = kPanelCourseTicks * kPanelTickMs;
// SettleScreens gives up after this long: ten changes of screen one after
// another, with their messages.
inline constexpr std::int64_t kSettleLimitMs = 10 * (kPanelCourseMs + 10 * kPipeLatencyMs);
// SettleBanners gives up after this long by default: longer than any
// banner's hold time and course.
inline constexpr std::int64_t kBannerLimitMs = 60000;
// The slowest message of a link with random latency.
inline constexpr int kMaxRandomLatencyMs = 300;

class TTwoCopies;

// One side of the connection: the copy's sender and link control.
class TPipeEnd final : public ISender, public ILinkControl {
 public:
  TPipeEnd(TTwoCopies& pipe, int side) : pipe(pipe), side(side) {}
  void SendToOpponent(const std::string& text) override;
  bool IsServerCopy() const override;
  void CloseLinks() override;
  bool CarrierDetect() const override { return true; }
  void AwaitReconnection() override;
  void Reconnect() override;
  void RefuseConnection() override;

  int closeCalls = 0;

 private:
  TTwoCopies& pipe;
  int side;
};

class TTwoCopies {
 public:
  explicit TTwoCopies(std::uint32_t seed = 1, THeadlessCopy::TOptions options = {})
      : chunking(seed),
        // Its own generator, so that the reads of the default pipe are cut
        // as they always were.
        latency(seed ^ 0x9E3779B9u),
        seed(seed),
        options(options),
        ends{TPipeEnd(*this, kServer), TPipeEnd(*this, kClient)},
        copies{MakeCopy(kServer), MakeCopy(kClient)},
        readers{TTcpReader([this](const std::string& m) { Deliver(kServer, m); }),
                TTcpReader([this](const std::string& m) { Deliver(kClient, m); })} {}

  THeadlessCopy& Server() { return *copies[kServer]; }
  THeadlessCopy& Client() { return *copies[kClient]; }
  const THeadlessCopy& Server() const { return *copies[kServer]; }
  const THeadlessCopy& Client() const { return *copies[kClient]; }
  THeadlessCopy& Copy(int side) { return *copies[side]; }
  const THeadlessCopy& Copy(int side) const { return *copies[side]; }
  THeadlessCopy& Other(const THeadlessCopy& copy) {
    return &copy == copies[kServer].get() ? *copies[kClient] : *copies[kServer];
  }
  int SideOf(const THeadlessCopy& copy) const { return &copy == copies[kServer].get() ? kServer : kClient; }

  // Both copies see their link come up, as cs1Connect and ss1ClientConnect
  // do on a real connection. A connection made after an earlier one has
  // ended starts afresh: nothing of the old one is still on its way.
  void Connect() {
    ResetConnection();
    serverListening = true;
    accepting = false;
    stranger = false;
    for (int side : {kServer, kClient})
      if (copies[side]) copies[side]->LinkEstablished();
  }

  // ---- Resuming ----
  // The connection is cut as a proxy in the middle cuts it: what is on its
  // way is lost, and both copies hear their socket close.
  void Sever() {
    DropLink();
    for (int side : {kServer, kClient})
      if (copies[side]) copies[side]->LinkLost();
  }
  // Whether the client's attempts reach the server (false: the network is
  // still down).
  bool reachable = true;
  // The server copy waits for a connection to come back.
  bool Accepting() const { return accepting; }
  // Connections the server copy closed unanswered.
  int refusals = 0;
  // Connections made again by the client copy.
  int reconnections = 0;
  // A third program connects to the waiting server instead of the client:
  // what the server sends reaches `strangerReceived`, and what the
  // stranger writes is StrangerWrites'.
  bool ConnectStranger() {
    if (!accepting || !copies[kServer]) return false;
    ResetConnection();
    stranger = true;
    accepting = false;
    strangerReceived.clear();
    copies[kServer]->LinkEstablished();
    return true;
  }
  void StrangerWrites(std::string_view bytes) {
    if (stranger) readers[kServer].Feed(bytes);
  }
  bool StrangerConnected() const { return stranger; }
  std::vector<std::string> strangerReceived;

  // From now on each message is delayed by a random time from 0 to `maxMs`
  // (drawn from a generator seeded with the pipe's seed), but never
  // overtakes the message sent before it. Delivery still runs from a timer,
  // so a message of delay 0 arrives a millisecond later.
  void SetRandomLatency(int maxMs) { maxLatencyMs = std::max(maxMs, 0); }

  // Bytes arriving at `to` as one read, as if the other side had written
  // them (the fuzz target's way in).
  void InjectRead(int to, std::string_view bytes) {
    if (!readClosed[to]) readers[to].Feed(bytes);
  }

  // The cable is pulled: nothing more arrives either way, and neither copy
  // is told.
  void Cut() { cut = true; }

  // The connection is gone, as a real one goes when the network fails:
  // what is on its way is lost, nothing more arrives either way, and
  // neither copy is told (a socket closing without "ext" reports nothing;
  // each copy's link watch notices the silence).
  void DropLink() {
    cut = true;
    for (int side : {kServer, kClient}) {
      clock.FreeTimers(kPipeTagBase + side);
      inFlight[side].clear();
      queued[side].clear();
    }
  }

  // The connection is up and neither side has closed it.
  bool LinkOpen() const { return open && !cut; }

  // The player closes the window of `side`: the copy is gone with all its
  // timers. (After "Выход" the program ends.)
  void CloseWindow(int side) { copies[side].reset(); }
  bool WindowOpen(int side) const { return copies[side] != nullptr; }

  // The window of `side` is shown for the first time: the first screen
  // (the choice of link) opens, as at the program's start.
  void ShowFirstScreen(int side) {
    copies[side]->screen.screenState = ssMainMenu;
    copies[side]->flow.OpenDialogPanel();
  }

  // The program of `side` is started again: a new copy, whose first screen
  // opens.
  void StartAgain(int side) {
    // A new program has no connection: nothing of the old one reaches it.
    readClosed[side] = true;
    copies[side] = MakeCopy(side);
    ShowFirstScreen(side);
  }

  void Advance(std::int64_t ms) { clock.Advance(ms); }

  // Advances the clock until `done` holds, checked whenever time has moved
  // (nothing changes between two timers, so the clock jumps from one due
  // timer to the next). Returns false if it still does not after `limitMs`.
  template <typename TDone>
  bool AdvanceUntil(TDone done, std::int64_t limitMs) {
    const std::int64_t end = clock.Now() + limitMs;
    while (!done()) {
      const std::int64_t next = clock.NextDue();
      if (next < 0 || next > end) {
        clock.Advance(end - clock.Now());
        return done();
      }
      clock.Advance(std::max<std::int64_t>(next - clock.Now(), 0));
    }
    return true;
  }

  // A message is on its way, or a copy's panel is changing screens.
  bool ScreensMoving() const {
    for (int side : {kServer, kClient})
      if (clock.HasTimer(kPipeTagBase + side) ||
          (copies[side] && copies[side]->screen.panelInTransition))
        return true;
    return false;
  }

  // A message is on its way to `side`.
  bool MessageOnItsWay(int side) const { return clock.HasTimer(kPipeTagBase + side); }

  // Advances until every message in flight has arrived and neither copy's
  // panel is changing screens; what an arrival or an opened screen sends,
  // and the screens that starts, are waited for too. Returns false if the
  // two copies are still moving after kSettleLimitMs.
  bool SettleScreens() {
    return AdvanceUntil([this] { return !ScreensMoving(); }, kSettleLimitMs);
  }

  // Advances until neither copy shows a banner or holds one in its queue,
  // then settles the screens (a banner's end may open the main menu).
  // Returns false if a banner is still up after `limitMs`.
  bool SettleBanners(std::int64_t limitMs = kBannerLimitMs) {
    const auto gone = [this] {
      for (int side : {kServer, kClient})
        if (copies[side] && (copies[side]->BannerActive() || copies[side]->BannersQueued() > 0))
          return false;
      return true;
    };
    return AdvanceUntil(gone, limitMs) && SettleScreens();
  }
  // How often `side` has closed its links (CloseLinks).
  int CloseCalls(int side) const { return ends[side].closeCalls; }
  // `side` has closed its end of the current connection (or of the last
  // one); a new Connect opens it again.
  bool EndClosed(int side) const { return endClosed[side]; }

  TVirtualTimers clock;
  // Every message each side sent while the connection was open, in order.
  std::vector<std::string> sent[2];
  // Every message each side received.
  std::vector<std::string> received[2];
  // Every message each side sent after it had closed its own end: a copy
  // writing to a link it has itself given up.
  std::vector<std::string> sentAfterClose[2];
  // Rewrites a message on its way from `side`; returns the text to send.
  std::function<std::string(int side, const std::string& text)> rewrite;
  // Cuts each delivery into several reads at random points.
  bool splitReads = true;

 private:
  friend class TPipeEnd;

  std::unique_ptr<THeadlessCopy> MakeCopy(int side) {
    THeadlessCopy::TOptions own = options;
    own.timerTagOffset = kCopyTagOffset[side];
    auto copy = std::make_unique<THeadlessCopy>(ends[side], ends[side], clock, own);
    copy->match.SeedCoinToss(side == kServer ? seed : seed + 1);
    // The halves of the match secret too, so a run repeats byte for byte.
    copy->match.SeedKeys((static_cast<std::uint64_t>(seed) << 1) | static_cast<unsigned>(side));
    copy->match.playerName = copy->nameField = side == kServer ? "Сервер" : "Клиент";
    return copy;
  }

  void Send(int from, const std::string& text) {
    if (endClosed[from]) sentAfterClose[from].push_back(text);
    if (!open) return;
    const std::string message = rewrite ? rewrite(from, text) : text;
    sent[from].push_back(message);
    if (cut) return;
    const int to = 1 - from;
    if (maxLatencyMs > 0) return Queue(to, FrameForTcp(message));
    inFlight[to] += FrameForTcp(message);
    const int tag = kPipeTagBase + to;
    if (clock.HasTimer(tag)) return;
    clock.CreateTimer(tag, kPipeLatencyMs, [this, to, tag] {
      clock.FreeTimers(tag);
      std::string bytes;
      bytes.swap(inFlight[to]);
      if (readClosed[to]) return;
      std::size_t at = 0;
      while (at < bytes.size()) {
        std::size_t length = bytes.size() - at;
        if (splitReads && length > 1) length = 1 + chunking() % length;
        readers[to].Feed(std::string_view(bytes).substr(at, length));
        at += length;
      }
    });
  }

  // The pipe with random latency: each message waits for its own time,
  // which is never before the time of the message queued ahead of it.
  void Queue(int to, std::string bytes) {
    const std::int64_t delay =
        static_cast<std::int64_t>(latency() % (static_cast<unsigned>(maxLatencyMs) + 1));
    const std::int64_t due = std::max(clock.Now() + delay, lastDueMs[to]);
    lastDueMs[to] = due;
    queued[to].push_back({due, std::move(bytes)});
    if (!clock.HasTimer(kPipeTagBase + to)) ScheduleQueued(to);
  }

  void ScheduleQueued(int to) {
    const int tag = kPipeTagBase + to;
    const std::int64_t wait = std::max<std::int64_t>(queued[to].front().due - clock.Now(), 1);
    clock.CreateTimer(tag, static_cast<int>(wait), [this, to, tag] {
      clock.FreeTimers(tag);
      // Everything due by now arrives as one stream, cut into reads at
      // random points as a socket would deliver it.
      std::string bytes;
      while (!queued[to].empty() && queued[to].front().due <= clock.Now()) {
        bytes += queued[to].front().bytes;
        queued[to].pop_front();
      }
      if (!queued[to].empty()) ScheduleQueued(to);
      if (readClosed[to]) return;
      std::size_t at = 0;
      while (at < bytes.size()) {
        std::size_t length = bytes.size() - at;
        if (splitReads && length > 1) length = 1 + latency() % length;
        readers[to].Feed(std::string_view(bytes).substr(at, length));
        at += length;
      }
    });
  }

  // A fresh pipe: nothing of an earlier connection is still on its way,
  // and both ends are open.
  void ResetConnection() {
    for (int side : {kServer, kClient}) {
      clock.FreeTimers(kPipeTagBase + side);
      inFlight[side].clear();
      queued[side].clear();
      lastDueMs[side] = 0;
      readers[side].Reset();
      readClosed[side] = false;
      endClosed[side] = false;
    }
    cut = false;
    open = true;
  }

  void Deliver(int to, const std::string& message) {
    if (stranger && to == kClient) {
      strangerReceived.push_back(message);
      return;
    }
    received[to].push_back(message);
    if (copies[to]) copies[to]->Receive(message);
  }

  void Close(int side) {
    ++ends[side].closeCalls;
    endClosed[side] = true;
    // What the closing side has written still arrives; it reads nothing
    // more (also when the other side closed first), and nothing more can
    // be written either way.
    readClosed[side] = true;
    open = false;
    if (side == kServer) serverListening = false;
  }

  struct TQueued {
    std::int64_t due;
    std::string bytes;
  };

  std::mt19937 chunking;
  std::mt19937 latency;
  std::uint32_t seed;
  THeadlessCopy::TOptions options;
  int maxLatencyMs = 0;
  std::deque<TQueued> queued[2];
  std::int64_t lastDueMs[2] = {0, 0};
  bool endClosed[2] = {false, false};
  bool open = false;
  bool cut = false;
  bool serverListening = false;
  bool accepting = false;
  bool stranger = false;
  bool readClosed[2] = {false, false};
  std::string inFlight[2];
  TPipeEnd ends[2];
  std::unique_ptr<THeadlessCopy> copies[2];
  TTcpReader readers[2];
};

inline void TPipeEnd::SendToOpponent(const std::string& text) { pipe.Send(side, text); }
inline bool TPipeEnd::IsServerCopy() const { return side == kServer && pipe.serverListening; }
inline void TPipeEnd::CloseLinks() { pipe.Close(side); }
// The server keeps listening and takes the next connection; the client's
// dead connection is simply gone.
inline void TPipeEnd::AwaitReconnection() {
  if (side != kServer) return;
  pipe.open = false;
  pipe.stranger = false;
  pipe.accepting = pipe.serverListening;
}
// The attempt connects a moment later, if the server takes connections;
// else it fails, as a refused one does, and reports nothing to the match.
inline void TPipeEnd::Reconnect() {
  if (side != kClient) return;
  const int tag = kPipeTagBase + 2;
  pipe.clock.FreeTimers(tag);
  pipe.clock.CreateTimer(tag, kPipeLatencyMs, [p = &pipe, tag] {
    p->clock.FreeTimers(tag);
    if (!p->reachable || !p->accepting || !p->copies[kServer] || !p->copies[kClient]) return;
    ++p->reconnections;
    p->Connect();
  });
}
inline void TPipeEnd::RefuseConnection() {
  if (side != kServer) return;
  ++pipe.refusals;
  pipe.DropLink();
  pipe.open = false;
  pipe.stranger = false;
  pipe.accepting = pipe.serverListening;
}

// The copy that holds colour priority 1 once the toss has been delivered.
inline THeadlessCopy& PriorityCopy(TTwoCopies& two) {
  return two.Server().match.colourPriority == 1 ? two.Server() : two.Client();
}

}  // namespace zervik::testing

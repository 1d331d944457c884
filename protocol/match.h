// The match between two copies once their link is up: the link-up steps,
// the coin toss for colour priority, the name and colour choice, the
// version check, the link watch, new games, the draw agreement and
// leaving. Every received message reaches HandleOpponentMessage.
//
// The local player's side of the protocol is carried out by the screens
// and the menu bar; the operations under "Local side" are what they call.
// Everything the match does to the outside goes through TMatchServices.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/services.h"
#include "protocol/extensions.h"
#include "protocol/link_control.h"
#include "protocol/screen_state.h"
#include "protocol/wire.h"

namespace zervik {

class TGame;
class TChat;
class TTimers;

struct TMatchServices {
  ISender* sender = nullptr;
  ILinkControl* links = nullptr;
  IDialogPanel* panel = nullptr;
  IBanners* banners = nullptr;
  IGameView* view = nullptr;  // DrawWindowFrame
  TTimers* timers = nullptr;
  TChat* chat = nullptr;  // may be set after construction
};

// Why the last match ended.
enum TMatchEnd {
  meNone,             // no match has ended yet (or one is running)
  meOpponentLeft,     // "ext" received
  meNoAnswer,         // no "_ok" within kKeepAliveMs of an "oks"
  meCarrierLost,      // the modem's carrier dropped
  meLinkLost,         // the connection closed or failed under the match
  meVersionMismatch,  // the opponent speaks another protocol version
  meNotZervik,        // no version within kVersionWatchMs of link-up
  meGamesDiffer,      // a resumed link brought back a different game
};

// What a local colour pick led to.
enum TPickResult {
  prRefused,             // that colour is taken or the screen shows no pick
  prGameStarts,          // the opponent had picked: ssStartGame is opening
  prWaitingForOpponent,  // "Ожидание другого игрока"; the screen hides the
                         // name field and centres the prompt both ways
};

// The match's own notices; the game's (the draw among them) are in
// core/game_constants.h.
inline constexpr int kVersionBannerMs = 6000;
inline constexpr int kLeftBannerMs = 5000;

class TMatch {
 public:
  TMatch(TGame& game, TScreenData& screen, const TMatchServices& services);
  TMatch(const TMatch&) = delete;  // the timers' handlers point at this object
  TMatch& operator=(const TMatch&) = delete;

  TMatchServices services;

  // ---- Match values ----
  std::uint8_t colourPriority = 0;
  bool coloursChosen = false;
  bool startWhenAnswered = false;
  std::string opponentName;  // also copied into game.opponentName
  bool modemLinkUp = false;  // set by the modem link before LinkEstablished
  static constexpr int protocolVersion = kProtocolVersion;
  // The local player's name (a setting: read at start-up, written at exit,
  // replaced by the name typed with each colour pick).
  std::string playerName;
  // Between LinkEstablished and the end of that match.
  bool linkUp = false;
  // A match has ended (or been left) and no link has come up since: nothing
  // is sent or taken any more.
  bool matchEnded = false;
  TMatchEnd endReason = meNone;

  // The coin of BeginColourToss is seeded from the clock; tests fix it.
  void SeedCoinToss(std::uint32_t seed);

  // ---- Extensions (protocol/extensions.h) ----
  // Off: this copy speaks version 100 exactly, announces nothing and uses
  // no extension.
  bool extensions = true;
  // What the opponent announced in its "cap" on this link; nothing from a
  // copy of version 100.
  std::optional<TCapabilities> peerCapabilities;
  // Both copies announced resuming, and the link is a LAN link.
  bool ResumeActive() const;
  // The halves of the match secret come from /dev/urandom; tests fix them.
  void SeedKeys(std::uint64_t seed);
  // The link dropped during a game and the match waits for it to come back
  // (ssResumeWait): input is frozen, the client reconnects every
  // kReconnectMs, the server listens, for kResumeWaitMs at most.
  bool resumeWaiting = false;
  // Links resumed in this match.
  int resumes = 0;
  // "Назад" on ssResumeWait: the wait ends, and the match with it.
  void StopResumeWait();
  // Handlers of the resume timers.
  void ResumeWaitExpired();
  void ReconnectTick();
  void ResumeAnswerMissing();

  // ---- Received messages ----
  void HandleOpponentMessage(const std::string& utf8Message);

  // ---- Link ----
  void LinkEstablished();
  // `toss` false keeps the priority of the last toss (see the "acc" handler).
  void BeginColourToss(bool toss = true);
  void StartLinkWatchTimer();
  // Handler of the version watch (tagVersionWatch), started at link-up and
  // freed by the first "ver": the program at the other end is no Zervik.
  // The match ends without a banner, the link is closed, and the screens
  // go back to where the link was made (leNotZervik).
  void VersionWatchExpired();
  void LinkWatchTick();
  void KeepAliveTimeout();
  void StopLinkTimers();
  void OpponentLeft();
  // The connection closed or failed during the match (a peer whose
  // process died closes its socket): the match ends at once, as when the
  // opponent vanishes.
  void LinkLost();

  // ---- Local side ----
  // Whether the colour button (0 white "Белые", 1 black "Черные") of
  // ssPlayerSetup can be picked now.
  bool ColourAvailable(int colour) const;
  // "Белые" / "Черные" on ssPlayerSetup; `typedName` is the name field.
  TPickResult PickColour(int colour, const std::string& typedName);
  // "Да" (true) / "Нет" (false) on ssNewGameQuery (ignored on any other
  // screen).
  void AnswerNewGameQuery(bool yes);
  // The menu item "Новая игра". Does nothing and returns false while the
  // item is disabled.
  bool RequestNewGame();
  // The menu item btnDraw: offers a draw, or accepts the opponent's offer
  // (sends "dra"). Does nothing and returns false while the item is
  // disabled, so an acceptance is sent once.
  bool DrawItemClicked();
  // "Выход" confirmed while a link is up: "ext", the links closed. The
  // window closes afterwards (the shell's part).
  void LeaveMatch();
  // The opening action of ssPlayerSetup. In the waiting form (a new game
  // asked for) it sends "new" and returns false; otherwise it returns true:
  // the name field is shown.
  bool PlayerSetupOpened();
  // End of the panel's opening: an opponent's pick that arrived during the
  // animation is applied now.
  void ApplyDeferredClaim();
  // Handler of the Tag 55 timer: the refusal notice ends.
  void EndRefusalNotice();
  // The panel has closed to ssStartGame: the game starts, "Новая игра" is
  // enabled again.
  void StartGamePanelClosed();
  // The panel has closed to ssBoardOnly.
  void BoardOnlyPanelClosed();
  // Mouse-up after a piece drag: opens the new-game question held back
  // while the piece was dragged.
  void OpenPendingNewGameQuery();

 private:
  // The server copy's coin: its own priority, and "rbw" with the other's.
  void TossForPriority();
  void CheckVersion(const std::string& payload);
  void LeftFor(TMatchEnd reason);
  void EndMatch(TMatchEnd reason, const std::string& bannerText, int holdMs);
  // What every end of a match does to the match, the links, the chat and
  // the menu.
  void CloseMatch(TMatchEnd reason);
  void ReceivedColourPick(TMessageTag tag, const std::string& name);
  void ApplyColourClaim(bool opponentIsBlack);
  void ReceivedConfirmation(const std::string& payload);
  void ReceivedNewGameRequest();
  // Consents to the opponent's request: the server copy tosses first
  // unless it did so for its own request, then "acc" and the colour choice.
  void Consent();
  void ReceivedRefusal();
  void ReceivedDraw();
  void StartGame();
  // Requests and claims of a match are its own: none survives its end or
  // reaches the next link.
  void ForgetRequests();
  // Game messages of the opponent ("hod", "log", "dra", "new") that arrive
  // after its colour pick, before this copy's game has started, belong to
  // that game: they wait for it and are handled in order once it has.
  bool HoldsGameMessage(TMessageTag tag, const std::string& utf8Message);
  void Send(const std::string& text);
  // Resuming: begins the wait if it may (returns false: the match ends as
  // without the extension), what a connection during the wait brings, the
  // way back to the game, and forgetting it all.
  bool BeginResumeWait();
  void ResumedConnection();
  void ReceivedDuringWait(const TReceived& received);
  void RefuseCandidate();
  void RetryReconnection();
  void FinishResume();
  void ClearResume();
  std::string MatchSecret() const;
  void SetMenuItem(int index, bool enabled);
  // The draw item greyed with its first caption: no game runs.
  void ResetDrawItem();
  void DrawWindowFrame(int mode);

  TGame& game;
  TScreenData& screen;
  std::mt19937 coin;
  // A "vrzb"/"vrzw" that arrived behind a deferred pick.
  std::string deferredConfirmation;
  // The opponent has picked its colour in this choice, and this copy's game
  // has not started yet: what the opponent sends for the game now belongs
  // to the game that is about to start.
  bool opponentPicked = false;
  std::vector<std::string> heldGameMessages;
  // This copy sent "vrzb"/"vrzw" in this colour choice and waits for the
  // answer; a toss for the next round that arrives meanwhile is kept.
  bool awaitingConfirmation = false;
  std::optional<std::uint8_t> nextRoundPriority;
  void ApplyNextRoundPriority();
  // This copy's "new" has gone out (the waiting screen has opened).
  bool newGameSent = false;
  // Both copies asked at once and took each other's request as consent;
  // a peer that showed its question instead may still refuse.
  bool crossedRequests = false;
  // This copy's half of the secret of the match on this link, and whether
  // it was the server copy when the link came up.
  std::mt19937_64 keySource;
  std::string ownKey;
  bool serverRole = false;
  // During the wait: the server holds a connection that has not proved
  // itself yet; the client has sent "rsm" and waits for "rsa".
  bool candidateConnected = false;
  bool awaitingResumeAnswer = false;
};

}  // namespace zervik

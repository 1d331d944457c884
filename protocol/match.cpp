#include "protocol/match.h"

#include <chrono>

#include "core/game.h"
#include "core/game_constants.h"
#include "platform/base/timers.h"
#include "protocol/chat.h"
#include "protocol/screen_texts.h"

namespace zervik {

namespace {

constexpr int kWhite = 0;
constexpr int kBlack = 1;

std::uint32_t ClockSeed() {
  return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The secret proves the opponent on a resumed link: it is not guessed
// from the clock.
std::uint64_t RandomSeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace

TMatch::TMatch(TGame& game, TScreenData& screen, const TMatchServices& services)
    : services(services), game(game), screen(screen), coin(ClockSeed()), keySource(RandomSeed()) {}

void TMatch::SeedCoinToss(std::uint32_t seed) { coin.seed(seed); }

void TMatch::SeedKeys(std::uint64_t seed) { keySource.seed(seed); }

void TMatch::Send(const std::string& text) {
  // Nothing goes to a link that is gone (a screen that opens after leaving
  // would otherwise still send its "new").
  if (matchEnded) return;
  if (services.sender) services.sender->SendToOpponent(text);
}

void TMatch::DrawWindowFrame(int mode) {
  if (services.view) services.view->DrawWindowFrame(mode);
}

void TMatch::SetMenuItem(int index, bool enabled) {
  screen.screenButtons[index].enabled = enabled;
  screen.screenButtons[index].textColour = enabled ? clBlack : clSilver;
}

void TMatch::ResetDrawItem() {
  screen.screenButtons[btnDraw].caption = kOfferDrawCaption;
  SetMenuItem(btnDraw, false);
}

// ---------------------------------------------------------------------------
// Received messages

void TMatch::HandleOpponentMessage(const std::string& utf8Message) {
  // What a link still delivers after its match has ended belongs to no
  // match.
  if (matchEnded) return;
  const std::optional<TReceived> received = ClassifyMessage(utf8Message);
  if (!received) return;  // shorter than a tag: no peer sends that
  if (resumeWaiting) {
    ReceivedDuringWait(*received);
    return;
  }
  if (HoldsGameMessage(received->tag, utf8Message)) return;
  const std::string& payload = received->payload;
  switch (received->tag) {
    case mtVer:
      // Whatever its number, the peer is a Zervik.
      if (services.timers) services.timers->FreeTimers(tagVersionWatch);
      CheckVersion(payload);
      break;
    case mtOks:
      Send("_ok");
      break;
    case mtOk:
      if (services.timers) services.timers->FreeTimers(tagKeepAlive);
      break;
    case mtRbw: {
      // Only a bit makes sense here; any other number would leave neither
      // copy (or both) with priority, so it is ignored.
      const std::optional<int> bit = ParseWireNumber(payload);
      if (!bit || (*bit != 0 && *bit != 1)) break;
      // A toss for the next round can overtake the answer to this round's
      // "vrz" request (the other copy started its game and at once asked
      // for a new one): it waits for that answer, which would overwrite it.
      if (awaitingConfirmation)
        nextRoundPriority = static_cast<std::uint8_t>(*bit);
      else
        colourPriority = static_cast<std::uint8_t>(*bit);
      break;
    }
    case mtVrz:
      ReceivedConfirmation(payload);
      break;
    case mtCht:
      if (services.chat) services.chat->ShowOpponentChat(payload);
      break;
    case mtLog:
      game.ApplyReceivedRecordText(payload);
      break;
    case mtDra:
      ReceivedDraw();
      break;
    case mtExt:
      OpponentLeft();
      break;
    case mtNew:
      ReceivedNewGameRequest();
      break;
    case mtAcc:
      // Consent matters only while this copy waits for it. When both asked
      // at once and this copy has consented to the other's request, both
      // are in the colour choice already: a second one would throw away a
      // colour picked meanwhile.
      if (!screen.newGameRequested) break;
      // No second toss: a server copy that asked tossed before its "new", so
      // the opponent already holds this round's priority. A fresh "rbw" now
      // could arrive after the opponent had picked with the old one, leaving
      // both copies with priority or both waiting for each other.
      screen.newGameRequested = false;
      BeginColourToss(false);
      break;
    case mtReg:
      ReceivedRefusal();
      break;
    case mtBla:
    case mtWhi:
      ReceivedColourPick(received->tag, payload);
      break;
    case mtHod:
      game.ApplyOpponentMove(payload);
      break;
    case mtUnknown:
      // The extensions' tags are unknown to version 100; only "cap" is
      // taken outside a wait for a dropped link.
      if (extensions && received->messageTag == kCapabilityTag && linkUp)
        peerCapabilities = ParseCapabilities(payload.substr(kCapabilityTag.size()));
      break;
  }
}

void TMatch::CheckVersion(const std::string& payload) {
  // A text that is no number is no version of ours either.
  const std::optional<int> version = ParseWireNumber(payload);
  if (version && *version == protocolVersion) return;
  if (!linkUp) return;  // the match has already ended
  EndMatch(meVersionMismatch, kVersionMismatchText, kVersionBannerMs);
}

void TMatch::OpponentLeft() { LeftFor(meOpponentLeft); }

void TMatch::LinkLost() {
  if (resumeWaiting) {
    // A connection of the wait has gone: the server waits for the next
    // one, the client tries again.
    if (candidateConnected) RefuseCandidate();
    if (awaitingResumeAnswer) RetryReconnection();
    return;
  }
  if (BeginResumeWait()) return;
  LeftFor(meLinkLost);
}

bool TMatch::HoldsGameMessage(TMessageTag tag, const std::string& utf8Message) {
  // A "new" too: the opponent asks for a game after the one that is
  // starting here, whose start it must not overtake.
  if (!opponentPicked || (tag != mtHod && tag != mtLog && tag != mtDra && tag != mtNew))
    return false;
  heldGameMessages.push_back(utf8Message);
  return true;
}

void TMatch::ForgetRequests() {
  screen.newGameRequested = false;
  screen.newGameQueryPending = false;
  screen.deferredClaim = false;
  screen.deferredClaimTag.clear();
  deferredConfirmation.clear();
  opponentPicked = false;
  heldGameMessages.clear();
  newGameSent = false;
  crossedRequests = false;
  awaitingConfirmation = false;
  nextRoundPriority.reset();
}

void TMatch::ApplyNextRoundPriority() {
  if (!nextRoundPriority) return;
  colourPriority = *nextRoundPriority;
  nextRoundPriority.reset();
}

// Only a running match can end: a second "ext", or a probe that times out
// after the end, changes nothing.
void TMatch::LeftFor(TMatchEnd reason) {
  if (!linkUp) return;
  EndMatch(reason, OpponentLeftText(opponentName), kLeftBannerMs);
}

// The common end of a match: the panel vanishes at once, the banner leads
// back to the main menu, the links are closed.
void TMatch::EndMatch(TMatchEnd reason, const std::string& bannerText, int holdMs) {
  CloseMatch(reason);
  if (services.timers) services.timers->FreeTimers(tagDialogPanel);
  screen.screenState = ssBoardOnly;
  if (services.panel) services.panel->HideDialogFields();
  screen.panelShown = false;
  // The panel's animation timer is gone, so no transition is running any
  // more; a claim arriving later must not wait for one.
  screen.panelInTransition = false;
  if (services.panel) services.panel->VanishPanel();
  if (services.banners)
    services.banners->ShowBanner(bannerText, holdMs, clBlack, false, false, true);
  DrawWindowFrame(0);
}

// The match, the links, the chat and the menu as every end of a match
// leaves them.
void TMatch::CloseMatch(TMatchEnd reason) {
  game.DropWaitingMove();
  ClearResume();
  endReason = reason;
  linkUp = false;
  matchEnded = true;
  ForgetRequests();
  StopLinkTimers();
  if (services.timers) services.timers->FreeTimers(tagRefusalNotice);
  // A game still running is kept as cut short.
  game.AbandonGame();
  game.gameOver = true;
  // Nobody plays any more; the window stops showing the two names.
  game.playersShown = false;
  if (services.links) services.links->CloseLinks();
  modemLinkUp = false;
  if (services.chat) services.chat->DisableChatEntry();
  SetMenuItem(btnNewGame, false);
  ResetDrawItem();
}

void TMatch::VersionWatchExpired() {
  if (services.timers) services.timers->FreeTimers(tagVersionWatch);
  if (!linkUp) return;
  CloseMatch(meNotZervik);
  DrawWindowFrame(0);
  // The screens choose where to go back to and what to say there; the
  // panel goes through its usual course.
  if (services.panel) services.panel->LinkEvent(TLinkEvent{leNotZervik, 0, {}});
}

// ---------------------------------------------------------------------------
// Link

void TMatch::LinkEstablished() {
  if (resumeWaiting) {
    ResumedConnection();
    return;
  }
  linkUp = true;
  matchEnded = false;
  // Each link-up brings a new secret; what the last opponent announced is
  // gone.
  peerCapabilities.reset();
  ownKey.clear();
  serverRole = services.links && services.links->IsServerCopy();
  game.round = 0;
  endReason = meNone;
  ForgetRequests();
  StartLinkWatchTimer();
  if (services.timers) {
    services.timers->FreeTimers(tagVersionWatch);
    services.timers->CreateTimer(tagVersionWatch, kVersionWatchMs,
                                 [this] { VersionWatchExpired(); });
  }
  if (services.chat) services.chat->EnableChat();
  BeginColourToss();
  Send("ver" + std::to_string(protocolVersion));
  // A copy of version 100 ignores the announcement.
  if (extensions) {
    ownKey = NewKeyHalf(keySource);
    Send(FormatCapabilities(TCapabilities{true, ownKey}));
  }
}

void TMatch::TossForPriority() {
  if (!services.links || !services.links->IsServerCopy()) return;
  const int bit = static_cast<int>(coin() & 1u);
  colourPriority = static_cast<std::uint8_t>(bit);
  Send("rbw" + std::to_string(1 - bit));
}

void TMatch::BeginColourToss(bool toss) {
  // The next game is being agreed: no move of this one goes out any more.
  game.DropWaitingMove();
  if (toss) TossForPriority();
  startWhenAnswered = false;
  coloursChosen = false;
  // A claim still waiting from an earlier choice does not belong to this one.
  screen.deferredClaim = false;
  deferredConfirmation.clear();
  awaitingConfirmation = false;
  ApplyNextRoundPriority();
  // Neither do a game that was about to start, nor a refusal notice.
  opponentPicked = false;
  heldGameMessages.clear();
  if (toss) crossedRequests = false;
  if (services.timers) services.timers->FreeTimers(tagRefusalNotice);
  SetMenuItem(btnNewGame, false);
  // No game runs during the choice: the draw item rests, also when a move
  // of the old game still arrives.
  game.drawItemResting = true;
  ResetDrawItem();
  DrawWindowFrame(1);
  screen.screenState = ssPlayerSetup;
  if (services.panel) services.panel->OpenDialogPanel();
}

void TMatch::StartLinkWatchTimer() {
  if (!services.timers) return;
  services.timers->FreeTimers(tagLinkWatch);  // one watch per link
  services.timers->CreateTimer(tagLinkWatch, kLinkWatchMs, [this] { LinkWatchTick(); });
}

void TMatch::LinkWatchTick() {
  if (!modemLinkUp) {
    if (services.timers) {
      // A probe still waiting is replaced, never doubled.
      services.timers->FreeTimers(tagKeepAlive);
      services.timers->CreateTimer(tagKeepAlive, kKeepAliveMs, [this] { KeepAliveTimeout(); });
    }
    Send("oks");
  } else if (services.links && !services.links->CarrierDetect()) {
    LeftFor(meCarrierLost);
  }
}

void TMatch::KeepAliveTimeout() {
  if (services.timers) services.timers->FreeTimers(tagKeepAlive);
  if (BeginResumeWait()) return;
  LeftFor(meNoAnswer);
}

void TMatch::StopLinkTimers() {
  if (!services.timers) return;
  services.timers->FreeTimers(tagKeepAlive);
  services.timers->FreeTimers(tagLinkWatch);
  services.timers->FreeTimers(tagVersionWatch);
}

// ---------------------------------------------------------------------------
// Colour choice

void TMatch::ReceivedColourPick(TMessageTag tag, const std::string& name) {
  opponentName = name;
  game.opponentName = name;
  opponentPicked = true;
  if (coloursChosen) {
    if (colourPriority == 1)
      StartGame();
    else
      startWhenAnswered = true;
  } else if (screen.panelInTransition) {
    screen.deferredClaimTag = tag == mtBla ? "bla" : "whi";
    screen.deferredClaim = true;
  } else {
    ApplyColourClaim(tag == mtBla);
    if (services.panel) services.panel->PaintDialogPanel(true);
  }
}

// The opponent has taken a colour: this copy gets the other one, and the
// taken colour's button shows the opponent's name, greyed.
void TMatch::ApplyColourClaim(bool opponentIsBlack) {
  coloursChosen = true;
  game.localColour = opponentIsBlack ? kWhite : kBlack;
  TScreenButton& taken = screen.screenButtons[opponentIsBlack ? btnPanelLow : btnPanelMid];
  taken.caption = opponentName;
  taken.enabled = false;
  taken.textColour = clSilver;
}

void TMatch::ApplyDeferredClaim() {
  if (!screen.deferredClaim) return;
  if (screen.deferredClaimTag == "bla" || screen.deferredClaimTag == "whi") {
    ApplyColourClaim(screen.deferredClaimTag == "bla");
    if (services.panel) services.panel->PaintDialogPanel(true);
  }
  screen.deferredClaim = false;
  if (!deferredConfirmation.empty()) {
    const std::string request = deferredConfirmation;
    deferredConfirmation.clear();
    ReceivedConfirmation(request);
  }
}

void TMatch::ReceivedConfirmation(const std::string& payload) {
  // A request that follows a pick still waiting for the panel is answered
  // once that pick has been applied: answered from the colour this copy
  // held before, both copies could end up with the same colour.
  if ((payload == "b" || payload == "w") && screen.deferredClaim) {
    deferredConfirmation = payload;
    return;
  }
  const bool localBlack = game.localColour == kBlack;
  if ((localBlack && payload == "b") || (!localBlack && payload == "w")) Send("vrzn");
  if ((localBlack && payload == "w") || (!localBlack && payload == "b")) Send("vrzy");
  if (payload == "y" || payload == "n") {
    if (payload == "n") game.localColour = localBlack ? kWhite : kBlack;
    awaitingConfirmation = false;
    colourPriority = 1;
    if (startWhenAnswered) StartGame();
    ApplyNextRoundPriority();
  }
}

void TMatch::StartGame() {
  screen.screenState = ssStartGame;
  if (services.panel) services.panel->OpenDialogPanel();
}

bool TMatch::ColourAvailable(int colour) const {
  if (colour != kWhite && colour != kBlack) return false;
  if (screen.screenState != ssPlayerSetup) return false;
  const TScreenButton& button = screen.screenButtons[colour == kBlack ? btnPanelLow : btnPanelMid];
  return button.visible && button.enabled;
}

TPickResult TMatch::PickColour(int colour, const std::string& typedName) {
  if (!ColourAvailable(colour)) return prRefused;
  playerName = typedName;
  game.localColour = static_cast<std::uint8_t>(colour);
  Send((colour == kBlack ? "bla" : "whi") + playerName);
  if (coloursChosen) {
    colourPriority = 1;
    StartGame();
    return prGameStarts;
  }
  if (colourPriority == 0) {
    Send(colour == kBlack ? "vrzb" : "vrzw");
    awaitingConfirmation = true;
  }
  coloursChosen = true;
  screen.promptText = kWaitingForOpponentText;
  screen.promptColour = clBlack;
  screen.screenButtons[btnPanelLow].visible = false;
  screen.screenButtons[btnPanelMid].visible = false;
  return prWaitingForOpponent;
}

bool TMatch::PlayerSetupOpened() {
  if (!screen.newGameRequested) return true;
  screen.screenButtons[btnPanelLow].visible = false;
  screen.screenButtons[btnPanelMid].visible = false;
  coloursChosen = false;
  newGameSent = true;
  Send("new");
  return false;
}

void TMatch::StartGamePanelClosed() {
  opponentPicked = false;
  crossedRequests = false;
  game.playerName = playerName;
  game.StartNewGame();
  SetMenuItem(btnNewGame, true);
  DrawWindowFrame(1);
  // What the opponent sent while the game was starting, in its order.
  std::vector<std::string> held;
  held.swap(heldGameMessages);
  for (const std::string& message : held) HandleOpponentMessage(message);
}

void TMatch::BoardOnlyPanelClosed() {
  if (game.drawItemResting) {
    // Back to the game after a refusal: the draw item as the game left it.
    game.drawItemResting = false;
    TScreenButton& item = screen.screenButtons[btnDraw];
    const bool offered = game.drawOfferOpen && game.drawOfferToSend;
    const bool toAccept = game.drawOfferOpen && !game.drawOfferToSend;
    item.caption = offered    ? kDrawOfferedCaption
                   : toAccept ? kAcceptDrawCaption
                              : kOfferDrawCaption;
    SetMenuItem(btnDraw, !game.gameOver && game.myTurn && !offered);
  }
  SetMenuItem(btnNewGame, true);
  DrawWindowFrame(1);
  if (services.view) services.view->RedrawPieces(1);
}

// ---------------------------------------------------------------------------
// New game

bool TMatch::RequestNewGame() {
  if (!screen.screenButtons[btnNewGame].enabled) return false;
  // The opponent's request is on the screen or held back: it is answered
  // there.
  if (screen.screenState == ssNewGameQuery || screen.newGameQueryPending) return false;
  screen.newGameRequested = true;
  newGameSent = false;
  BeginColourToss();
  return true;
}

void TMatch::ReceivedNewGameRequest() {
  if (screen.newGameRequested) {
    if (newGameSent) {
      // Both asked at once: each takes the other's request as consent to
      // its own, and both begin the colour choice with the toss the server
      // copy made before its "new".
      screen.newGameRequested = false;
      crossedRequests = true;
      BeginColourToss(false);
    } else {
      // Ours has not gone out yet: we consent to theirs instead.
      Consent();
    }
    return;
  }
  if (game.pieceDragging) {
    screen.newGameQueryPending = true;
    return;
  }
  if (services.timers) services.timers->FreeTimers(tagRefusalNotice);
  // The question covers the board; a move waiting for the check notice is
  // not made under it.
  game.DropWaitingMove();
  screen.screenState = ssNewGameQuery;
  if (services.panel) services.panel->OpenDialogPanel();
}

void TMatch::OpenPendingNewGameQuery() {
  if (!screen.newGameQueryPending) return;
  screen.newGameQueryPending = false;
  game.DropWaitingMove();
  if (services.timers) services.timers->FreeTimers(tagRefusalNotice);
  screen.screenState = ssNewGameQuery;
  if (services.panel) services.panel->OpenDialogPanel();
}

void TMatch::AnswerNewGameQuery(bool yes) {
  if (screen.screenState != ssNewGameQuery) return;  // answered already
  if (yes) {
    Consent();
  } else {
    Send("reg");
    screen.screenState = ssBoardOnly;
    if (services.panel) services.panel->OpenDialogPanel();
  }
}

void TMatch::Consent() {
  // A server copy tosses before it consents, so the asker holds this
  // round's priority when its colour choice begins: picking between an
  // "acc" and the "rbw" behind it would use the last round's. A server copy
  // that asked itself has tossed already; a second toss could reach the
  // other copy after it has picked.
  if (!screen.newGameRequested) TossForPriority();
  screen.newGameRequested = false;
  Send("acc");
  coloursChosen = false;
  BeginColourToss(false);
}

void TMatch::ReceivedRefusal() {
  // A refusal answers this copy's request. Without one waiting (this copy
  // consented to the other's), there is nothing to refuse: the colour
  // choice both agreed to goes on. A peer that answered our crossing
  // request with its question may still refuse it: then the game goes on.
  if (!screen.newGameRequested && !crossedRequests) return;
  screen.newGameRequested = false;
  crossedRequests = false;
  screen.promptText = RefusalText(opponentName);
  screen.promptColour = clRed;
  if (services.panel) {
    services.panel->CentreDialogTexts();
    services.panel->PaintDialogPanel(true);
  }
  if (services.timers) {
    // A second refusal restarts the notice rather than adding a timer.
    services.timers->FreeTimers(tagRefusalNotice);
    services.timers->CreateTimer(tagRefusalNotice, kRefusalNoticeMs,
                                 [this] { EndRefusalNotice(); });
  }
}

void TMatch::EndRefusalNotice() {
  screen.screenState = ssBoardOnly;
  if (services.panel) services.panel->OpenDialogPanel();
  if (services.timers) services.timers->FreeTimers(tagRefusalNotice);
}

// ---------------------------------------------------------------------------
// Draw and leaving

void TMatch::ReceivedDraw() { game.EndGame(geDrawAgreed); }

bool TMatch::DrawItemClicked() {
  TScreenButton& item = screen.screenButtons[btnDraw];
  if (!item.enabled || !item.visible) return false;
  if (game.drawOfferOpen) {
    Send("dra");
    game.EndGame(geDrawAgreed);
  } else {
    if (services.banners)
      services.banners->ShowBanner(kOfferMadeText, kOfferMadeBannerMs, clBlack, false, false,
                                   false);
    item.caption = kDrawOfferedCaption;
    game.drawOfferOpen = true;
    game.drawOfferToSend = true;
  }
  SetMenuItem(btnDraw, false);
  DrawWindowFrame(0);
  return true;
}

void TMatch::LeaveMatch() {
  ClearResume();
  Send("ext");
  // Leaving cuts a running game short.
  game.AbandonGame();
  // The window closes next; until then no probe may end the match a
  // second time.
  linkUp = false;
  matchEnded = true;
  ForgetRequests();
  StopLinkTimers();
  if (services.links) services.links->CloseLinks();
}

}  // namespace zervik

namespace zervik {

// ---------------------------------------------------------------------------
// Resuming a dropped LAN link

bool TMatch::ResumeActive() const {
  return extensions && !modemLinkUp && !ownKey.empty() && peerCapabilities &&
         peerCapabilities->resume && peerCapabilities->key.size() == kKeyHexDigits;
}

std::string TMatch::MatchSecret() const {
  if (!peerCapabilities) return {};
  return serverRole ? ownKey + peerCapabilities->key : peerCapabilities->key + ownKey;
}

bool TMatch::BeginResumeWait() {
  // Only a game in progress on the board is waited for: between games, in
  // the colour choice or under a question the match ends as it always did.
  if (!linkUp || matchEnded || resumeWaiting || !ResumeActive()) return false;
  if (!game.gameOpen || game.gameOver) return false;
  if (screen.screenState != ssBoardOnly && screen.screenState != ssStartGame) return false;
  if (screen.panelInTransition || screen.newGameRequested || screen.newGameQueryPending)
    return false;
  resumeWaiting = true;
  game.DropWaitingMove();
  candidateConnected = false;
  awaitingResumeAnswer = false;
  StopLinkTimers();
  if (services.links) services.links->AwaitReconnection();
  if (services.timers) {
    services.timers->FreeTimers(tagResumeWait);
    services.timers->CreateTimer(tagResumeWait, kResumeWaitMs, [this] { ResumeWaitExpired(); });
    if (!serverRole) {
      services.timers->FreeTimers(tagReconnect);
      services.timers->CreateTimer(tagReconnect, kReconnectMs, [this] { ReconnectTick(); });
    }
  }
  // Nothing reaches the opponent meanwhile: no move (the panel covers the
  // board), no draw, no new game, no chat.
  if (services.chat) services.chat->DisableChatEntry();
  SetMenuItem(btnNewGame, false);
  game.drawItemResting = true;
  ResetDrawItem();
  DrawWindowFrame(0);
  screen.screenState = ssResumeWait;
  if (services.panel) services.panel->OpenDialogPanel();
  return true;
}

void TMatch::ReconnectTick() {
  // The tick repeats until a connection stands.
  if (!resumeWaiting || serverRole || awaitingResumeAnswer) return;
  if (services.links) services.links->Reconnect();
}

void TMatch::ResumedConnection() {
  if (services.timers) {
    services.timers->FreeTimers(tagResumeAnswer);
    services.timers->CreateTimer(tagResumeAnswer, kResumeAnswerMs,
                                 [this] { ResumeAnswerMissing(); });
  }
  if (serverRole) {
    // Whoever connected says nothing of the game until it has proved
    // itself with the secret.
    candidateConnected = true;
    return;
  }
  if (services.timers) services.timers->FreeTimers(tagReconnect);
  awaitingResumeAnswer = true;
  Send(FormatResumeRequest(MatchSecret(), SummariseGame(game)));
}

void TMatch::ResumeAnswerMissing() {
  if (services.timers) services.timers->FreeTimers(tagResumeAnswer);
  if (!resumeWaiting) return;
  if (candidateConnected) RefuseCandidate();
  if (awaitingResumeAnswer) RetryReconnection();
}

void TMatch::RefuseCandidate() {
  candidateConnected = false;
  if (services.timers) services.timers->FreeTimers(tagResumeAnswer);
  if (services.links) services.links->RefuseConnection();
}

void TMatch::RetryReconnection() {
  awaitingResumeAnswer = false;
  if (services.timers) services.timers->FreeTimers(tagResumeAnswer);
  if (services.links) services.links->AwaitReconnection();
  if (services.timers && !services.timers->HasTimer(tagReconnect))
    services.timers->CreateTimer(tagReconnect, kReconnectMs, [this] { ReconnectTick(); });
}

void TMatch::ReceivedDuringWait(const TReceived& received) {
  const std::string& message = received.payload;
  if (candidateConnected) {
    // The first message decides: "rsm" with the match's secret, or the
    // connection is closed unanswered.
    std::optional<TGameSummary> theirs;
    if (received.tag == mtUnknown && received.messageTag == kResumeTag)
      theirs = ParseResumeRequest(std::string_view(message).substr(kResumeTag.size()),
                                  MatchSecret());
    if (!theirs) {
      RefuseCandidate();
      return;
    }
    candidateConnected = false;
    if (services.timers) services.timers->FreeTimers(tagResumeAnswer);
    const TGameSummary ours = SummariseGame(game);
    Send(std::string(kResumeAnswerTag) + FormatSummary(ours));
    if (*theirs == ours)
      FinishResume();
    else
      EndMatch(meGamesDiffer, kGamesDifferText, kLeftBannerMs);
    return;
  }
  if (awaitingResumeAnswer && received.tag == mtUnknown &&
      received.messageTag == kResumeAnswerTag) {
    const std::optional<TGameSummary> theirs =
        ParseSummary(std::string_view(message).substr(kResumeAnswerTag.size()));
    if (!theirs) {
      RetryReconnection();
      return;
    }
    awaitingResumeAnswer = false;
    if (*theirs == SummariseGame(game))
      FinishResume();
    else
      EndMatch(meGamesDiffer, kGamesDifferText, kLeftBannerMs);
  }
  // Anything else during the wait belongs to no game.
}

void TMatch::FinishResume() {
  ClearResume();
  ++resumes;
  StartLinkWatchTimer();
  if (services.chat) services.chat->EnableChat();
  // Back to the board: its closing gives the draw item and "Новая игра"
  // back as the game left them; the turn was never taken.
  screen.screenState = ssBoardOnly;
  if (services.panel) services.panel->OpenDialogPanel();
}

void TMatch::StopResumeWait() {
  if (!resumeWaiting) return;
  EndMatch(meLinkLost, OpponentLeftText(opponentName), kLeftBannerMs);
}

void TMatch::ResumeWaitExpired() {
  if (services.timers) services.timers->FreeTimers(tagResumeWait);
  if (!resumeWaiting) return;
  EndMatch(meLinkLost, OpponentLeftText(opponentName), kLeftBannerMs);
}

void TMatch::ClearResume() {
  resumeWaiting = false;
  candidateConnected = false;
  awaitingResumeAnswer = false;
  if (!services.timers) return;
  services.timers->FreeTimers(tagResumeWait);
  services.timers->FreeTimers(tagReconnect);
  services.timers->FreeTimers(tagResumeAnswer);
}

}  // namespace zervik

// One whole copy of Zervik without a window: the game, the screen data, the
// match, the chat, the screen flow and the banner queue, exactly as the
// window runs them (with the window's timing), with views that draw
// nothing and in-memory stand-ins for the record panel and the chat entry.
// A driver (a robot, a test) plays through the operations below and learns
// what happens through the hooks.
//
// The copy reaches the outside only through the ISender, ILinkControl and
// TTimers its owner hands in; the owner delivers received messages with
// Receive and calls LinkEstablished when its link is up.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/move_list.h"
#include "core/services.h"
#include "flow/banner_queue.h"
#include "flow/screen_flow.h"
#include "platform/base/settings.h"
#include "platform/base/timers.h"
#include "protocol/chat.h"
#include "protocol/link_control.h"
#include "protocol/match.h"
#include "protocol/screen_state.h"

namespace zervik {

struct THeadlessRecordLine {
  std::string text;  // UTF-8
  TColor colour = clBlack;
};

// One notice as ShowBanner received it.
using THeadlessBanner = TBannerNotice;

class THeadlessCopy {
 public:
  struct TOptions {
    // Added to every timer tag, so that several copies can share one
    // timer facility (one virtual clock) without freeing each other's
    // timers.
    int timerTagOffset = 0;
    // Every timer interval is multiplied by this (at least 1 ms).
    double timeScale = 1.0;
    // Off: the copy speaks protocol version 100 exactly (TMatch::extensions).
    bool extensions = true;
  };

  // The driver's hooks. `screenOpened` and `myTurn` are posted: they run
  // from a 1 ms timer after the event that caused them has been handled to
  // its end, so they may call any operation of the copy. `recordLineAdded`
  // and `bannerShown` run at once and must not call back into the copy.
  struct THooks {
    std::function<void(int screenState)> screenOpened;
    // The local player may move now (myTurn, game not over, no piece
    // dragged, no promotion chooser, no panel up); once per turn.
    std::function<void()> myTurn;
    std::function<void(int index, const std::string& text)> recordLineAdded;
    std::function<void(const THeadlessBanner& banner)> bannerShown;
  };

  THeadlessCopy(ISender& sender, ILinkControl& links, TTimers& timers);
  THeadlessCopy(ISender& sender, ILinkControl& links, TTimers& timers, const TOptions& options);
  ~THeadlessCopy();  // frees every timer of this copy
  THeadlessCopy(const THeadlessCopy&) = delete;  // handlers point at this object
  THeadlessCopy& operator=(const THeadlessCopy&) = delete;

  THooks hooks;

 private:
  struct TParts;
  std::unique_ptr<TParts> parts;  // first: the members below point into it

 public:
  TGame game;
  TScreenData screen;
  TSettings settings;
  TScreenFlow flow;
  TBannerQueue banners;
  TMatch match;
  TChat chat;
  // The text field `eip` of the screens: the name on ssPlayerSetup (it
  // starts as match.playerName there).
  std::string nameField;

  // ---- From the owner ----
  // Where the flow's link operations go (the peer's links); without them
  // the main menu closes the links through ILinkControl and nothing else
  // is opened.
  void SetLinkActions(ILinkActions* actions);
  void LinkEstablished();
  // The connection closed or failed under the match.
  void LinkLost();
  void Receive(const std::string& utf8Message);

  // ---- The player ----
  TPickResult PickColour(int colour);  // 0 white, 1 black; uses nameField
  void AnswerNewGame(bool yes);        // "Да" / "Нет" on ssNewGameQuery
  bool RequestNewGame();               // "Новая игра", when it is enabled
  bool ClickDrawItem();                // btnDraw, when it is enabled
  void Leave();                        // "Выход" confirmed
  // Types `text` into the chat entry and presses Enter.
  void TypeChat(const std::string& text);
  // Makes a move through the mouse path (see PlayLocalMove).
  bool PlayMove(const TLocalMove& move);
  // Left press on square (x, y) and drag of the piece to its own centre;
  // the release drops it and opens a held-back new-game question.
  // A press on (x, y) picks an own piece up (and selects it) or sends the
  // selected piece there, as in the window.
  bool PressPiece(int x, int y);
  void ReleasePiece();
  // A click (press and release) on square (x, y): chooses an own piece, or
  // moves the chosen one there. Returns whether a move was made (or waits
  // for the turn, or for the promotion pick).
  bool ClickSquare(int x, int y);

  // ---- What the copy shows ----
  const std::vector<THeadlessRecordLine>& RecordLines() const;
  std::vector<std::string> RecordTexts() const;
  // Every notice in the order ShowBanner received it.
  const std::vector<THeadlessBanner>& BannersRequested() const;
  bool BannerActive() const;
  int BannersQueued() const;
  const std::vector<std::string>& ChatEntryLines() const;
  bool ChatEntryEnabled() const;
  bool ChatEntryFocused() const;
  int ChatSoundsPlayed() const;
  bool RecordPanelEnabled() const;
  // The local player could move a piece now.
  bool CanMove() const;
  // Nothing is moving: no banner, no animation, no panel transition.
  bool Quiet() const;
  // Games started on this copy (StartNewGame calls).
  int GamesStarted() const;

 private:
  void Observe();
  void Post(std::function<void()> action);

  friend struct TParts;
};

}  // namespace zervik

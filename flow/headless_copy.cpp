/*
 * Builds a whole game core with no window: the game, flow, banner queue, match and chat run on
 * in-memory parts held in TParts. Every timer they create goes to the owner's TTimers with its tag
 * moved and its interval scaled. Each player operation and each link event is handed to the match
 * or the flow, then Observe posts the myTurn hook once for each new turn. The myTurn and
 * screenOpened hooks wait in a queue drained by a 1 ms timer, so they run after the core call
 * returns. The query methods read back what the parts recorded.
 */
#include "flow/headless_copy.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/silent_services.h"
#include "protocol/screen_texts.h"

namespace zervik {

namespace {

// Tag of the timer that runs the posted hooks; no timer of the program
// uses it.
constexpr int kHookTag = 900;
constexpr int kHookDelayMs = 1;

constexpr int kNoTurn = -1;

}  // namespace

// ---------------------------------------------------------------------------
// The stand-ins

struct THeadlessCopy::TParts {
  // Timers of this copy: tags moved by the copy's offset, intervals scaled,
  // and after every handler the copy looks at what changed.
  class TCopyTimers final : public TTimers {
   public:
    TCopyTimers(THeadlessCopy& copy, TTimers& owner, const TOptions& options)
        : copy(copy), owner(owner), offset(options.timerTagOffset), scale(options.timeScale) {}
    // Example: offset 100 turns tag 40 into 140. Interval 40 at scale 0.5 becomes 20, and at scale
    // 0.01 it rounds to 0 and is raised to 1 ms. Observe runs after each handler, so a turn that
    // arrives by timer is noticed.
    void CreateTimer(int tag, int intervalMs, THandler onTimer) override {
      const int real = tag + offset;
      used.insert(real);
      const double scaled = std::llround(static_cast<double>(intervalMs) * scale);
      const int interval = static_cast<int>(std::max(1.0, scaled));
      owner.CreateTimer(real, interval, [this, handler = std::move(onTimer)] {
        handler();
        copy.Observe();
      });
    }
    void FreeTimers(int tag) override { owner.FreeTimers(tag + offset); }
    bool HasTimer(int tag) const override { return owner.HasTimer(tag + offset); }
    // Called from the copy's destructor: the handlers capture the copy, so none may fire after it
    // is gone. Freed tags stay in used, so each tag ever created is freed.
    void FreeAll() {
      for (int tag : used) owner.FreeTimers(tag);
    }

   private:
    THeadlessCopy& copy;
    TTimers& owner;
    int offset;
    double scale;
    std::set<int> used;
  };

  class TRecord final : public IRecordPanel, public IRecordPanelSwitch {
   public:
    explicit TRecord(THeadlessCopy& copy) : copy(copy) {}
    // When the record panel takes the focus, the chat entry loses it.
    void FocusAtEnd() override { copy.parts->entry.focused = false; }
    void SetSelectionColour(TColor colour) override { selectionColour = colour; }
    // The line takes the colour set last; recordLineAdded hears its index, counted from 0, before
    // the chat is told the panel changed.
    void AddLine(const std::string& text) override {
      lines.push_back({text, selectionColour});
      if (copy.hooks.recordLineAdded)
        copy.hooks.recordLineAdded(static_cast<int>(lines.size()) - 1, text);
      copy.chat.mchatChange();
    }
    int LineCount() const override { return static_cast<int>(lines.size()); }
    std::string Line(int index) const override {
      // An out-of-range index reads as empty text, and ReplaceLine ignores it.
      if (index < 0 || index >= LineCount()) return {};
      return lines[static_cast<std::size_t>(index)].text;
    }
    void ReplaceLine(int index, const std::string& text) override {
      if (index < 0 || index >= LineCount()) return;
      lines[static_cast<std::size_t>(index)].text = text;
      copy.chat.mchatChange();
    }
    void SetRecordPanelEnabled(bool value) override { enabled = value; }

    std::vector<THeadlessRecordLine> lines;
    TColor selectionColour = clBlack;
    bool enabled = false;

   private:
    THeadlessCopy& copy;
  };

  class TEntry final : public IChatEntry, public IChatSound {
   public:
    std::vector<std::string> Lines() const override { return lines; }
    void Clear() override { lines.clear(); }
    bool Enabled() const override { return enabled; }
    void SetEnabled(bool value) override {
      enabled = value;
      // A disabled entry cannot keep the focus.
      if (!enabled) focused = false;
    }
    void Focus() override { focused = true; }
    void PlayChatSound() override { ++soundsPlayed; }

    std::vector<std::string> lines;
    bool enabled = false;
    bool focused = false;
    int soundsPlayed = 0;
  };

  // The panel's view: nothing is drawn; texts are measured as a sans font
  // of the window's size would measure them, roughly.
  class TPanelView final : public IPanelView {
   public:
    explicit TPanelView(THeadlessCopy& copy) : copy(copy) {}
    int TextWidth(const std::string& text) const override { return kCharWidth * Chars(text); }
    int TextHeight() const override { return kTextHeight; }
    bool CanDraw() const override { return true; }
    void KeepClosingPicture(const TRect&) override {}
    void KeepOpeningPicture(const TRect&, bool) override {}
    void DrawPanelFrame(const TRect&, const TRect&) override {}
    void PaintPanel(bool) override { ++paints; }
    void ClearPanel() override {}
    void CopyBoardToWindow() override {}
    void FieldsChanged() override {}
    std::string FieldText() const override { return copy.nameField; }
    void SetFieldText(const std::string& text) override { copy.nameField = text; }

    static int Chars(const std::string& text) {
      int n = 0;
      // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), that is the code
      // points: "é" is two bytes but one character, 6 pixels wide.
      for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
      return n;
    }
    static constexpr int kCharWidth = 6;
    static constexpr int kTextHeight = 13;
    int paints = 0;

   private:
    THeadlessCopy& copy;
  };

  class TBannerView final : public IBannerView {
   public:
    int BoldTextWidth(const std::string& text) const override {
      // Example: "Check" is 5 characters, 35 pixels, so its banner picture is 75 wide with the
      // margin.
      return kBoldCharWidth * TPanelView::Chars(text);
    }
    int BoldTextHeight() const override { return TPanelView::kTextHeight; }
    void BannerStarted(const TBannerNotice&, int, int) override {}
    void BannerFrame(int, int) override {}
    void BannerEnded() override {}
    static constexpr int kBoldCharWidth = 7;
  };

  // Without link operations of the owner, the main menu still closes the
  // links the match knows.
  class TLinkActions final : public ILinkActions {
   public:
    explicit TLinkActions(ILinkControl& links) : links(links) {}
    // With no owner actions set, only closing the links does anything, through the match's link
    // control; every other operation does nothing and reports no addresses and port 0.
    void CloseAllLinks() override {
      if (owner)
        owner->CloseAllLinks();
      else
        links.CloseLinks();
    }
    void CloseLanSockets() override {
      if (owner) owner->CloseLanSockets();
    }
    void StartLanServer() override {
      if (owner) owner->StartLanServer();
    }
    void ConnectToServer(const std::string& address) override {
      if (owner) owner->ConnectToServer(address);
    }
    std::vector<std::string> ServerAddresses() const override {
      return owner ? owner->ServerAddresses() : std::vector<std::string>{};
    }
    int ServerPort() const override { return owner ? owner->ServerPort() : 0; }
    void StartServerSearch() override {
      if (owner) owner->StartServerSearch();
    }
    void StopServerSearch() override {
      if (owner) owner->StopServerSearch();
    }
    void ChooseDefaultModemPort() override {
      if (owner) owner->ChooseDefaultModemPort();
    }
    void StartAnswerMode() override {
      if (owner) owner->StartAnswerMode();
    }
    void StartDialling(const std::string& number) override {
      if (owner) owner->StartDialling(number);
    }
    void CancelModemCommand() override {
      if (owner) owner->CancelModemCommand();
    }
    ILinkActions* owner = nullptr;

   private:
    ILinkControl& links;
  };

  TParts(THeadlessCopy& copy, TTimers& owner, ILinkControl& links, const TOptions& options)
      : timers(copy, owner, options), record(copy), panelView(copy), linkActions(links) {}

  TCopyTimers timers;
  TRecord record;
  TEntry entry;
  // The board and the window draw nothing.
  TSilentServices view;
  TPanelView panelView;
  TBannerView bannerView;
  TLinkActions linkActions;
  // Every notice asked of the banner queue, in order.
  std::vector<THeadlessBanner> requested;

  // Actions waiting for the hook timer, run first in, first out.
  std::deque<std::function<void()>> posted;
  int turnGame = kNoTurn;  // the turn the myTurn hook was last posted for
  int turnMove = kNoTurn;
};

// ---------------------------------------------------------------------------
// The copy

THeadlessCopy::THeadlessCopy(ISender& sender, ILinkControl& links, TTimers& timers)
    : THeadlessCopy(sender, links, timers, TOptions{}) {}

// Every member after parts takes pointers into it. The game gets no banners and the match no chat
// here, since neither exists when they are built; the body sets both pointers.
THeadlessCopy::THeadlessCopy(ISender& sender, ILinkControl& links, TTimers& timers,
                             const TOptions& options)
    : parts(std::make_unique<TParts>(*this, timers, links, options)),
      game(TGameServices{&sender, nullptr, &parts->record, &parts->view, &parts->timers,
                         &screen.screenButtons[btnDraw]}),
      flow(game, screen, settings, parts->timers, parts->panelView),
      banners(game, screen, parts->timers, flow, parts->bannerView),
      match(
          game, screen,
          TMatchServices{&sender, &links, &flow, &banners, &parts->view, &parts->timers, nullptr}),
      chat(game, match.playerName,
           TChatServices{&parts->entry, &parts->record, &sender, &parts->entry, &parts->record}) {
  game.services.banners = &banners;
  match.services.chat = &chat;
  match.extensions = options.extensions;
  flow.SetMatch(&match);
  flow.SetLinks(&parts->linkActions);
  // The screenOpened hook is posted rather than called, so it runs after the flow call that opened
  // the screen has returned.
  flow.screenOpened = [this](int state) {
    Post([this, state] {
      if (hooks.screenOpened) hooks.screenOpened(state);
    });
  };
  // Unlike screenOpened, bannerShown is called at once, inside ShowBanner.
  banners.noticeAsked = [this](const TBannerNotice& notice) {
    parts->requested.push_back(notice);
    if (hooks.bannerShown) hooks.bannerShown(notice);
  };
  // The menu as it stands at start-up.
  for (int i = btnNewGame; i <= btnDraw; ++i) screen.screenButtons[i].caption = kMenuCaptions[i];
  // At start-up New Game and Draw are disabled and grey, and the three panel buttons are hidden.
  for (int i : {btnNewGame, btnDraw}) {
    screen.screenButtons[i].enabled = false;
    screen.screenButtons[i].textColour = clSilver;
  }
  for (int i = btnPanelLow; i <= btnPanelTop; ++i) screen.screenButtons[i].visible = false;
}

THeadlessCopy::~THeadlessCopy() { parts->timers.FreeAll(); }

void THeadlessCopy::SetLinkActions(ILinkActions* actions) { parts->linkActions.owner = actions; }

// Only one hook timer waits at a time: a second Post while it waits only adds to the queue. The
// handler frees its timer first, and its loop also runs actions queued while it drains. The timer
// goes through the copy's timers, so Observe runs after the drain.
void THeadlessCopy::Post(std::function<void()> action) {
  parts->posted.push_back(std::move(action));
  if (parts->timers.HasTimer(kHookTag)) return;
  parts->timers.CreateTimer(kHookTag, kHookDelayMs, [this] {
    parts->timers.FreeTimers(kHookTag);
    while (!parts->posted.empty()) {
      std::function<void()> next = std::move(parts->posted.front());
      parts->posted.pop_front();
      next();
    }
  });
}

void THeadlessCopy::Observe() {
  // A turn is offered only when the player can use it now, and only once for each pair of game
  // number and move number; a later Observe with the same pair posts nothing.
  if (!CanMove()) return;
  const int gameNumber = GamesStarted();
  if (parts->turnGame == gameNumber && parts->turnMove == game.moveNumber) return;
  parts->turnGame = gameNumber;
  parts->turnMove = game.moveNumber;
  Post([this] {
    if (!CanMove()) {
      // The turn was taken away before the player could use it (a question
      // opened); it is offered again when it comes back.
      parts->turnGame = kNoTurn;
      parts->turnMove = kNoTurn;
      return;
    }
    if (hooks.myTurn) hooks.myTurn();
  });
}

void THeadlessCopy::LinkEstablished() {
  match.LinkEstablished();
  Observe();
}

void THeadlessCopy::LinkLost() {
  match.LinkLost();
  Observe();
}

void THeadlessCopy::Receive(const std::string& utf8Message) {
  match.HandleOpponentMessage(utf8Message);
  Observe();
}

// The player's operations take the window's ways in: while a piece is held
// the mouse button is down, so nothing else can be clicked, and a press on
// the dialog panel never reaches a piece under it.

TPickResult THeadlessCopy::PickColour(int colour) {
  // No colour can be picked while a piece is held; the answer is prRefused.
  if (game.pieceDragging) return prRefused;
  const TPickResult result = flow.PickColour(colour);
  Observe();
  return result;
}

void THeadlessCopy::AnswerNewGame(bool yes) {
  // Yes is the middle panel button and no the low one; an answer counts only while the new-game
  // query is shown with that button visible and enabled.
  const int index = yes ? btnPanelMid : btnPanelLow;
  const TScreenButton& button = screen.screenButtons[index];
  if (game.pieceDragging || screen.screenState != ssNewGameQuery || !button.visible ||
      !button.enabled)
    return;
  flow.PanelButtonClicked(index);
  Observe();
}

bool THeadlessCopy::RequestNewGame() {
  if (game.pieceDragging) return false;
  const bool asked = match.RequestNewGame();
  Observe();
  return asked;
}

bool THeadlessCopy::ClickDrawItem() {
  if (game.pieceDragging) return false;
  const bool acted = match.DrawItemClicked();
  Observe();
  return acted;
}

void THeadlessCopy::Leave() {
  match.LeaveMatch();
  Observe();
}

void THeadlessCopy::TypeChat(const std::string& text) {
  // The text replaces whatever the entry held. Enter is pressed only when the entry is enabled, so
  // text typed into a disabled entry stays there unsent.
  parts->entry.lines = {text};
  if (parts->entry.enabled) chat.echatKeyDown(kEnterKey);
  Observe();
}

bool THeadlessCopy::PlayMove(const TLocalMove& move) {
  if (screen.panelShown) return false;
  const bool made = PlayLocalMove(game, move);
  // Once the move is done, the match gets the chance to open a pending new-game query, as
  // ReleasePiece does after a drag.
  match.OpenPendingNewGameQuery();
  Observe();
  return made;
}

bool THeadlessCopy::PressPiece(int x, int y) {
  if (screen.panelShown) return false;
  // The square's x and y become the pixel centre of that square, the point a mouse press would
  // hit.
  const bool picked = game.BoardPress(game.SquareLeft(x) + game.squareWidth / 2,
                                      game.SquareTop(y) + game.squareHeight / 2);
  Observe();
  return picked;
}

void THeadlessCopy::ReleasePiece() {
  game.BoardRelease();
  match.OpenPendingNewGameQuery();
  Observe();
}

bool THeadlessCopy::ClickSquare(int x, int y) {
  if (screen.panelShown) return false;
  const int before = game.moveNumber;
  PressPiece(x, y);
  ReleasePiece();
  // The click counts as acting when the move number changed, a promotion choice is pending or
  // moveWaiting is set; a click while the panel is shown is refused before it reaches the board.
  return game.moveNumber != before || game.promotionPending || game.moveWaiting;
}

const std::vector<THeadlessRecordLine>& THeadlessCopy::RecordLines() const {
  return parts->record.lines;
}

std::vector<std::string> THeadlessCopy::RecordTexts() const {
  std::vector<std::string> texts;
  texts.reserve(parts->record.lines.size());
  for (const auto& line : parts->record.lines) texts.push_back(line.text);
  return texts;
}

const std::vector<THeadlessBanner>& THeadlessCopy::BannersRequested() const {
  return parts->requested;
}
bool THeadlessCopy::BannerActive() const { return banners.bannerActive; }
int THeadlessCopy::BannersQueued() const { return banners.Pending(); }
const std::vector<std::string>& THeadlessCopy::ChatEntryLines() const { return parts->entry.lines; }
bool THeadlessCopy::ChatEntryEnabled() const { return parts->entry.enabled; }
bool THeadlessCopy::ChatEntryFocused() const { return parts->entry.focused; }
int THeadlessCopy::ChatSoundsPlayed() const { return parts->entry.soundsPlayed; }
bool THeadlessCopy::RecordPanelEnabled() const { return parts->record.enabled; }
int THeadlessCopy::GamesStarted() const { return flow.gamesStarted; }

// All must hold: it is the player's turn, the game is not over, no piece is held, no promotion is
// open, no panel is shown or moving, and the link is up.
bool THeadlessCopy::CanMove() const {
  return game.myTurn && !game.gameOver && !game.pieceDragging && !game.promotionPending &&
         !screen.panelShown && !screen.panelInTransition && match.linkUp;
}

// Quiet means no banner is shown or queued, the animation timer is not running under the copy's
// tag offset, and the panel is not moving.
bool THeadlessCopy::Quiet() const {
  return !banners.bannerActive && banners.Pending() == 0 && !parts->timers.HasTimer(tagAnimation) &&
         !screen.panelInTransition;
}

}  // namespace zervik

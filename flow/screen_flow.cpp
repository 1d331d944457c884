#include "flow/screen_flow.h"

#include <algorithm>
#include <utility>

#include "core/game.h"
#include "platform/base/settings.h"
#include "platform/base/timers.h"
#include "protocol/screen_texts.h"
#include "protocol/server_address.h"

namespace zervik {

namespace {

constexpr int kFieldTopOffset = 30;    // field top below the panel's top edge
constexpr int kWaitingPromptTop = 20;  // prompt top of the waiting screens
constexpr int kStackBottomGap = 20;    // bottom stack above the panel's bottom edge
constexpr int kSwitchBelowField = 20;
constexpr int kQueryPromptTop = 10;  // below the top of the 150-pixel question
constexpr int kInfoMargin = 16;      // the widest info line from the panel's sides
// The list of servers on the address screen: below the field, above "ОК".
constexpr int kServerListGap = 10;     // above the caption and below the rows
constexpr int kServerCaptionGap = 3;   // between the caption and the rows
constexpr int kServerRowGap = 4;       // added to the text height of a row
constexpr int kServerListMargin = 16;  // the rows' band from the panel's sides
constexpr int kServerRowPadding = 4;   // the texts inside the band
constexpr int kServerNameGap = 12;     // at least between a name and its address
constexpr const char* kEllipsis = "…";
constexpr int kWhite = 0;
constexpr int kBlack = 1;

struct TPanelSize {
  int width;
  int height;
};

TPanelSize SizeOf(int state) {
  switch (state) {
    case ssMainMenu:
    case ssLanMenu:
      return {kPanelWidth, 100};
    case ssLanWaitClient:
    case ssModemWaitCall:
    case ssModemDialling:
      return {kPanelWidth, 110};
    case ssLanEnterHost:
      return {kHostPanelWidth, 0};  // the height holds the list: HostPanelHeight
    case ssModemMenu:
    case ssModemEnterNumber:
      return {kPanelWidth, 180};
    case ssPlayerSetup:
      return {kPanelWidth, 150};
    case ssNewGameQuery:
      return {kQueryPanelWidth, 150};
    case ssResumeWait:
      return {kQueryPanelWidth, 110};
    default:
      return {kPanelWidth, 0};
  }
}

int Trunc(float value) { return static_cast<int>(value); }

// The address screen: the field, the list of servers found, "ОК" and
// "Назад" below each other.
int HostPanelHeight(int textHeight, int buttonHeight) {
  return kFieldTopOffset + kEntryHeight + kServerListGap + textHeight + kServerCaptionGap +
         kShownFoundServers * (textHeight + kServerRowGap) + kServerListGap + 2 * buttonHeight +
         kStackBottomGap;
}

// A failed connection attempt in words. The last way keeps the program's
// first text, which starts where the prompt started; the others are centred.
const char* ConnectFailureText(TLinkEventKind kind) {
  switch (kind) {
    case leHostNotFound:
      return kHostNotFoundText;
    case leConnectionRefused:
      return kConnectionRefusedText;
    case leConnectTimeout:
      return kConnectTimeoutText;
    case leNetworkUnreachable:
      return kNetworkUnreachableText;
    case leBadAddress:
      return kBadAddressText;
    default:
      return kServerNotFoundText;
  }
}

// The prompt a screen opens with, where it is always the same.
std::string PromptOf(int state) {
  switch (state) {
    case ssLanWaitClient:
    case ssModemWaitCall:
      return kWaitingForCallText;
    case ssLanEnterHost:
      return kHostPromptText;
    case ssModemMenu:
      return kModemPortPromptText;
    case ssModemEnterNumber:
      return kPhonePromptText;
    case ssModemDialling:
      return kDiallingText;
    default:
      return {};
  }
}

// Where the screens go back to when the link made from `state` reached no
// Zervik: the address screen, the waiting server, the number to dial, the
// modem menu (whose opening hangs up; answering starts there).
int ScreenAfterNoZervik(int state) {
  switch (state) {
    case ssLanEnterHost:
    case ssLanWaitClient:
      return state;
    case ssModemDialling:
      return ssModemEnterNumber;
    case ssModemWaitCall:
      return ssModemMenu;
    default:
      return ssMainMenu;
  }
}

}  // namespace

TScreenFlow::TScreenFlow(TGame& game, TScreenData& screen, TSettings& settings, TTimers& timers,
                         IPanelView& view)
    : game(game), screen(screen), settings(settings), timers(timers), view(view) {}

TScreenFlow::~TScreenFlow() {
  timers.FreeTimers(tagDialogPanel);
  timers.FreeTimers(tagRestorePrompt);
}

int TScreenFlow::CentreX() const { return game.boardLeft + game.boardWidth / 2; }
int TScreenFlow::CentreY() const { return game.boardTop + game.boardHeight / 2; }

TRect TScreenFlow::CurrentPanelRect() const {
  const int w = Trunc(panelWidth);
  const int h = Trunc(panelHeight);
  const int left = CentreX() - w / 2;
  const int top = CentreY() - h / 2;
  return TRect{left, top, left + w, top + h};
}

// ---------------------------------------------------------------------------
// Layouts

void TScreenFlow::SetButton(int index, const char* caption, int top) {
  TScreenButton& button = screen.screenButtons[index];
  button.caption = caption;
  button.top = top;
  button.visible = true;
  button.textColour = clBlack;
}

void TScreenFlow::PlaceField(TPanelField field, int top, int width) {
  fields[field].top = top;
  fields[field].width = width;
}

void TScreenFlow::SetUpDialogScreen() {
  const int state = screen.screenState;
  const int th = view.TextHeight();
  confirmFollowsField = false;
  TPanelSize size = SizeOf(state);
  if (state == ssLanEnterHost) size.height = HostPanelHeight(th, buttonHeight);
  // The waiting server grows by its info lines, and widens for a long one.
  infoLines = state == ssLanWaitClient ? ServerLines() : std::vector<std::string>{};
  const int infoHeight = static_cast<int>(infoLines.size()) * (th + kInfoLineGap);
  size.height += infoHeight;
  for (const std::string& line : infoLines)
    size.width = std::max(size.width, view.TextWidth(line) + 2 * kInfoMargin);
  panelWidth = static_cast<float>(size.width);
  panelHeight = static_cast<float>(size.height);
  const int h = size.height;
  const int bh = buttonHeight;
  const int cy = CentreY();
  const int stackLow = cy + h / 2 - kStackBottomGap - bh;
  const int fieldTop = cy - h / 2 + kFieldTopOffset;

  screen.promptColour = clBlack;
  screen.promptText.clear();
  promptVisible = false;
  showsEditField = false;
  dialModeVisible = false;
  serverListVisible = false;

  // The field (or the port list) under the prompt, as wide as the prompt
  // unless a width is given.
  const auto placeField = [&](TPanelField field, int width) {
    PlaceField(field, fieldTop, width);
    promptTop = fieldTop - th - 2;
  };
  const auto prompt = [&](const std::string& text) {
    screen.promptText = text;
    promptVisible = true;
  };

  switch (state) {
    case ssMainMenu:
      SetButton(btnPanelMid, kMainMenuModem, cy);
      SetButton(btnPanelTop, kMainMenuLan, cy - bh);
      break;
    case ssLanMenu: {
      const int top = cy - bh - bh / 2;
      SetButton(btnPanelTop, kServerCaption, top);
      SetButton(btnPanelMid, kConnectCaption, top + bh);
      SetButton(btnPanelLow, kBackCaption, top + 2 * bh);
      break;
    }
    case ssLanWaitClient:
    case ssModemWaitCall:
      prompt(kWaitingForCallText);
      promptTop = cy - h / 2 + kWaitingPromptTop;
      SetButton(btnPanelLow, kBackCaption, stackLow);
      // The lines sit where the empty space between the prompt and "Назад"
      // was, with as much space above and below them as the screen without
      // them has there in all.
      infoTop = promptTop + th + (stackLow - (promptTop + th) - infoHeight) / 2;
      break;
    case ssModemDialling:
      prompt(kDiallingText);
      promptTop = cy - h / 2 + kWaitingPromptTop;
      SetButton(btnPanelLow, kBackCaption, stackLow);
      break;
    case ssLanEnterHost:
      prompt(kHostPromptText);
      view.SetFieldText(settings.serverAddress);
      placeField(pfText, view.TextWidth(screen.promptText));
      showsEditField = true;
      SetButton(btnPanelLow, kBackCaption, stackLow);
      SetButton(btnPanelMid, kOkCaption, stackLow - bh);
      confirmFollowsField = true;
      serverListVisible = true;
      serverListTop = fieldTop + kEntryHeight + kServerListGap;
      serverRowHeight = th + kServerRowGap;
      break;
    case ssModemMenu:
      prompt(kModemPortPromptText);
      placeField(pfPortList, view.TextWidth(screen.promptText));
      SetButton(btnPanelLow, kBackCaption, stackLow);
      SetButton(btnPanelMid, kConnectCaption, stackLow - bh);
      SetButton(btnPanelTop, kWaitForCallCaption, stackLow - 2 * bh);
      break;
    case ssModemEnterNumber:
      prompt(kPhonePromptText);
      view.SetFieldText(settings.phoneNumber);
      placeField(pfText, view.TextWidth(screen.promptText));
      showsEditField = true;
      SetButton(btnPanelLow, kBackCaption, stackLow);
      SetButton(btnPanelMid, kOkCaption, stackLow - bh);
      dialModeText = settings.pulseDialling ? kPulseDiallingText : kToneDiallingText;
      dialModeTop = fields[pfText].top + fields[pfText].height + kSwitchBelowField;
      dialModeWidth = view.TextWidth(dialModeText);
      dialModeHeight = th;
      dialModeVisible = true;
      break;
    case ssPlayerSetup: {
      std::string name = match ? match->playerName : settings.playerName;
      if (IsBlankText(name)) name = suggestedPlayerName;
      view.SetFieldText(name);
      if (screen.newGameRequested) {
        prompt(kAwaitingConsentText);
        promptTop = cy - th / 2;
      } else {
        prompt(kNamePromptText);
        placeField(pfText, kNameFieldWidth);
        showsEditField = true;
        SetButton(btnPanelLow, kBlackCaption, stackLow);
        SetButton(btnPanelMid, kWhiteCaption, stackLow - bh);
        confirmFollowsField = true;
      }
      break;
    }
    case ssResumeWait:
      prompt(kResumeWaitText);
      promptTop = cy - h / 2 + kWaitingPromptTop;
      SetButton(btnPanelLow, kBackCaption, stackLow);
      break;
    case ssNewGameQuery:
      prompt(NewGameQueryText(match ? match->opponentName : std::string()));
      promptTop = cy - h / 2 + kQueryPromptTop;
      SetButton(btnPanelLow, kNoCaption, stackLow);
      SetButton(btnPanelMid, kYesCaption, stackLow - bh);
      break;
    default:
      break;
  }
  shownNotice.clear();
  UpdateConfirmButtons();
  CentreDialogTexts();
}

std::vector<std::string> TScreenFlow::ServerLines() const {
  if (!links) return {};
  std::vector<std::string> addresses = links->ServerAddresses();
  // IPv4 first: the shorter ones, and what a LAN mostly runs on.
  std::stable_partition(addresses.begin(), addresses.end(),
                        [](const std::string& a) { return a.find(':') == std::string::npos; });
  if (addresses.size() > static_cast<std::size_t>(kShownServerAddresses))
    addresses.resize(static_cast<std::size_t>(kShownServerAddresses));
  const int port = links->ServerPort();
  std::vector<std::string> lines;
  if (addresses.empty()) {
    if (port > 0) lines.push_back(ServerPortText(port));
    return lines;
  }
  lines.push_back(addresses.size() == 1 ? kServerAddressCaption : kServerAddressesCaption);
  for (const std::string& address : addresses)
    lines.push_back(port > 0 ? FormatServerAddress(address, port) : address);
  return lines;
}

void TScreenFlow::UpdateConfirmButtons() {
  if (!confirmFollowsField) return;
  const bool hasText = !IsBlankText(view.FieldText());
  switch (screen.screenState) {
    case ssLanEnterHost:
      screen.screenButtons[btnPanelMid].visible = hasText;
      break;
    case ssPlayerSetup:
      screen.screenButtons[btnPanelLow].visible = hasText;
      screen.screenButtons[btnPanelMid].visible = hasText;
      break;
    default:
      break;
  }
}

void TScreenFlow::FieldTextChanged() {
  if (!confirmFollowsField) return;
  const auto shown = [this] {
    return std::pair{screen.screenButtons[btnPanelLow].visible,
                     screen.screenButtons[btnPanelMid].visible};
  };
  const auto before = shown();
  UpdateConfirmButtons();
  if (shown() != before) PaintDialogPanel(true);
}

void TScreenFlow::FieldEntered() {
  if (!screen.panelShown || screen.panelInTransition) return;
  if (screen.screenState != ssLanEnterHost && screen.screenState != ssModemEnterNumber) return;
  const TScreenButton& ok = screen.screenButtons[btnPanelMid];
  if (ok.visible && ok.enabled) PanelButtonClicked(btnPanelMid);
}

void TScreenFlow::CentreDialogTexts() {
  const int cx = CentreX();
  promptLeft = cx - view.TextWidth(screen.promptText) / 2;
  for (int i = btnPanelLow; i <= btnPanelTop; ++i)
    screen.screenButtons[i].left = cx - buttonWidth / 2;
  for (TFieldPlace& field : fields) field.left = cx - field.width / 2;
  dialModeLeft = cx - view.TextWidth(dialModeText) / 2;
  LayOutServerRows();
  view.FieldsChanged();
}

void TScreenFlow::LayoutMoved(int dx) {
  panelRect.left += dx;
  panelRect.right += dx;
  CentreDialogTexts();
}

void TScreenFlow::HideDialogFields() {
  for (int i = btnPanelLow; i <= btnPanelTop; ++i) screen.screenButtons[i].visible = false;
  for (TFieldPlace& field : fields) field.shown = false;
  view.FieldsChanged();
  promptVisible = false;
  dialModeVisible = false;
  infoLines.clear();
  serverListVisible = false;
  serverRows.clear();
  confirmFollowsField = false;
  panelHeight = 0;
}

void TScreenFlow::PaintDialogPanel(bool copyToWindow) {
  if (!screen.panelShown || !view.CanDraw()) return;
  view.PaintPanel(copyToWindow);
}

void TScreenFlow::VanishPanel() {
  StopServerSearch();
  timers.FreeTimers(tagDialogPanel);
  panelClosing = false;
  for (TFieldPlace& field : fields) field.shown = false;
  view.FieldsChanged();
  if (!view.CanDraw()) return;
  view.ClearPanel();
  view.CopyBoardToWindow();
}

// ---------------------------------------------------------------------------
// Opening actions

void TScreenFlow::RunOpeningAction(int state) {
  switch (state) {
    case ssMainMenu:
      if (links) links->CloseAllLinks();
      break;
    case ssLanMenu:
      if (links) links->CloseLanSockets();
      break;
    case ssLanWaitClient:
      linkScreen = state;
      if (links) links->StartLanServer();
      // The port is known for sure now. A port that could not be listened
      // on has taken the lines away.
      if (!infoLines.empty()) {
        std::vector<std::string> lines = ServerLines();
        if (lines.size() == infoLines.size()) infoLines = std::move(lines);
      }
      break;
    case ssLanEnterHost:
      linkScreen = state;
      fields[pfText].shown = true;
      view.FieldsChanged();
      if (links) {
        links->CloseLanSockets();
        // The list fills while the screen stays open.
        searchingServers = true;
        links->StartServerSearch();
      }
      break;
    case ssModemMenu: {
      int& port = settings.modemPort;
      if (port < kFirstModemPort || port > kModemPortCount) {
        // COM3 when it opens, else COM1.
        port = kFirstModemPort;
        if (links) links->ChooseDefaultModemPort();
      }
      fields[pfPortList].shown = true;
      view.FieldsChanged();
      if (links) links->CloseAllLinks();
      break;
    }
    case ssModemWaitCall:
      linkScreen = state;
      // A port that cannot be opened shows its error in red and nothing is
      // dialled; "Назад" leads on.
      if (links) links->StartAnswerMode();
      break;
    case ssModemDialling:
      linkScreen = state;
      if (links) links->StartDialling(view.FieldText());
      break;
    case ssModemEnterNumber:
      fields[pfText].shown = true;
      view.FieldsChanged();
      if (links) {
        links->CloseAllLinks();
        links->CancelModemCommand();
      }
      break;
    case ssPlayerSetup:
      fields[pfText].shown = match ? match->PlayerSetupOpened() : !screen.newGameRequested;
      view.FieldsChanged();
      break;
    default:
      break;
  }
}

void TScreenFlow::ccomportChange(int itemIndex) {
  if (itemIndex < 0) return;
  settings.modemPort = itemIndex + 1;
}

// ---------------------------------------------------------------------------
// Panel buttons

void TScreenFlow::GoTo(int state) {
  screen.screenState = state;
  OpenDialogPanel();
}

// "Назад" from a screen that waits for a connection: the links close at
// the click, not when the next screen has opened, so that a connection
// completing during the panel's course cannot start a match on it.
void TScreenFlow::Back(int state, bool modem) {
  if (links) {
    if (modem)
      links->CloseAllLinks();
    else
      links->CloseLanSockets();
  }
  GoTo(state);
}

void TScreenFlow::PanelButtonClicked(int index) {
  const bool low = index == btnPanelLow;
  const bool mid = index == btnPanelMid;
  const bool top = index == btnPanelTop;
  switch (screen.screenState) {
    case ssMainMenu:
      if (mid) GoTo(ssModemMenu);
      if (top) GoTo(ssLanMenu);
      break;
    case ssLanMenu:
      if (low) GoTo(ssMainMenu);
      if (mid) GoTo(ssLanEnterHost);
      if (top) GoTo(ssLanWaitClient);
      break;
    case ssLanWaitClient:
      if (low) Back(ssLanMenu, false);
      break;
    case ssLanEnterHost:
      if (low) Back(ssLanMenu, false);
      if (mid) {
        // An empty address starts nothing; "ОК" goes either way, so that
        // a second attempt cannot start while one runs, and stays away
        // while the field is edited until the attempt has failed.
        const std::string address = view.FieldText();
        confirmFollowsField = false;
        screen.screenButtons[btnPanelMid].visible = false;
        if (!IsBlankText(address)) {
          // Kept as typed.
          settings.serverAddress = address;
          // A new attempt makes an old failure notice stale.
          timers.FreeTimers(tagRestorePrompt);
          if (links) links->ConnectToServer(address);
        }
        PaintDialogPanel(true);
      }
      break;
    case ssModemMenu:
      if (low) GoTo(ssMainMenu);
      if (mid) GoTo(ssModemEnterNumber);
      if (top) GoTo(ssModemWaitCall);
      break;
    case ssModemWaitCall:
      if (low) Back(ssModemMenu, true);
      break;
    case ssModemEnterNumber:
      if (low) GoTo(ssModemMenu);
      if (mid) {
        settings.phoneNumber = view.FieldText();
        GoTo(ssModemDialling);
      }
      break;
    case ssModemDialling:
      if (low) Back(ssModemEnterNumber, true);
      break;
    case ssPlayerSetup:
      if (low) PickColour(kBlack);
      if (mid) PickColour(kWhite);
      break;
    case ssNewGameQuery:
      if (match && (low || mid)) match->AnswerNewGameQuery(mid);
      break;
    case ssResumeWait:
      if (match && low) match->StopResumeWait();
      break;
    default:
      break;
  }
}

TPickResult TScreenFlow::PickColour(int colour) {
  if (!match) return prRefused;
  // No name, no pick: the opponent would see a colour without a player.
  const std::string name = TrimmedText(view.FieldText());
  if (name.empty()) return prRefused;
  const TPickResult result = match->PickColour(colour, name);
  if (result != prRefused) confirmFollowsField = false;
  if (result != prWaitingForOpponent) return result;
  // "Ожидание другого игрока", centred both ways, without the field.
  promptLeft = CentreX() - view.TextWidth(screen.promptText) / 2;
  promptTop = CentreY() - view.TextHeight() / 2;
  fields[pfText].shown = false;
  view.FieldsChanged();
  promptVisible = true;
  PaintDialogPanel(true);
  return result;
}

bool TScreenFlow::DialModeClicked(int X, int Y) {
  if (!dialModeVisible) return false;
  const bool inBand = dialModeLeft - kDialModeBand < X && X < dialModeLeft + dialModeWidth &&
                      dialModeTop < Y && Y < dialModeTop + dialModeHeight;
  if (!inBand) return false;
  bool& pulse = settings.pulseDialling;
  pulse = !pulse;
  dialModeText = pulse ? kPulseDiallingText : kToneDiallingText;
  CentreDialogTexts();
  PaintDialogPanel(true);
  return true;
}

// ---------------------------------------------------------------------------
// Servers found on the LAN

void TScreenFlow::StopServerSearch() {
  if (searchingServers) {
    searchingServers = false;
    if (links) links->StopServerSearch();
  }
  foundServers.clear();
  hoveredServerRow = -1;
}

std::string TScreenFlow::Elided(const std::string& text, int room) const {
  if (view.TextWidth(text) <= room) return text;
  std::string cut = text;
  while (!cut.empty()) {
    // Back to the start of the last character.
    std::size_t end = cut.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80) --end;
    cut.resize(end);
    if (view.TextWidth(cut + kEllipsis) <= room) return cut + kEllipsis;
  }
  return {};
}

void TScreenFlow::LayOutServerRows() {
  serverRows.clear();
  serverListNote.clear();
  if (!serverListVisible) return;
  const int th = view.TextHeight();
  const int w = Trunc(panelWidth);
  const int left = CentreX() - w / 2 + kServerListMargin;
  const int right = CentreX() - w / 2 + w - kServerListMargin;
  serverListCaption = kFoundServersCaption;
  serverListCaptionLeft = left;
  const int rowsTop = serverListTop + th + kServerCaptionGap;
  serverListRect = TRect{left, rowsTop, right, rowsTop + kShownFoundServers * serverRowHeight};
  const std::size_t shown =
      std::min(foundServers.size(), static_cast<std::size_t>(kShownFoundServers));
  if (hoveredServerRow >= static_cast<int>(shown)) hoveredServerRow = -1;
  for (std::size_t i = 0; i < shown; ++i) {
    const TFoundServer& server = foundServers[i];
    TServerRow row;
    row.address = FormatServerAddress(server.host, server.port);
    row.addressLeft = right - kServerRowPadding - view.TextWidth(row.address);
    row.nameLeft = left + kServerRowPadding;
    row.name = Elided(server.name, row.addressLeft - kServerNameGap - row.nameLeft);
    row.top = rowsTop + static_cast<int>(i) * serverRowHeight + kServerRowGap / 2;
    row.colour = static_cast<int>(i) == hoveredServerRow ? clBlue : clBlack;
    serverRows.push_back(std::move(row));
  }
  if (shown == 0) {
    serverListNote = kSearchingServersText;
    serverListNoteLeft = CentreX() - view.TextWidth(serverListNote) / 2;
    serverListNoteTop = rowsTop + kServerRowGap / 2;
  }
}

void TScreenFlow::ShowFoundServers(const std::vector<TFoundServer>& servers) {
  if (!searchingServers) return;  // a late report of a search that has ended
  foundServers = servers;
  if (!serverListVisible) return;
  LayOutServerRows();
  // An opening panel shows the list when it has opened.
  if (!screen.panelInTransition) PaintDialogPanel(true);
}

int TScreenFlow::ServerRowAt(int X, int Y) const {
  if (!serverListVisible || !screen.panelShown) return -1;
  const TRect& band = serverListRect;
  if (!(band.left < X && X < band.right && band.top <= Y && Y < band.bottom) ||
      serverRowHeight <= 0)
    return -1;
  const int row = (Y - band.top) / serverRowHeight;
  return row < static_cast<int>(serverRows.size()) ? row : -1;
}

bool TScreenFlow::ServerRowClicked(int index, bool twice) {
  if (screen.screenState != ssLanEnterHost || !serverListVisible || screen.panelInTransition)
    return false;
  if (index < 0 || index >= static_cast<int>(serverRows.size())) return false;
  view.SetFieldText(serverRows[static_cast<std::size_t>(index)].address);
  FieldTextChanged();
  // "ОК" only where it shows: not while an attempt runs.
  if (twice) FieldEntered();
  return true;
}

bool TScreenFlow::HoverServerRows(int X, int Y) {
  const int row = screen.panelInTransition ? -1 : ServerRowAt(X, Y);
  if (row == hoveredServerRow) return false;
  hoveredServerRow = row;
  for (std::size_t i = 0; i < serverRows.size(); ++i)
    serverRows[i].colour = static_cast<int>(i) == row ? clBlue : clBlack;
  PaintDialogPanel(true);
  return true;
}

// ---------------------------------------------------------------------------
// What the links report

void TScreenFlow::ShowPrompt(const std::string& text, TColor colour, bool centre) {
  screen.promptColour = colour;
  screen.promptText = text;
  if (centre) CentreDialogTexts();
  PaintDialogPanel(true);
}

void TScreenFlow::ShowNotice(const std::string& text, bool centre, int holdMs) {
  shownNotice = text;
  ShowPrompt(text, clRed, centre);
  timers.FreeTimers(tagRestorePrompt);
  timers.CreateTimer(tagRestorePrompt, holdMs, [this] { RestoreHostPrompt(); });
}

void TScreenFlow::LinkEvent(const TLinkEvent& event) {
  if (IsConnectFailure(event.kind)) {
    if (!screen.panelShown || screen.screenState != ssLanEnterHost) return;
    // The program's first text is not re-centred: it starts where the
    // prompt started. The others are centred as the screens' texts are.
    ShowNotice(ConnectFailureText(event.kind), event.kind != leConnectFailed, kRestorePromptMs);
    return;
  }
  switch (event.kind) {
    case leNotZervik: {
      // The match has closed the link: back to where it was made, to try
      // again, with the reason on that screen once it has opened.
      const int back = ScreenAfterNoZervik(linkScreen);
      openingNotice = kNotZervikText;
      noticeScreen = back;
      timers.FreeTimers(tagRestorePrompt);
      GoTo(back);
      return;
    }
    case lePortTaken:
    case lePortUnavailable:
      if (screen.screenState != ssLanWaitClient) return;
      // Nobody can connect: the addresses to connect to go.
      infoLines.clear();
      ShowPrompt(
          event.kind == lePortTaken ? PortTakenText(event.port) : PortUnavailableText(event.port),
          clRed, true);
      return;
    case lePortNotFound:
      ShowPrompt(PortNotFoundText(event.portName), clRed, true);
      return;
    case leRinging:
      // The colour stays as it was.
      ShowPrompt(kRingText, screen.promptColour, true);
      return;
    case leCallerHungUp:
      ShowPrompt(kWaitingForCallText, clBlack, true);
      return;
    case leBusy:
      ShowPrompt(kBusyText, clRed, true);
      return;
    case leInitFailed:
      ShowPrompt(kInitFailedText, clRed, true);
      return;
    case leNoCarrier:
      ShowPrompt(kNoCarrierText, clRed, true);
      return;
    case leNoDialTone:
      ShowPrompt(kNoDialToneText, clRed, true);
      return;
    case leModemError:
      ShowPrompt(kModemErrorText, clRed, true);
      return;
    case leVoice:
      ShowPrompt(kVoiceText, clRed, true);
      return;
    case leNoAnswer:
      ShowPrompt(kNoAnswerText, clRed, true);
      return;
    default:
      return;
  }
}

void TScreenFlow::RestoreHostPrompt() {
  timers.FreeTimers(tagRestorePrompt);
  // Only a notice still on show gives way: the screen may have changed,
  // or something newer may stand there.
  if (shownNotice.empty() || screen.promptText != shownNotice) return;
  shownNotice.clear();
  if (screen.screenState == ssLanEnterHost) {
    // "ОК" again, for the corrected address (or the same one).
    confirmFollowsField = true;
    screen.screenButtons[btnPanelMid].visible = true;
    UpdateConfirmButtons();
  }
  ShowPrompt(PromptOf(screen.screenState), clBlack, true);
}

// ---------------------------------------------------------------------------
// The course

void TScreenFlow::DrawFrame() {
  // Kept inside the panel: steps of a twentieth of a size that is no
  // multiple of five add up with a rounding error, and a frame a pixel
  // past the panel would leave its outline on the board.
  const TRect frame{
      std::max(Trunc(animLeft), panelRect.left), std::max(Trunc(animTop), panelRect.top),
      std::min(Trunc(animRight), panelRect.right), std::min(Trunc(animBottom), panelRect.bottom)};
  view.DrawPanelFrame(panelRect, frame);
}

void TScreenFlow::OpenDialogPanel() {
  ++transitionsBegun;
  // Whatever screen comes next, the address screen's list goes.
  StopServerSearch();
  const bool closingRuns =
      screen.panelInTransition && panelClosing && timers.HasTimer(tagDialogPanel);
  screen.panelInTransition = true;
  for (int i = btnPanelLow; i <= btnPanelTop; ++i) screen.screenButtons[i].enabled = false;
  if (!closingRuns) {
    // The panel now on the board (possibly 0 x 0) is what shrinks.
    const float w = panelWidth;
    const float h = panelHeight;
    const int cx = CentreX();
    const int cy = CentreY();
    animLeft = static_cast<float>(cx) - w / 2;
    animRight = static_cast<float>(cx) + w / 2;
    animTop = static_cast<float>(cy) - h / 2;
    animBottom = static_cast<float>(cy) + h / 2;
    panelRect = CurrentPanelRect();
    view.KeepClosingPicture(panelRect);
    screen.panelShown = true;
    // A twentieth of the size per edge: 10 % of the width and height a tick.
    animStepX = w / 20;
    animStepY = h / 20;
    panelClosing = true;
  }
  // A closing already under way simply goes on towards the new screen;
  // either way one timer drives the animation, never two.
  timers.FreeTimers(tagDialogPanel);
  timers.CreateTimer(tagDialogPanel, kPanelTickMs, [this] { DialogPanelTick(); });
  HideDialogFields();
}

void TScreenFlow::DialogPanelTick() {
  if (!view.CanDraw()) return;  // the window has not been shown yet
  Tick();
}

void TScreenFlow::Tick() {
  if (panelClosing) {
    if (animTop < animBottom) {
      animLeft += animStepX;
      animTop += animStepY;
      animRight -= animStepX;
      animBottom -= animStepY;
      DrawFrame();
      return;
    }
    const int state = screen.screenState;
    if (state == ssStartGame || state == ssBoardOnly) {
      FinishClosing(state);
      return;
    }
    LayOutNewScreen();
    return;
  }
  if (animBottom - animTop < panelHeight) {
    animLeft -= animStepX;
    animTop -= animStepY;
    animRight += animStepX;
    animBottom += animStepY;
    DrawFrame();
    return;
  }
  FinishOpening();
}

void TScreenFlow::FinishClosing(int state) {
  timers.FreeTimers(tagDialogPanel);
  const int transition = transitionsBegun;
  screen.panelShown = false;
  view.ClearPanel();
  if (state == ssStartGame) ++gamesStarted;
  if (match) {
    if (state == ssStartGame)
      match->StartGamePanelClosed();
    else
      match->BoardOnlyPanelClosed();
  } else if (game.services.view) {
    game.services.view->RedrawPieces(1);
  }
  view.CopyBoardToWindow();
  if (transition != transitionsBegun) return;
  screen.panelInTransition = false;
  if (screenOpened) screenOpened(state);
}

void TScreenFlow::LayOutNewScreen() {
  SetUpDialogScreen();
  panelRect = CurrentPanelRect();
  view.KeepOpeningPicture(panelRect, showsEditField);
  animStepX = panelWidth / 20;
  animStepY = panelHeight / 20;
  const int cx = CentreX();
  const int cy = CentreY();
  animLeft = static_cast<float>(cx) - animStepX;
  animRight = static_cast<float>(cx) + animStepX;
  animTop = static_cast<float>(cy) - animStepY;
  animBottom = static_cast<float>(cy) + animStepY;
  panelClosing = false;
}

void TScreenFlow::FinishOpening() {
  // Freed first: an opening action may start the next transition, whose
  // timer must live on.
  timers.FreeTimers(tagDialogPanel);
  const int transition = transitionsBegun;
  RunOpeningAction(screen.screenState);
  if (transition != transitionsBegun) return;
  for (int i = btnPanelLow; i <= btnPanelTop; ++i) screen.screenButtons[i].enabled = true;
  if (!openingNotice.empty()) {
    const std::string notice = std::move(openingNotice);
    openingNotice.clear();
    // A screen without a prompt (the main menu) has no place for it.
    if (screen.screenState == noticeScreen && !PromptOf(noticeScreen).empty()) {
      if (screen.screenState == ssLanEnterHost) {
        // As after a failed attempt: "ОК" comes back with the prompt.
        confirmFollowsField = false;
        screen.screenButtons[btnPanelMid].visible = false;
      }
      promptVisible = true;
      ShowNotice(notice, true, kReturnNoticeMs);
    }
  }
  if (match) match->ApplyDeferredClaim();
  PaintDialogPanel(true);
  screen.panelInTransition = false;
  if (screenOpened) screenOpened(screen.screenState);
}

}  // namespace zervik

// The dialog screens without their pixels: which screen is shown, what it
// holds (prompt, buttons, field, the tone/pulse switch) and where each
// thing lies, what runs when it has opened, where each button leads, and
// the course of every change of screen on the Tag 34 timer: the old panel
// shrinks to the board centre over ten ticks, the new one is laid out on
// the eleventh, grows over nine and opens on the twenty-first, when the
// screen's opening action runs.
//
// The window and the headless copy run this same flow. The window's view
// draws the frames and moves its real fields; the headless view draws
// nothing. Text widths come from the view, so the layout is the window's
// wherever the view measures like the window.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/types.h"
#include "protocol/discovery.h"
#include "protocol/link_control.h"
#include "protocol/match.h"
#include "protocol/screen_state.h"

namespace zervik {

class TGame;
class TTimers;
struct TSettings;

inline constexpr int kPanelWidth = 240;
inline constexpr int kQueryPanelWidth = 300;
inline constexpr int kNameFieldWidth = 200;
inline constexpr int kFieldWidth = 200;
inline constexpr int kEntryHeight = 18;
inline constexpr int kComboHeight = 21;
// The switch band reaches this far left of the switch text (it covers most
// of the glyph drawn there).
inline constexpr int kDialModeBand = 13;
inline constexpr int kDialModeGlyphGap = 5;
// The server's waiting screen shows at most this many of its addresses.
inline constexpr int kShownServerAddresses = 3;
// The address screen lists this many of the servers found on the LAN, and
// is this wide to hold a name beside an address.
inline constexpr int kShownFoundServers = 4;
inline constexpr int kHostPanelWidth = 300;
// Serial ports offered on the modem screen: COM1 ... COM6.
inline constexpr int kFirstModemPort = 1;
inline constexpr int kModemPortCount = 6;

// The two fields a screen may show: the text field `eip` (address, number,
// name) and the port list `ccomport`.
enum TPanelField : int { pfText = 0, pfPortList = 1 };

struct TFieldPlace {
  int left = 0;
  int top = 0;
  int width = kFieldWidth;
  int height = kEntryHeight;
  bool shown = false;
};

// What the flow asks of whatever shows it.
class IPanelView {
 public:
  virtual ~IPanelView() = default;
  // ---- Measures of the window's font ----
  virtual int TextWidth(const std::string& text) const = 0;
  virtual int TextHeight() const = 0;
  // ---- Pictures of the course ----
  // Whether there is a board to draw on yet (the window has been shown).
  virtual bool CanDraw() const = 0;
  // The panel now on the board, inside `rect`, is what shrinks.
  virtual void KeepClosingPicture(const TRect& rect) = 0;
  // The new screen has been laid out inside `rect`: keep what lies under
  // it, draw it there (with a picture of the text field when it shows
  // one) and keep that picture for the frames that grow it.
  virtual void KeepOpeningPicture(const TRect& rect, bool fieldPicture) = 0;
  // One frame of the course: the board under `rect` restored and the
  // panel's picture stretched into `frame` (empty: nothing).
  virtual void DrawPanelFrame(const TRect& rect, const TRect& frame) = 0;
  // The screen as it stands, drawn over the board.
  virtual void PaintPanel(bool copyToWindow) = 0;
  // The bare board copied over the panel's place.
  virtual void ClearPanel() = 0;
  virtual void CopyBoardToWindow() = 0;
  // ---- The fields ----
  // Shows, hides and places the fields as `fields` of the flow say.
  virtual void FieldsChanged() = 0;
  virtual std::string FieldText() const = 0;
  virtual void SetFieldText(const std::string& text) = 0;
};

class TScreenFlow final : public IDialogPanel {
 public:
  // Everything handed in must outlive the flow. The match and the link
  // actions may be plugged in later; without a match the screens only lead
  // from one to another, without links nothing is opened.
  TScreenFlow(TGame& game, TScreenData& screen, TSettings& settings, TTimers& timers,
              IPanelView& view);
  ~TScreenFlow() override;
  TScreenFlow(const TScreenFlow&) = delete;  // the timer's handler points here
  TScreenFlow& operator=(const TScreenFlow&) = delete;

  void SetMatch(TMatch* value) { match = value; }
  void SetLinks(ILinkActions* value) { links = value; }

  // Called when a screen has opened (its opening action has run) or the
  // panel has closed to ssStartGame or ssBoardOnly.
  std::function<void(int screenState)> screenOpened;

  // ---- IDialogPanel ----
  void OpenDialogPanel() override;
  void PaintDialogPanel(bool copyToWindow) override;
  void CentreDialogTexts() override;
  void HideDialogFields() override;
  void VanishPanel() override;

  // ---- The course ----
  void DialogPanelTick();
  // Lays out the screen named by screenState (sizes, prompt, buttons,
  // field, switch), without drawing.
  void SetUpDialogScreen();

  // ---- The player ----
  // Panel button 5, 6 or 7 was clicked while visible and enabled.
  void PanelButtonClicked(int index);
  // "Белые" (0) or "Черные" (1) with the name in the field.
  TPickResult PickColour(int colour);
  // A left press at (X, Y): toggles the tone/pulse switch when the point is
  // in its band. Returns whether it toggled.
  bool DialModeClicked(int X, int Y);
  // The port list's choice: items 0 .. 5 are COM1 .. COM6.
  void ccomportChange(int itemIndex);
  // The text field's text changed (typed, pasted or set): the buttons that
  // confirm it ("ОК" on the address screen, the colours on the name screen)
  // show only while it holds more than spaces.
  void FieldTextChanged();
  // Enter in the text field: "ОК", where the screen shows one.
  void FieldEntered();

  // ---- Servers found on the LAN (the address screen) ----
  // What the search has found by now, in the order it found them.
  void ShowFoundServers(const std::vector<TFoundServer>& servers);
  // The row of the list at (X, Y), or -1.
  int ServerRowAt(int X, int Y) const;
  // A click on row `index` puts the server's "address:port" into the field;
  // a double click (`twice`) then connects as "ОК" does, where "ОК" shows.
  // Returns whether the row took the click.
  bool ServerRowClicked(int index, bool twice);
  // The mouse is at (X, Y): the row under it turns blue. Returns whether
  // a row changed colour.
  bool HoverServerRows(int X, int Y);

  // ---- What the links report ----
  void LinkEvent(const TLinkEvent& event) override;
  // Handler of the Tag 35 timer: the prompt of the screen comes back in
  // place of a notice it still shows (and "ОК" on the address screen).
  void RestoreHostPrompt();

  // ---- Geometry ----
  int CentreX() const;
  int CentreY() const;
  // The whole panel of the current size, centred on the board.
  TRect CurrentPanelRect() const;
  bool ShowsEditField() const { return showsEditField; }
  // The layout moved the board `dx` pixels: the panel, its texts and its
  // fields follow.
  void LayoutMoved(int dx);

  // ---- Panel state ----
  float panelWidth = 0;
  float panelHeight = 0;
  TRect panelRect;  // where the course draws
  bool panelClosing = false;
  float animLeft = 0, animTop = 0, animRight = 0, animBottom = 0;
  float animStepX = 0, animStepY = 0;
  bool promptVisible = false;
  int promptLeft = 0;
  int promptTop = 0;
  std::string dialModeText;
  bool dialModeVisible = false;
  int dialModeLeft = 0, dialModeTop = 0, dialModeWidth = 0, dialModeHeight = 0;
  // Lines under the prompt, each centred, the first at infoTop, one text
  // height and kInfoLineGap apart: where a client reaches the waiting server.
  std::vector<std::string> infoLines;
  int infoTop = 0;
  static constexpr int kInfoLineGap = 2;
  // The list of servers found on the LAN, under the address field: a
  // caption, then one row per server (its name at the left, its address at
  // the right) in a band of kShownFoundServers rows; while none is found,
  // a note in the first row.
  struct TServerRow {
    std::string name;     // cut with "…" to leave room for the address
    std::string address;  // "host:port", as the field takes it
    int nameLeft = 0;
    int addressLeft = 0;
    int top = 0;  // of the texts
    TColor colour = clBlack;
  };
  std::vector<TFoundServer> foundServers;
  bool serverListVisible = false;
  std::string serverListCaption;
  int serverListCaptionLeft = 0;
  int serverListTop = 0;  // of the caption
  std::vector<TServerRow> serverRows;
  std::string serverListNote;
  int serverListNoteLeft = 0;
  int serverListNoteTop = 0;
  TRect serverListRect;  // the band of the rows
  int serverRowHeight = 0;
  int hoveredServerRow = -1;
  // The name offered on the name screen while none has been used (the
  // system user's name, say).
  std::string suggestedPlayerName;
  std::array<TFieldPlace, 2> fields{TFieldPlace{0, 0, kFieldWidth, kEntryHeight, false},
                                    TFieldPlace{0, 0, kFieldWidth, kComboHeight, false}};
  // The size of the buttons' face (the bitmap's, once it is loaded).
  int buttonWidth = kButtonWidth;
  int buttonHeight = kButtonHeight;
  // Transitions begun so far; an opening action that starts another one
  // leaves the new one alone.
  int transitionsBegun = 0;
  // Games started by the closing panel (ssStartGame).
  int gamesStarted = 0;

 private:
  void Tick();
  void FinishClosing(int state);
  void LayOutNewScreen();
  void FinishOpening();
  void DrawFrame();
  void RunOpeningAction(int state);
  void GoTo(int state);
  void Back(int state, bool modem);
  void SetButton(int index, const char* caption, int top);
  void ShowPrompt(const std::string& text, TColor colour, bool centre);
  // A red notice in place of the prompt until the Tag 35 timer brings the
  // prompt back after `holdMs`.
  void ShowNotice(const std::string& text, bool centre, int holdMs);
  void PlaceField(TPanelField field, int top, int width);
  std::vector<std::string> ServerLines() const;
  void UpdateConfirmButtons();
  void LayOutServerRows();
  void StopServerSearch();
  // `text` cut at a character with "…" so that it is at most `room` wide.
  std::string Elided(const std::string& text, int room) const;

  // The screen the last link was made from, and where the screens go back
  // to when the program at the other end turns out to be no Zervik.
  int linkScreen = ssMainMenu;
  // A notice for the screen `noticeScreen` once it has opened.
  std::string openingNotice;
  int noticeScreen = ssMainMenu;
  // The notice that stands in for the screen's prompt.
  std::string shownNotice;
  // The screen's confirming buttons follow the field's text.
  bool confirmFollowsField = false;
  // The links search for servers for the address screen.
  bool searchingServers = false;

  TGame& game;
  TScreenData& screen;
  TSettings& settings;
  TTimers& timers;
  IPanelView& view;
  TMatch* match = nullptr;
  ILinkActions* links = nullptr;
  bool showsEditField = false;
};

}  // namespace zervik

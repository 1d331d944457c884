#include "screens/menu_bar.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QStyleHints>
#include <chrono>

#include "flow/screen_flow.h"
#include "links/lan_link.h"
#include "protocol/match.h"
#include "protocol/screen_texts.h"
#include "shell/form1.h"

namespace zervik {

TMenuBar::TMenuBar(TForm1& form, TMatch& match, TScreenFlow& panel, TLanLink* lan)
    : form(form), match(match), panel(panel), lan(lan) {
  askExitQuestion = [&form] {
    std::unique_ptr<QMessageBox> box = MakeExitQuestion(&form);
    return box->exec() == QMessageBox::Yes;
  };
  closeWindow = [&form] { form.close(); };
  pressClockMs = [] {
    using namespace std::chrono;
    return static_cast<std::int64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  };
}

std::unique_ptr<QMessageBox> MakeExitQuestion(QWidget* parent) {
  // The buttons are the standard Yes and No, which Qt's translations name
  // "Да" and "Нет".
  return std::make_unique<QMessageBox>(QMessageBox::NoIcon, QString(),
                                       QString::fromUtf8(kExitQuestion),
                                       QMessageBox::Yes | QMessageBox::No, parent);
}

bool TMenuBar::ButtonAt(int i, int X, int Y) const {
  const TScreenButton& button = form.screen.screenButtons[i];
  return button.left < X && X < button.left + form.buttonWidth && button.top < Y &&
         Y < button.top + form.buttonHeight;
}

bool TMenuBar::InsideBoard(int X, int Y) const {
  const TGame& game = form.game;
  return game.boardLeft < X && X < game.boardLeft + game.boardWidth && game.boardTop < Y &&
         Y < game.boardTop + game.boardHeight;
}

void TMenuBar::FormMouseDown(Qt::MouseButton button, int X, int Y) {
  if (button != Qt::LeftButton) return;
  // 1. The pieces. The panel covers the board while it is up: a press on
  //    it belongs to the panel, never to a piece hidden under it.
  //    A press picks an own piece up or sends the selected one here.
  if (!form.screen.panelShown) form.game.BoardPress(X, Y);
  // 2. The button table; a press on an entry is taken even when the entry
  //    cannot act, so it never drags the window.
  bool taken = false;
  for (int i = btnNewGame; i <= btnPanelTop; ++i) {
    if (!ButtonAt(i, X, Y)) continue;
    taken = true;
    const TScreenButton& entry = form.screen.screenButtons[i];
    if (!entry.enabled || !entry.visible) continue;
    if (i <= btnDraw)
      MenuItemClicked(i);
    else
      panel.PanelButtonClicked(i);
  }
  // 3. The tone/pulse switch (not counted as taking the press).
  panel.DialModeClicked(X, Y);
  // 4. A row of the servers found on the LAN: a click fills the address
  //    field, a second one on the same row soon after connects. (The
  //    window hands the second press of a double click in as a press.)
  const int row = panel.ServerRowAt(X, Y);
  if (row >= 0) {
    taken = true;
    const std::int64_t now = pressClockMs();
    const bool twice = row == lastRowPressed &&
                       now - lastRowPressMs <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // A third press starts a new double click.
    lastRowPressed = twice ? -1 : row;
    lastRowPressMs = now;
    panel.ServerRowClicked(row, twice);
  }
  // 5. A free spot outside the board drags the window.
  if (!form.game.pieceDragging && !taken && !InsideBoard(X, Y)) {
    formDragging = true;
    formDragStartX = X;
    formDragStartY = Y;
  }
}

void TMenuBar::FormMouseMove(int X, int Y) {
  form.game.DragPiece(X, Y);
  if (formDragging) form.move(form.x() + X - formDragStartX, form.y() + Y - formDragStartY);
  panel.HoverServerRows(X, Y);
  for (int i = btnNewGame; i <= btnPanelTop; ++i) {
    TScreenButton& entry = form.screen.screenButtons[i];
    if (!entry.enabled) continue;
    if (ButtonAt(i, X, Y)) {
      entry.textColour = clBlue;
    } else if (entry.textColour == clBlue) {
      entry.textColour = clBlack;
    } else {
      continue;
    }
    form.DrawWindowFrame(1);
    if (i >= btnPanelLow) panel.PaintDialogPanel(true);
  }
}

void TMenuBar::FormMouseUp(Qt::MouseButton button, int, int) {
  if (button != Qt::LeftButton) return;
  formDragging = false;
  // The core puts the picture back when the turn went away during the drag.
  if (form.game.pieceDragging) form.game.BoardRelease();
  match.OpenPendingNewGameQuery();
}

void TMenuBar::MenuItemClicked(int index) {
  switch (index) {
    case btnNewGame:
      match.RequestNewGame();
      break;
    case btnOptions:
      form.ShowSkinWindow(0);
      ClearHover();
      break;
    case btnAbout:
      form.ShowSkinWindow(1);
      ClearHover();
      break;
    case btnExit:
      ExitClicked();
      break;
    case btnDraw:
      match.DrawItemClicked();
      break;
    default:
      break;
  }
}

bool TMenuBar::LinkMayBeUp() const {
  if (match.modemLinkUp) return true;
  if (!lan) return false;
  const int state = form.screen.screenState;
  // A server still waiting, or a client still trying, is no link yet.
  return (lan->ServerActive() && state != ssLanWaitClient) ||
         (lan->ClientActive() && state != ssLanEnterHost);
}

// A modal window took the mouse: the caption under it when it opened got no
// leave event and would stay blue.
void TMenuBar::ClearHover() {
  bool panelChanged = false;
  bool changed = false;
  for (int i = btnNewGame; i <= btnPanelTop; ++i) {
    TScreenButton& entry = form.screen.screenButtons[i];
    if (entry.textColour != clBlue) continue;
    entry.textColour = clBlack;
    changed = true;
    panelChanged = panelChanged || i >= btnPanelLow;
  }
  if (changed) form.DrawWindowFrame(1);
  if (panelChanged) panel.PaintDialogPanel(true);
}

void TMenuBar::ExitClicked() {
  if (LinkMayBeUp()) {
    const bool leave = askExitQuestion && askExitQuestion();
    ClearHover();
    if (!leave) return;
    match.LeaveMatch();
  }
  if (closeWindow) closeWindow();
}

}  // namespace zervik

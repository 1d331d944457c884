// The dialog panel's pixels: the screen flow decides what the panel holds
// and where; this view draws it on the main window's board canvas, keeps
// the pictures of the course between ticks (the panel that shrinks, the
// board under the one that grows), and moves the window's real fields.
// The text field takes the keyboard when it appears; what is typed in it
// and Enter go to the flow, which decides what they do.
#pragma once

#include <QImage>
#include <functional>
#include <string>

#include "flow/screen_flow.h"

class QPainter;

namespace zervik {

class TForm1;

class TDialogPanelView final : public IPanelView {
 public:
  // The window must outlive the view; the flow is plugged in once it
  // exists (it needs the view itself).
  explicit TDialogPanelView(TForm1& form);
  void SetFlow(TScreenFlow& value);

  // The name of the user logged in to this machine (USER, LOGNAME, else
  // the home folder's name); empty when none can be found.
  static std::string SystemUserName();

  // Called with every frame of the course drawn (the rectangle the
  // stretched panel picture filled), for whoever watches the animation.
  std::function<void(const TRect& frame)> frameDrawn;

  // ---- IPanelView ----
  int TextWidth(const std::string& text) const override;
  int TextHeight() const override;
  bool CanDraw() const override;
  void KeepClosingPicture(const TRect& rect) override;
  void KeepOpeningPicture(const TRect& rect, bool fieldPicture) override;
  void DrawPanelFrame(const TRect& rect, const TRect& frame) override;
  void PaintPanel(bool copyToWindow) override;
  void ClearPanel() override;
  void CopyBoardToWindow() override;
  void FieldsChanged() override;
  std::string FieldText() const override;
  void SetFieldText(const std::string& text) override;

  // The board picture changed under an open panel (a skin was loaded): the
  // panel must later uncover the new board, not the old one.
  void BoardReloaded();

  QImage panelImage;       // the panel as it shrinks or grows
  QImage panelBackground;  // the board under the panel

 private:
  void PaintEditFieldPicture();
  // The address screen's servers found on the LAN, as the flow laid them out.
  void PaintServerList(QPainter& painter) const;

  TForm1& form;
  TScreenFlow* flow = nullptr;
  bool portListShown = false;
  bool textFieldShown = false;
};

}  // namespace zervik

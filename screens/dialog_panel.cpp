// The dialog panel's drawing on the board canvas and its real fields.
#include "screens/dialog_panel.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>

#include "platform/qt/qt_canvas.h"
#include "shell/form1.h"

namespace zervik {

TDialogPanelView::TDialogPanelView(TForm1& form) : form(form) {}

void TDialogPanelView::SetFlow(TScreenFlow& value) {
  flow = &value;
  QObject::connect(form.eip, &QLineEdit::textChanged, &form, [this] { flow->FieldTextChanged(); });
  QObject::connect(form.eip, &QLineEdit::returnPressed, &form, [this] { flow->FieldEntered(); });
}

std::string TDialogPanelView::SystemUserName() {
  for (const char* variable : {"USER", "LOGNAME"}) {
    const QString name = qEnvironmentVariable(variable).trimmed();
    if (!name.isEmpty()) return name.toStdString();
  }
  return QDir::home().dirName().trimmed().toStdString();
}

int TDialogPanelView::TextWidth(const std::string& text) const {
  return zervik::TextWidth(form.windowFont, QString::fromStdString(text));
}

int TDialogPanelView::TextHeight() const { return zervik::TextHeight(form.windowFont); }

bool TDialogPanelView::CanDraw() const { return !form.boardCanvas.isNull(); }

std::string TDialogPanelView::FieldText() const { return form.eip->text().toStdString(); }

void TDialogPanelView::SetFieldText(const std::string& text) {
  form.eip->setText(QString::fromStdString(text));
}

void TDialogPanelView::FieldsChanged() {
  if (!flow) return;
  const TFieldPlace& text = flow->fields[pfText];
  const TFieldPlace& ports = flow->fields[pfPortList];
  form.eip->setGeometry(text.left, text.top, text.width, form.eip->height());
  form.ccomport->setGeometry(ports.left, ports.top, ports.width, form.ccomport->height());
  form.eip->setVisible(text.shown);
  if (text.shown && !textFieldShown) {
    // Ready to type over what it offers, or to confirm it with Enter.
    form.eip->setFocus();
    form.eip->selectAll();
  }
  textFieldShown = text.shown;
  if (ports.shown && !portListShown) {
    // The list opens on the port of the settings.
    form.ccomport->setCurrentIndex(form.settings.modemPort - 1);
  }
  portListShown = ports.shown;
  form.ccomport->setVisible(ports.shown);
}

void TDialogPanelView::CopyBoardToWindow() { form.CopyBoardToWindow(form.boardRect); }

// ---------------------------------------------------------------------------
// The screen

void TDialogPanelView::PaintPanel(bool copyToWindow) {
  if (!flow || form.boardCanvas.isNull()) return;
  const TScreenData& screen = form.screen;
  {
    QPainter painter(&form.boardCanvas);
    painter.setFont(form.windowFont);
    // 1. The panel body. Its height is 0 while an old panel closes, so a
    //    repaint then draws no old body over the animation.
    const TRect body = flow->CurrentPanelRect();
    if (!body.IsEmpty()) {
      FillRect(painter, body, ToQColor(clPanelFace));
      OutlineRect(painter, body, ToQColor(clPanelBorder));
    }
    const int th = TextHeight();
    // 2. The prompt, on an opaque face: a long one runs past the panel.
    if (flow->promptVisible) {
      const QString prompt = QString::fromStdString(screen.promptText);
      FillRect(painter,
               TRect{flow->promptLeft, flow->promptTop,
                     flow->promptLeft + zervik::TextWidth(form.windowFont, prompt), flow->promptTop + th},
               ToQColor(clPanelFace));
      painter.setPen(ToQColor(screen.promptColour));
      TextOutAt(painter, flow->promptLeft, flow->promptTop, prompt);
    }
    // 3. The info lines, each centred, on the panel's face.
    const int cx = flow->CentreX();
    for (std::size_t i = 0; i < flow->infoLines.size(); ++i) {
      const QString line = QString::fromStdString(flow->infoLines[i]);
      painter.setPen(ToQColor(clBlack));
      TextOutAt(painter, cx - zervik::TextWidth(form.windowFont, line) / 2,
                flow->infoTop + static_cast<int>(i) * (th + TScreenFlow::kInfoLineGap), line);
    }
    PaintServerList(painter);
    // 4. The tone/pulse switch with its glyph.
    if (flow->dialModeVisible) {
      const QString text = QString::fromStdString(flow->dialModeText);
      FillRect(painter,
               TRect{flow->dialModeLeft, flow->dialModeTop,
                     flow->dialModeLeft + zervik::TextWidth(form.windowFont, text), flow->dialModeTop + th},
               ToQColor(clPanelFace));
      painter.setPen(ToQColor(screen.promptColour));
      TextOutAt(painter, flow->dialModeLeft, flow->dialModeTop, text);
      DrawPicture(painter, flow->dialModeLeft - form.toggleGlyphBitmap.width() - kDialModeGlyphGap,
                  flow->dialModeTop + 2, form.toggleGlyphBitmap);
    }
    // 5. The visible panel buttons, captions centred on their faces.
    for (int i = btnPanelLow; i <= btnPanelTop; ++i) {
      const TScreenButton& button = screen.screenButtons[i];
      if (!button.visible) continue;
      DrawPicture(painter, button.left, button.top, form.buttonBitmap);
      const QString caption = QString::fromStdString(button.caption);
      painter.setPen(ToQColor(button.textColour));
      TextOutAt(painter,
                button.left + form.buttonWidth / 2 - zervik::TextWidth(form.windowFont, caption) / 2,
                button.top + form.buttonHeight / 2 - th / 2, caption);
    }
  }
  if (copyToWindow) CopyBoardToWindow();
}

void TDialogPanelView::PaintServerList(QPainter& painter) const {
  if (!flow->serverListVisible) return;
  painter.setPen(ToQColor(clBlack));
  TextOutAt(painter, flow->serverListCaptionLeft, flow->serverListTop,
            QString::fromStdString(flow->serverListCaption));
  // The band of the rows, sunk into the panel like the field above it.
  const TRect& band = flow->serverListRect;
  FillRect(painter, band, QColor(255, 255, 255));
  OutlineRect(painter, band, ToQColor(clPanelBorder));
  for (const TScreenFlow::TServerRow& row : flow->serverRows) {
    painter.setPen(ToQColor(row.colour));
    TextOutAt(painter, row.nameLeft, row.top, QString::fromStdString(row.name));
    TextOutAt(painter, row.addressLeft, row.top, QString::fromStdString(row.address));
  }
  if (!flow->serverListNote.empty()) {
    const QString note = QString::fromStdString(flow->serverListNote);
    painter.setPen(ToQColor(clSilver));
    TextOutAt(painter, flow->serverListNoteLeft, flow->serverListNoteTop, note);
  }
}

// The field's picture: the real control stays hidden until the panel has
// opened, so the growing panel shows a painted one in its place.
void TDialogPanelView::PaintEditFieldPicture() {
  const QRect field = form.eip->geometry();
  QPainter painter(&form.boardCanvas);
  painter.setFont(form.windowFont);
  const TRect outer = ToTRect(field);
  FillRect(painter, outer, QColor(255, 255, 255));
  OutlineRect(painter, outer, ToQColor(clPanelBorder));
  OutlineRect(painter, TRect{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1},
              ToQColor(clPanelFace));
  const QString text = form.eip->text();
  if (zervik::TextWidth(form.windowFont, text) < field.width()) {
    painter.setPen(ToQColor(clBlack));
    TextOutAt(painter, outer.left + 2, outer.top + 2, text);
  }
}

// ---------------------------------------------------------------------------
// The course

// The course's pictures are kept at the canvas's density, every device
// pixel of their rectangle, and put back pixel for pixel.
void TDialogPanelView::KeepClosingPicture(const TRect& rect) {
  panelImage = form.boardCanvas.isNull()
                   ? form.MakeSurface(rect.right - rect.left, rect.bottom - rect.top)
                   : CopyOut(form.boardCanvas, rect);
}

void TDialogPanelView::KeepOpeningPicture(const TRect& rect, bool fieldPicture) {
  panelBackground = CopyOut(form.boardCanvas, rect);
  PaintPanel(false);
  if (fieldPicture) PaintEditFieldPicture();
  panelImage = CopyOut(form.boardCanvas, rect);
}

void TDialogPanelView::DrawPanelFrame(const TRect& rect, const TRect& frame) {
  PutArea(form.boardCanvas, panelBackground, rect.left, rect.top);
  if (!frame.IsEmpty()) {
    QPainter painter(&form.boardCanvas);
    // Stretched as the panel grows or shrinks; at full size the picture
    // fills its own pixels again, unscaled.
    DrawPicture(painter, frame, panelImage, QRect(), Qt::FastTransformation);
    OutlineRect(painter, frame, ToQColor(clPanelBorder));
  }
  if (frameDrawn) frameDrawn(frame);
  CopyBoardToWindow();
}

void TDialogPanelView::ClearPanel() {
  CopyArea(form.boardCanvas, form.backgroundCanvas, form.boardRect);
}

void TDialogPanelView::BoardReloaded() {
  if (!flow || !form.screen.panelShown) return;
  const TRect& rect = flow->panelRect;
  panelBackground =
      CopyOut(form.boardCanvas, TRect{rect.left, rect.top, rect.left + static_cast<int>(flow->panelWidth),
                                      rect.top + static_cast<int>(flow->panelHeight)});
}

}  // namespace zervik

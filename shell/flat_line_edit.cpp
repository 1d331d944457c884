#include "shell/flat_line_edit.h"

#include <QPainter>

#include "core/types.h"
#include "platform/qt/qt_canvas.h"

namespace zervik {

void UseFieldColours(QWidget& control) {
  QPalette colours = control.palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::WindowText, QColor(kFieldBorder));
  control.setPalette(colours);
}

TFlatLineEdit::TFlatLineEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  // The border's pixel on each side; the text sits where a one-pixel
  // border and no padding put it.
  setTextMargins(1, 1, 1, 1);
  UseFieldColours(*this);
  // Greyed like the window's face while disabled.
  QPalette colours = palette();
  colours.setColor(QPalette::Disabled, QPalette::Base, ToQColor(clPanelFace));
  setPalette(colours);
}

void TFlatLineEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace zervik

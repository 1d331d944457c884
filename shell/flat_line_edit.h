// The window's one-line fields: flat, white, with a one-pixel grey border
// and no padding, greyed like the window's face while disabled. Drawn with a
// palette and a line of its own rather than a style sheet, which would put
// Qt's style sheet machinery into every start of the program.
#pragma once

#include <QLineEdit>

namespace zervik {

class TFlatLineEdit : public QLineEdit {
 public:
  explicit TFlatLineEdit(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The border of the flat fields and of the record panel.
inline constexpr QRgb kFieldBorder = qRgb(172, 168, 153);

// Colours a frame-like control's background (Base) white in every state, and
// its plain frame line (WindowText) with the field border.
void UseFieldColours(QWidget& control);

}  // namespace zervik

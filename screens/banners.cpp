#include "screens/banners.h"

#include <QPainter>

#include "platform/qt/qt_canvas.h"
#include "shell/form1.h"

namespace zervik {

int TBannerView::BoldTextWidth(const std::string& text) const {
  return TextWidth(WindowFont(true), QString::fromStdString(text));
}

int TBannerView::BoldTextHeight() const { return TextHeight(WindowFont(true)); }

void TBannerView::BannerStarted(const TBannerNotice& notice, int width, int height) {
  // The full-size picture: the text in bold on the face, no visible border.
  const QFont bold = WindowFont(true);
  const QString shown = QString::fromStdString(notice.text);
  // At the window's density, so that the text is as sharp as the menu's.
  form.bannerImage = form.MakeSurface(width, height, clPanelFace);
  QPainter painter(&form.bannerImage);
  painter.setFont(bold);
  painter.setPen(ToQColor(notice.textColour));
  TextOutAt(painter, width / 2 - TextWidth(bold, shown) / 2, height / 2 - TextHeight(bold) / 2,
            shown);
  form.bannerActive = true;
}

void TBannerView::BannerFrame(int width, int height) {
  // The full picture stretched into the frame and outlined, in device
  // pixels: at full size the frame is the picture itself, text unscaled.
  if (width <= 0 || height <= 0) {
    form.bannerFrame = QImage();
  } else {
    const qreal ratio = RatioOf(form.bannerImage);
    const QSize device = DeviceRect(TRect{0, 0, width, height}, ratio).size();
    form.bannerFrame =
        form.bannerImage.scaled(device, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    form.bannerFrame.setDevicePixelRatio(ratio);
    QPainter painter(&form.bannerFrame);
    OutlineRect(painter, TRect{0, 0, width, height}, ToQColor(clPanelBorder));
  }
  form.RedrawPieces(0);
}

void TBannerView::BannerEnded() {
  // The last frame is erased by a redraw with a 2 x 2 picture parked off
  // the canvas.
  form.bannerFrame = form.MakeSurface(2, 2, clPanelFace);
  form.RedrawPieces(0);
  form.previousSpriteRects[kBannerSlot] = form.spriteRects[kBannerSlot];
  form.bannerActive = false;
}

}  // namespace zervik

// The whole program on screens of several pixel densities: three offscreen
// screens side by side (hidpi_screens.json) scaled 1, 1.5 and 2 times
// (QT_SCREEN_SCALE_FACTORS), and times QT_SCALE_FACTOR when that is set.
// The layout stays in logical pixels; the surfaces, the pieces, the text and
// what reaches the screen are checked in device pixels, and every
// incremental redraw against a drawing from scratch, so that a half pixel
// left behind at a fractional ratio shows.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QBackingStore>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "platform/qt/qt_canvas.h"
#include "program_fixture.h"
#include "shell/form2.h"

namespace zervik::test {
namespace {

// The screens' own scale factors, set before the application is made (the
// first test's set-up makes it).
constexpr qreal kConfiguredRatios[] = {1.0, 1.5, 2.0};
const bool kScreensConfigured = [] {
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ZERVIK_HIDPI_SCREENS);
  qputenv("QT_SCREEN_SCALE_FACTORS", "1;1.5;2");
  return true;
}();

qreal DesktopScaleFactor() {
  const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
  return factor.isEmpty() ? 1.0 : factor.toDouble();
}

// The device pixels of `area` in which two surfaces differ.
int DifferingPixels(const QImage& a, const QImage& b, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++count;
  return count;
}

// The bounding box of the device pixels of `area` in which two surfaces
// differ.
QRect DifferingBox(const QImage& a, const QImage& b, const QRect& area) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

// How dark a pixel is, 0 (white) to 255 (black).
int Ink(QRgb pixel) { return 255 - qGray(pixel); }

// Of the pixels of `area` that carry some ink of a text, the share that is
// fully dark. Text rendered at the screen's resolution has edges one
// device pixel wide at any density, so the share grows with the density; a
// 1x rendering scaled up keeps its share (nearest pixel) or loses some
// (smooth).
double SolidInkShare(const QImage& image, const QRect& area, int background) {
  int inked = 0;
  int solid = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const int ink = Ink(image.pixel(x, y)) - background;
      if (ink > 25) ++inked;
      if (ink > 200) ++solid;
    }
  return inked == 0 ? 0.0 : double(solid) / inked;
}

class HiDpiTest : public ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kScreensConfigured);
    TestApp();
    ASSERT_EQ(QGuiApplication::screens().size(), 3) << "the screens of hidpi_screens.json";
    ProgramTest::SetUp();
  }
  void BeforeShow() override { PlaceOn(form(), Screen()); }

  static void PlaceOn(QWidget& window, QScreen* screen) {
    window.setScreen(screen);
    window.move(screen->geometry().topLeft() + QPoint(20, 20));
  }
  QScreen* Screen() const { return QGuiApplication::screens().at(GetParam()); }
  qreal Ratio() const { return Screen()->devicePixelRatio(); }
  QRect Device(const TRect& area) const { return DeviceRect(area, Ratio()); }

  // What the window has painted for the screen: its backing store, in
  // device pixels.
  QImage Shown() {
    QCoreApplication::processEvents();
    const auto* store = dynamic_cast<const QImage*>(form().backingStore()->paintDevice());
    return store ? store->convertToFormat(QImage::Format_RGB32) : QImage();
  }
  // The device pixels in which the screen differs from the window's back
  // buffer, where the window draws itself: the board and the menu (the
  // record panel and the chat entry are real controls over it).
  int DifferencesOnTheScreen() {
    const QImage shown = Shown();
    EXPECT_EQ(shown.size(), form().windowBuffer.size());
    if (shown.size() != form().windowBuffer.size()) return -1;
    const qreal ratio = form().SurfaceRatio();
    const TRect menu{form().screen.screenButtons[btnNewGame].left, 1,
                     form().screen.screenButtons[btnNewGame].left + kButtonWidth,
                     form().screen.screenButtons[btnDraw].top + kButtonHeight};
    return DifferingPixels(shown, form().windowBuffer, DeviceRect(form().boardRect, ratio)) +
           DifferingPixels(shown, form().windowBuffer, DeviceRect(menu, ratio));
  }
  // The pieces of the set in the settings, as the match loads them once
  // the colours are chosen.
  void LoadPieces() {
    form().seams.coloursChosen = [] { return true; };
    ASSERT_TRUE(form().LoadSkinChecked());
  }

  // Draws the board from scratch and says in how many device pixels of the
  // board area the canvas differed from it.
  int DifferenceFromAFreshDrawing() {
    const QImage before = form().boardCanvas.copy();
    form().CreateBoardCanvases();
    form().RedrawPieces(1);
    return DifferingPixels(before, form().boardCanvas, Device(form().boardRect));
  }
};

std::string ScreenName(const ::testing::TestParamInfo<int>& info) {
  static const char* const names[] = {"One", "OneAndAHalf", "Two"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Screens, HiDpiTest, ::testing::Values(0, 1, 2), ScreenName);

TEST_P(HiDpiTest, SurfacesHaveTheScreensDensityAndTheLayoutStaysLogical) {
  // A fractional ratio is passed through, not rounded to a whole one.
  EXPECT_DOUBLE_EQ(Ratio(), kConfiguredRatios[GetParam()] * DesktopScaleFactor());
  EXPECT_EQ(form().SurfaceRatio(), Ratio());

  EXPECT_EQ(form().size(), QSize(715, 508));
  EXPECT_EQ(form().boardRect, (TRect{9, 9, 499, 499}));
  const struct {
    const char* name;
    const QImage& surface;
    QSize logical;
  } surfaces[] = {{"windowBuffer", form().windowBuffer, QSize(715, 508)},
                  {"backgroundCanvas", form().backgroundCanvas, QSize(499, 499)},
                  {"boardCanvas", form().boardCanvas, QSize(499, 499)}};
  for (const auto& s : surfaces) {
    EXPECT_EQ(s.surface.devicePixelRatio(), Ratio()) << s.name;
    EXPECT_EQ(s.surface.size(), Device(TRect{0, 0, s.logical.width(), s.logical.height()}).size())
        << s.name;
  }
  FinishTransition();
  EXPECT_EQ(DifferencesOnTheScreen(), 0);
}

// Each piece of the start position covers, in device pixels, exactly the
// place of its picture's opaque part on its square.
TEST_P(HiDpiTest, PiecesStandOnTheirSquaresInDevicePixels) {
  StartGameAsWhite();
  LoadPieces();
  const QRect board = Device(form().boardRect);
  for (int k = 1; k <= kSpriteCount; ++k) {
    const TPiecePicture* picture = form().PictureOf(game().spriteCode[k]);
    ASSERT_TRUE(picture && !picture->IsEmpty());
    // The opaque part of the picture, in its own (logical) pixels.
    QRect opaque;
    for (int y = 0; y < picture->Height(); ++y)
      for (int x = 0; x < picture->Width(); ++x)
        if (qAlpha(picture->Image().pixel(x, y)) != 0) opaque |= QRect(x, y, 1, 1);
    const int left = game().spriteX[k];
    const int top = game().spriteY[k];
    const QRect expected = Device(TRect{left + opaque.left(), top + opaque.top(),
                                        left + opaque.right() + 1, top + opaque.bottom() + 1});
    const QRect square = Device(TRect{left, top, left + 60, top + 60}) & board;
    const QRect drawn = DifferingBox(form().boardCanvas, form().backgroundCanvas, square);
    // Smooth scaling blends the edge into the device pixel next to it, or
    // leaves the outermost one as good as the board: one pixel of slack.
    const auto text = [](const QRect& r) {
      return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
             "x" + std::to_string(r.height());
    };
    EXPECT_TRUE(expected.adjusted(-1, -1, 1, 1).contains(drawn))
        << "sprite " << k << ": drawn " << text(drawn) << ", expected " << text(expected);
    EXPECT_TRUE(drawn.adjusted(-1, -1, 1, 1).contains(expected))
        << "sprite " << k << ": drawn " << text(drawn) << ", expected " << text(expected);
  }
}

// Text drawn at the screen's resolution, not drawn at 1x and scaled up: its
// edges are sharper than any scaling of the same text drawn at 1x.
void ExpectSharperThanUpscaled(const QImage& native, const QRect& device, const QImage& at1x,
                               int background) {
  const double nativeShare = SolidInkShare(native, device, background);
  const double share1x = SolidInkShare(at1x, at1x.rect(), background);
  for (const Qt::TransformationMode mode : {Qt::FastTransformation, Qt::SmoothTransformation}) {
    const QImage upscaled = at1x.scaled(device.size(), Qt::IgnoreAspectRatio, mode);
    const double scaled = SolidInkShare(upscaled, upscaled.rect(), background);
    EXPECT_GT(nativeShare, scaled + 0.1)
        << "1x share " << share1x << ", scaled " << scaled << ", mode " << mode;
  }
}

// The menu's captions are drawn at the screen's resolution.
TEST_P(HiDpiTest, MenuTextIsRenderedAtTheScreensResolution) {
  if (Ratio() < 1.5) GTEST_SKIP() << "no denser than the 1x reference";
  const TScreenButton& item = button(btnOptions);
  const QString caption = QString::fromStdString(item.caption);
  const int th = TextHeight(form().windowFont);
  const int tw = TextWidth(form().windowFont, caption);
  const TRect text{item.left + kButtonWidth / 2 - tw / 2, item.top + kButtonHeight / 2 - th / 2,
                   item.left + kButtonWidth / 2 - tw / 2 + tw, item.top + kButtonHeight / 2 - th / 2 + th};

  // The same caption at 1x, on the same face.
  QImage reference = MakeSurface(715, 508, clPanelFace, 1.0);
  {
    QPainter painter(&reference);
    DrawPicture(painter, item.left, item.top, form().buttonBitmap);
    painter.setFont(form().windowFont);
    painter.setPen(ToQColor(item.textColour));
    TextOutAt(painter, text.left, text.top, caption);
  }
  const int face = Ink(reference.pixel(item.left + 3, item.top + 3));
  ExpectSharperThanUpscaled(form().windowBuffer, Device(text), reference.copy(ToQRect(text)), face);
}

// A piece dragged over half pixels and put back, then the opponent's
// glide: the canvas is the same as a drawing from scratch, so no erase
// left a device pixel of a piece behind.
TEST_P(HiDpiTest, MovedPiecesLeaveNoTrace) {
  StartGameAsWhite();
  LoadPieces();
  const int X = SquareCentreX(2);
  const int Y = SquareCentreY(1);
  Press(X, Y);  // the knight on b1
  for (int step = 1; step <= 25; ++step) Move(X + 3 * step + step % 2, Y - 5 * step - step % 3);
  for (int step = 25; step >= 0; --step) Move(X + 2 * step, Y - 3 * step);
  Release(X + 1, Y - 1);  // back on its square
  EXPECT_EQ(DifferenceFromAFreshDrawing(), 0);
}

// A banner grows and shrinks over the pieces at fractional places; its text
// is drawn at the screen's resolution; once gone it leaves nothing behind.
TEST_P(HiDpiTest, BannerTextIsSharpAndTheBannerLeavesNoTrace) {
  StartGameAsWhite();
  LoadPieces();
  const std::string text = "Позиция на доске повторилась 3 раза";
  program->banners.ShowBanner(text, 1500, clBlack, false, false, false);
  QImage largest;
  for (int i = 0; i < 1000 && form().bannerActive; ++i) {
    clock.Advance(kBannerTickMs);
    if (form().bannerActive && form().bannerFrame.width() > largest.width())
      largest = form().bannerFrame.copy();
  }
  ASSERT_FALSE(form().bannerActive);
  EXPECT_EQ(form().bannerImage.devicePixelRatio(), Ratio());
  EXPECT_EQ(DifferenceFromAFreshDrawing(), 0);

  if (Ratio() < 1.5) return;
  // The text of the banner at rest against the same text drawn at 1x.
  const QFont bold = WindowFont(true);
  const QString shown = QString::fromStdString(text);
  const QSize size = LogicalSize(largest);
  QImage reference = MakeSurface(size.width(), size.height(), clPanelFace, 1.0);
  const TRect area{size.width() / 2 - TextWidth(bold, shown) / 2, size.height() / 2 - TextHeight(bold) / 2,
                   size.width() / 2 - TextWidth(bold, shown) / 2 + TextWidth(bold, shown),
                   size.height() / 2 - TextHeight(bold) / 2 + TextHeight(bold)};
  {
    QPainter painter(&reference);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    TextOutAt(painter, area.left, area.top, shown);
  }
  ExpectSharperThanUpscaled(largest, DeviceRect(area, Ratio()), reference.copy(ToQRect(area)),
                            Ink(ToQColor(clPanelFace).rgb()));
}

// The dialog panel's course: at every tick the board outside the panel's
// rectangle is untouched, and a smaller panel after a larger one leaves
// nothing of the larger one.
TEST_P(HiDpiTest, PanelCourseKeepsToItsRectangle) {
  FinishTransition();
  // 100 pixels high, then 140, then 100 again.
  for (const int state : {ssLanEnterHost, ssLanMenu}) {
    screen().screenState = state;
    panel().OpenDialogPanel();
    for (int i = 0; i < 10 * kPanelCourseTicks && screen().panelInTransition; ++i) {
      Tick();
      // The course draws inside the rectangle it is in: the old panel's
      // while closing, the new one's while opening.
      QImage outside = form().boardCanvas.copy();
      CopyArea(outside, form().backgroundCanvas, panel().panelRect);
      ASSERT_EQ(DifferingPixels(outside, form().backgroundCanvas, Device(form().boardRect)), 0)
          << "screen " << state << ", tick " << i;
    }
    ASSERT_FALSE(screen().panelInTransition);
  }
}

TEST_P(HiDpiTest, TheScreenShowsEveryDevicePixelOfTheBoard) {
  StartGameAsWhite();
  Shown();
  // Another board: only the board area is repainted on the screen, and at
  // a fractional ratio its top and left edge fall on half device pixels.
  form().settings.boardName = form().settings.boardName == "Marble" ? "Green" : "Marble";
  form().LoadSkin();
  EXPECT_EQ(DifferencesOnTheScreen(), 0);
}

// Moving the window onto a screen of another density makes every surface
// again and draws everything afresh, an open panel included.
TEST_P(HiDpiTest, MovingToAnotherScreenRedrawsAtItsDensity) {
  StartGameAsWhite();
  LoadPieces();
  screen().screenState = ssNewGameQuery;
  panel().OpenDialogPanel();
  FinishTransition();
  const int next = (GetParam() + 1) % 3;
  QScreen* target = QGuiApplication::screens().at(next);
  PlaceOn(form(), target);
  QCoreApplication::processEvents();

  const qreal ratio = target->devicePixelRatio();
  ASSERT_EQ(form().SurfaceRatio(), ratio);
  EXPECT_EQ(form().windowBuffer.size(), DeviceRect(TRect{0, 0, 715, 508}, ratio).size());
  EXPECT_EQ(form().boardCanvas.devicePixelRatio(), ratio);
  const auto at = [&](const QImage& surface, int x, int y) {
    return QColor(surface.pixel(DeviceRect(TRect{x, y, x + 1, y + 1}, ratio).topLeft()));
  };
  // The panel over the pieces: its face just inside its outline.
  const TRect& rect = panel().panelRect;
  EXPECT_EQ(at(form().boardCanvas, rect.left + 3, rect.top + 3), ToQColor(clPanelFace));
  // A piece under no panel (the own pieces stand on the two bottom rows).
  for (int k = 1; k <= 16; ++k) {
    const int x = game().spriteX[k] + 30;
    const int y = game().spriteY[k] + 30;
    if (y >= rect.top && y < rect.bottom) continue;
    EXPECT_NE(at(form().boardCanvas, x, y), at(form().backgroundCanvas, x, y))
        << "sprite " << k << " was not drawn again";
  }
}

TEST_P(HiDpiTest, SkinWindowIsDrawnAtTheScreensDensity) {
  TForm2 form2(form());
  PlaceOn(form2, Screen());
  form2.skinWindowMode = 0;
  form2.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(form2.SurfaceRatio(), Ratio());
  EXPECT_EQ(form2.windowBuffer.size(), Device(TRect{0, 0, 466, 320}).size());
  EXPECT_EQ(form2.impreview->pixmap().devicePixelRatio(), Ratio());
  EXPECT_EQ(form2.impreview->pixmap().deviceIndependentSize(), QSizeF(120, 120));
  for (QLabel* piece : form2.imprev) {
    EXPECT_EQ(piece->pixmap().devicePixelRatio(), Ratio());
    EXPECT_EQ(piece->size(), QSize(60, 60));
  }
  EXPECT_EQ(form2.logo->pixmap().devicePixelRatio(), Ratio());
  form2.hide();
}

}  // namespace
}  // namespace zervik::test

// Surfaces denser than their logical size (qt_canvas.h): which device pixels
// a logical area covers, copies that tile without gaps and take all that was
// drawn, pictures copied pixel for pixel or scaled smoothly, and piece
// pictures that keep their transparency when scaled.
#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>
#include <vector>

#include "platform/qt/qt_canvas.h"
#include "shell_fixture.h"

namespace zervik::test {
namespace {

// The ratios of the desktops the window meets: whole, fractional, and
// fractions that binary floating point cannot hold exactly.
const std::vector<qreal> kRatios = {1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.25, 3.0};

// A surface of random colours: any misplaced pixel shows.
QImage NoiseSurface(int width, int height, qreal ratio, quint32 seed) {
  QImage surface = MakeSurface(width, height, clBlack, ratio);
  QRandomGenerator random(seed);
  for (int y = 0; y < surface.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(surface.scanLine(y));
    for (int x = 0; x < surface.width(); ++x) line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
  }
  return surface;
}

// The device pixels in which two surfaces differ.
int DifferingPixels(const QImage& a, const QImage& b) {
  EXPECT_EQ(a.size(), b.size());
  int count = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++count;
  return count;
}

struct TDeviceRectCase {
  const char* name;
  TRect area;
  qreal ratio;
  QRect expected;
};

class DeviceRectTest : public ::testing::TestWithParam<TDeviceRectCase> {};

TEST_P(DeviceRectTest, CoversEveryDevicePixelTheAreaTouches) {
  const TDeviceRectCase& row = GetParam();
  EXPECT_EQ(DeviceRect(row.area, row.ratio), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rounding, DeviceRectTest,
    ::testing::Values(
        TDeviceRectCase{"Whole", {20, 9, 510, 499}, 1.0, QRect(20, 9, 490, 490)},
        TDeviceRectCase{"DoubleIsExact", {20, 9, 510, 499}, 2.0, QRect(40, 18, 980, 980)},
        // 13.5 to 748.5: the half pixels at both ends belong to the board.
        TDeviceRectCase{"HalfPixelsBelongToTheArea", {20, 9, 510, 499}, 1.5, QRect(30, 13, 735, 736)},
        TDeviceRectCase{"OnePixelTouchesTwo", {3, 3, 4, 4}, 1.5, QRect(4, 4, 2, 2)},
        TDeviceRectCase{"EvenEdgesStayExact", {2, 4, 6, 8}, 1.5, QRect(3, 6, 6, 6)},
        // 10 x 1.1 and 20 x 1.1 are a hair above 11 and 22 in binary.
        TDeviceRectCase{"InexactRatioDoesNotGrow", {10, 10, 20, 20}, 1.1, QRect(11, 11, 11, 11)},
        TDeviceRectCase{"LeftOfTheSurface", {-3, -3, 1, 1}, 1.5, QRect(-5, -5, 7, 7)},
        TDeviceRectCase{"Empty", {5, 5, 5, 9}, 1.5, QRect()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Surfaces, HaveTheDevicePixelsOfTheirLogicalSize) {
  QRandomGenerator random(11);
  for (const qreal ratio : kRatios)
    for (int i = 0; i < 50; ++i) {
      const int w = 1 + random.bounded(800);
      const int h = 1 + random.bounded(600);
      const QImage surface = MakeSurface(w, h, clPanelFace, ratio);
      ASSERT_EQ(surface.size(), DeviceRect(TRect{0, 0, w, h}, ratio).size()) << ratio;
      ASSERT_EQ(surface.devicePixelRatio(), ratio);
      ASSERT_EQ(LogicalSize(surface), QSize(w, h)) << w << " x " << h << " at " << ratio;
    }
}

// Copying a surface area by area, cut at arbitrary logical places, gives the
// whole surface: neighbouring areas meet or overlap, never leave a gap.
TEST(Surfaces, AreasCopiedSideBySideLeaveNoGap) {
  const std::vector<int> cutsX = {0, 7, 13, 25, 26, 38, 49, 60};
  const std::vector<int> cutsY = {0, 3, 17, 18, 31, 45};
  for (const qreal ratio : kRatios) {
    const QImage source = NoiseSurface(60, 45, ratio, 1);
    QImage target = MakeSurface(60, 45, clBlack, ratio);
    for (std::size_t i = 0; i + 1 < cutsX.size(); ++i)
      for (std::size_t j = 0; j + 1 < cutsY.size(); ++j)
        CopyArea(target, source, TRect{cutsX[i], cutsY[j], cutsX[i + 1], cutsY[j + 1]});
    EXPECT_EQ(DifferingPixels(target, source), 0) << "at ratio " << ratio;
  }
}

// Whatever is drawn inside an area (a fill, an outline, a picture) is taken
// away again by copying the area back from a clean surface: nothing drawn at
// a half pixel stays behind.
TEST(Surfaces, CopyingAnAreaBackTakesAllThatWasDrawnInIt) {
  QRandomGenerator random(5);
  const QImage picture = NoiseSurface(23, 17, 1.0, 9);
  for (const qreal ratio : kRatios)
    for (int i = 0; i < 40; ++i) {
      const QImage clean = NoiseSurface(120, 90, ratio, 2);
      QImage surface = clean.copy();
      const int left = random.bounded(90);
      const int top = random.bounded(60);
      const TRect area{left, top, left + 1 + random.bounded(30), top + 1 + random.bounded(30)};
      {
        QPainter painter(&surface);
        switch (i % 4) {
          case 0: FillRect(painter, area, Qt::white); break;
          case 1: OutlineRect(painter, area, Qt::white); break;
          case 2: DrawPicture(painter, area, picture); break;
          case 3: DrawPicture(painter, area, picture, QRect(), Qt::FastTransformation); break;
        }
      }
      CopyArea(surface, clean, area);
      ASSERT_EQ(DifferingPixels(surface, clean), 0)
          << "ratio " << ratio << ", way " << i % 4 << ", area " << area.left << "," << area.top
          << "-" << area.right << "," << area.bottom;
    }
}

TEST(Surfaces, PicturesTakenOutArePutBackPixelForPixel) {
  for (const qreal ratio : kRatios) {
    const QImage original = NoiseSurface(80, 80, ratio, 3);
    QImage surface = original.copy();
    const TRect area{7, 11, 62, 40};
    const QImage kept = CopyOut(surface, area);
    EXPECT_EQ(kept.size(), DeviceRect(area, ratio).size());
    FillArea(surface, area, clRed);
    PutArea(surface, kept, area.left, area.top);
    EXPECT_EQ(DifferingPixels(surface, original), 0) << "at ratio " << ratio;
  }
}

TEST(Pictures, MadeAtTheSurfacesDensityAreCopiedPixelForPixel) {
  for (const qreal ratio : kRatios) {
    const QImage picture = NoiseSurface(21, 13, ratio, 4);
    QImage surface = MakeSurface(60, 40, clBlack, ratio);
    {
      QPainter painter(&surface);
      DrawPicture(painter, 17, 9, picture);
    }
    const QRect device = DeviceRect(TRect{17, 9, 38, 22}, ratio);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        ASSERT_EQ(surface.pixel(device.x() + x, device.y() + y), picture.pixel(x, y))
            << "ratio " << ratio << " at " << x << "," << y;
  }
}

// A skin bitmap on a denser surface: its colours where they stand, its
// edges smooth (not repeated pixels), nothing outside its place.
TEST(Pictures, SkinBitmapIsScaledSmoothlyIntoItsPlace) {
  QImage checker(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) checker.setPixel(x, y, ((x / 4 + y / 4) % 2) ? 0xFFFFFFFFu : 0xFF000000u);
  for (const qreal ratio : {1.5, 2.0, 3.0}) {
    QImage surface = MakeSurface(20, 20, clRed, ratio);
    {
      QPainter painter(&surface);
      DrawPicture(painter, 5, 5, checker);
    }
    const QRect device = DeviceRect(TRect{5, 5, 13, 13}, ratio);
    int between = 0;
    for (int y = 0; y < surface.height(); ++y)
      for (int x = 0; x < surface.width(); ++x) {
        const QColor c(surface.pixel(x, y));
        if (!device.contains(x, y)) {
          ASSERT_EQ(c, QColor(255, 0, 0)) << "outside its place at " << x << "," << y;
          continue;
        }
        if (c != QColor(0, 0, 0) && c != QColor(255, 255, 255)) ++between;
      }
    // The middle of each checker square keeps its colour.
    EXPECT_EQ(QColor(surface.pixel(int(7 * ratio), int(7 * ratio))), QColor(0, 0, 0));
    EXPECT_EQ(QColor(surface.pixel(int(11 * ratio), int(7 * ratio))), QColor(255, 255, 255));
    EXPECT_GT(between, 0) << "no smooth edge at ratio " << ratio;
  }
}

// One square of the board picture painted again matches the board drawn
// whole, to the last bit: a repainted square leaves no visible edge.
TEST(Pictures, APartDrawnAloneMatchesTheWholeDrawing) {
  const QImage board = NoiseSurface(49, 49, 1.0, 6);
  for (const qreal ratio : kRatios) {
    const TRect place{9, 9, 58, 58};
    QImage whole = MakeSurface(70, 70, clBlack, ratio);
    {
      QPainter painter(&whole);
      DrawPicture(painter, place.left, place.top, board);
    }
    QImage parts = MakeSurface(70, 70, clSilver, ratio);
    {
      QPainter painter(&parts);
      for (int y = 9; y < 58; y += 7)
        for (int x = 9; x < 58; x += 7) DrawPicturePart(painter, place, board, TRect{x, y, x + 7, y + 7});
    }
    const QRect device = DeviceRect(place, ratio);
    int differing = 0;
    for (int y = 0; y < whole.height(); ++y)
      for (int x = 0; x < whole.width(); ++x)
        if (device.contains(x, y) ? parts.pixel(x, y) != whole.pixel(x, y)
                                  : parts.pixel(x, y) != 0xFFC0C0C0u)
          ++differing;
    EXPECT_EQ(differing, 0) << "at ratio " << ratio;
  }
}

// A board kept with its 256-colour palette draws, whole and square by
// square, exactly as its 32-bit copy does, at every density: only the part
// used is converted, so the parts must line up with the whole.
TEST(Pictures, PalettePictureDrawsAsItsTrueColourCopy) {
  const QImage noise = NoiseSurface(49, 49, 1.0, 6);
  const QImage indexed = noise.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
  ASSERT_EQ(indexed.format(), QImage::Format_Indexed8);
  const QImage trueColour = indexed.convertToFormat(QImage::Format_RGB32);
  const TRect place{9, 9, 58, 58};
  for (const qreal ratio : kRatios) {
    const auto draw = [&](const QImage& picture, bool inParts) {
      QImage surface = MakeSurface(70, 70, clSilver, ratio);
      QPainter painter(&surface);
      if (!inParts) DrawPicture(painter, place.left, place.top, picture);
      for (int y = 9; inParts && y < 58; y += 7)
        for (int x = 9; x < 58; x += 7)
          DrawPicturePart(painter, place, picture, TRect{x, y, x + 7, y + 7});
      return surface;
    };
    EXPECT_EQ(draw(indexed, false), draw(trueColour, false)) << "whole, at ratio " << ratio;
    EXPECT_EQ(draw(indexed, true), draw(trueColour, true)) << "in parts, at ratio " << ratio;
  }
}

// The transparent colour is taken out before a piece is scaled, so the key
// colour never bleeds into the scaled edge: with a key of full red, a green
// board and a blue piece, no drawn pixel may have any red in it. And a
// piece drawn again over itself (as its neighbours' moves do) stays as it
// was.
TEST(Pictures, ScaledPieceKeepsItsTransparency) {
  TestApp();
  QImage file(60, 60, QImage::Format_RGB32);
  file.fill(QColor(255, 0, 255));
  QPainter(&file).fillRect(10, 10, 40, 40, QColor(0, 0, 200));
  const TPiecePicture piece(file);
  for (const qreal ratio : kRatios) {
    QImage surface = MakeSurface(100, 100, clBlack, ratio);
    surface.fill(QColor(0, 200, 0));
    {
      QPainter painter(&surface);
      piece.DrawAt(painter, 21, 13);
    }
    const QImage once = surface.copy();
    {
      QPainter painter(&surface);
      piece.DrawAt(painter, 21, 13);
    }
    EXPECT_EQ(DifferingPixels(surface, once), 0) << "drawn twice at ratio " << ratio;
    int red = 0;
    for (int y = 0; y < surface.height(); ++y)
      for (int x = 0; x < surface.width(); ++x) red += qRed(surface.pixel(x, y)) != 0 ? 1 : 0;
    EXPECT_EQ(red, 0) << "key colour shows at ratio " << ratio;
    const QRect body = DeviceRect(TRect{21 + 12, 13 + 12, 21 + 48, 13 + 48}, ratio);
    EXPECT_EQ(QColor(surface.pixel(body.center())), QColor(0, 0, 200));
    const QRect corner = DeviceRect(TRect{21, 13, 21 + 5, 13 + 5}, ratio);
    EXPECT_EQ(QColor(surface.pixel(corner.center())), QColor(0, 200, 0));
  }
}

}  // namespace
}  // namespace zervik::test

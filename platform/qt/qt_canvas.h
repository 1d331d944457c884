// Drawing helpers of the windows: the program's one font, colour values,
// bitmap files read the strict way the skins need, piece pictures with their
// transparent colour, and copies between off-screen surfaces that share
// window coordinates.
//
// Every surface is a 32-bit QImage. A surface "compatible with the window"
// is simply an RGB32 image of the wanted size; there is no palette to
// select or realise on a true-colour surface, so the drawing code has no
// palette steps at all.
//
// Pixel density. Everything is laid out and hit-tested in logical pixels
// (the window is 715 x 508 wherever it is shown), but a surface has as many
// pixels as the screen under the window: `ratio` (the screen's device pixel
// ratio, 1.5 or 2 on a high-density desktop) times its logical size, with
// QImage::devicePixelRatio set. Painters keep drawing in logical
// coordinates, so text is rendered at the screen's own resolution; the
// skins' bitmaps are scaled smoothly when they are drawn. A logical
// rectangle covers the device pixels it touches, its edges rounded outwards
// (DeviceRect): every copy and every picture uses that one rule, so at a
// fractional ratio a copy always takes all that was drawn in an area and
// neighbouring areas overlap by a pixel instead of leaving a gap.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <variant>
#include <vector>

#include "core/types.h"

class QPainter;

namespace zervik {

inline QColor ToQColor(TColor c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// The program's texts are measured and drawn in one sans font, DejaVu Sans,
// loaded from its file so that every machine measures the same widths.
// 8 points at the 96 dpi the window layout was designed for are 11 pixels;
// the size is given in pixels so that a screen with another dpi setting
// still lays out the same.
inline constexpr int kWindowFontPixels = 11;
inline constexpr const char* kWindowFontFamily = "DejaVu Sans";
// Makes sure the window's family is there, once per process: the system's
// own, or else the regular and bold faces registered from their files.
// Returns false when a face file cannot be found; Qt then substitutes
// another sans font.
bool LoadWindowFonts();
QFont WindowFont(bool bold = false);
// Text measures as the window's canvas gives them.
int TextWidth(const QFont& font, const QString& text);
int TextHeight(const QFont& font);
// Draws `text` with its top-left corner at (x, y) and no background box.
void TextOutAt(QPainter& painter, int x, int y, const QString& text);

inline QRect ToQRect(const TRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
inline TRect ToTRect(const QRect& r) { return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// ---- Device pixels ----

// The device pixels that logical `area` touches on a surface `ratio` times
// denser: left and top rounded down, right and bottom rounded up.
QRect DeviceRect(const TRect& area, qreal ratio);
// The density of a surface or picture (1 for a picture read from a file).
inline qreal RatioOf(const QImage& image) { return image.isNull() ? 1.0 : image.devicePixelRatio(); }
// The logical size of a surface or picture made for one (MakeSurface, a
// banner frame): its pixels divided by its ratio, rounded down.
QSize LogicalSize(const QImage& image);
// The ratio surfaces are made for on a screen of `screenRatio`: below 1 the
// surfaces stay at 1 and the screen scales them down.
inline qreal SurfaceRatioFor(qreal screenRatio) { return screenRatio > 1.0 ? screenRatio : 1.0; }
// The logical rectangle a widget must repaint so that every device pixel of
// DeviceRect(area) reaches the screen: Qt rounds a fractional corner of a
// repainted rectangle to the nearest device pixel, which can leave out the
// first row or column, so at a fractional ratio the rectangle grows by one
// logical pixel on each side.
QRect RepaintRect(const TRect& area, qreal ratio);

// ---- Surfaces ----

// A blank surface of the window's kind, `width` x `height` logical pixels
// at `ratio`.
QImage MakeSurface(int width, int height, TColor fill = clPanelFace, qreal ratio = 1.0);
// Copies `area` of `source` onto the same place of `target`, pixel for
// pixel (no blending): all of DeviceRect(area). Parts outside either
// surface are left out. A source of another density is scaled to fit.
void CopyArea(QImage& target, const QImage& source, const TRect& area);
// Fills `area` of `target` (all of DeviceRect(area)) with one colour.
void FillArea(QImage& target, const TRect& area, TColor colour);
// The pixels of `area` as a picture of the surface's density, to be put
// back later with PutArea.
QImage CopyOut(const QImage& source, const TRect& area);
// Puts a picture taken with CopyOut back, its top-left corner at logical
// (x, y), pixel for pixel; one of another density is scaled to fit.
void PutArea(QImage& target, const QImage& picture, int x, int y);
// Paints `area` (logical, in the widget) of `surface` with `painter` on a
// widget, pixel for pixel when the widget has the surface's density.
void ShowArea(QPainter& painter, const QImage& surface, const QRect& area);

// ---- Drawing with a painter on a surface ----

// Fills logical `area`: all of DeviceRect(area).
void FillRect(QPainter& painter, const TRect& area, const QColor& colour);
// The outline of `area` the way a GDI rectangle has it: one logical pixel
// wide on the area's outermost pixels, right and bottom exclusive.
void OutlineRect(QPainter& painter, const TRect& area, const QColor& colour);
// Draws `picture` with its top-left corner at logical (x, y), at its
// logical size (LogicalSize). A picture of the surface's density is copied
// pixel for pixel (blended by its alpha); any other is scaled smoothly to
// the device pixels of its place.
void DrawPicture(QPainter& painter, int x, int y, const QImage& picture);
// Draws the part `source` (in the picture's own pixels; empty for all of
// it) of `picture` stretched over logical `place`, with `mode` scaling.
void DrawPicture(QPainter& painter, const TRect& place, const QImage& picture,
                 const QRect& source = QRect(),
                 Qt::TransformationMode mode = Qt::SmoothTransformation);
// Draws only the `clip` part of what DrawPicture(painter, place, picture)
// draws, with the very same pixels: one square of the board picture
// repainted matches the board drawn whole.
void DrawPicturePart(QPainter& painter, const TRect& place, const QImage& picture,
                     const TRect& clip);
// `picture` scaled smoothly for a surface `ratio` times denser, with its
// ratio set (for labels that show a picture at its logical size).
QImage PictureAt(const QImage& picture, qreal ratio);

// Reading a bitmap file fails in one of two ways, and the message names
// which (the program shows it in its error box).
struct TBitmapError {
  QString message;
};
using TBitmapResult = std::variant<QImage, TBitmapError>;
// Reads a BMP file. `path` is opened; `shownName` is the name the error
// messages give ("Cannot open file %s", "Bitmap image is not valid").
// Only real BMP data is accepted, whatever the file is called. The picture
// comes as 32-bit RGB, or with `keepPalette` a 256-colour file keeps its
// palette (a quarter of the memory); every drawing function here takes
// either.
TBitmapResult LoadBitmapFile(const QString& path, const QString& shownName,
                             bool keepPalette = false);
// The same for a bitmap compiled into the executable (a Qt resource).
TBitmapResult LoadBitmapResource(const QString& resourcePath);

// A piece picture: every pixel of the colour of its own bottom-left pixel
// is left out when it is drawn. The mask is made once, when the picture is
// assigned, never per draw. On a denser surface the masked picture is
// scaled smoothly, once per device size, and kept; its edge stays as hard
// as the file's (each device pixel the piece's or the board's), so that
// drawing a piece over itself changes nothing.
class TPiecePicture {
 public:
  TPiecePicture() = default;
  explicit TPiecePicture(const QImage& picture) { Assign(picture); }
  void Assign(const QImage& picture);
  void Clear();
  bool IsEmpty() const { return image_.isNull(); }
  // The logical size: the file's.
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  // The picture with its transparent colour cleared (premultiplied ARGB),
  // at its own size.
  const QImage& Image() const { return image_; }
  // The masked picture scaled to `deviceSize` pixels, with `ratio` set.
  const QImage& ImageFor(QSize deviceSize, qreal ratio) const;
  void DrawAt(QPainter& painter, int x, int y) const;

 private:
  QImage image_;
  // A few device sizes: at a fractional ratio a 60-pixel square covers one
  // of two widths, depending on where it stands.
  mutable std::vector<QImage> scaled_;
};

}  // namespace zervik

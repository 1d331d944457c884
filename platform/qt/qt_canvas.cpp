#include "platform/qt/qt_canvas.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace zervik {

namespace {

// Debian's fonts-dejavu-core puts the faces here. They are registered only
// where fontconfig does not already know the family (a system without the
// package, with the files put there by hand): registering a face the system
// has costs a few milliseconds of start-up for nothing.
constexpr std::array<const char*, 2> kFontFiles = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

}  // namespace

bool LoadWindowFonts() {
  static const bool loaded = [] {
    if (QFontDatabase::hasFamily(QString::fromLatin1(kWindowFontFamily))) return true;
    bool all = true;
    for (const char* file : kFontFiles)
      if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) all = false;
    return all;
  }();
  return loaded;
}

QFont WindowFont(bool bold) {
  QFont font(QString::fromLatin1(kWindowFontFamily));
  font.setPixelSize(kWindowFontPixels);
  font.setBold(bold);
  // Hinting and kerning would change widths between machines and versions.
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  font.setStyleStrategy(QFont::NoFontMerging);
  return font;
}

int TextWidth(const QFont& font, const QString& text) {
  return QFontMetrics(font).horizontalAdvance(text);
}

int TextHeight(const QFont& font) { return QFontMetrics(font).height(); }

void TextOutAt(QPainter& painter, int x, int y, const QString& text) {
  painter.drawText(x, y + QFontMetrics(painter.font()).ascent(), text);
}

// ---------------------------------------------------------------------------
// Device pixels

namespace {

// 10 x 1.1 is 11.000000000000002 in binary: without some slack the right
// edge of an area that ends exactly on a device pixel would take one more.
constexpr qreal kSlack = 1e-6;

qreal PainterRatio(const QPainter& painter) {
  const QPaintDevice* device = painter.device();
  if (!device) return 1.0;
  // An image's own ratio: the paint device's is rounded to 1/65536.
  if (device->devType() == QInternal::Image) return static_cast<const QImage*>(device)->devicePixelRatio();
  return device->devicePixelRatio();
}

// The logical rectangle that maps exactly onto `device` pixels.
QRectF LogicalOf(const QRect& device, qreal ratio) {
  return QRectF(device.x() / ratio, device.y() / ratio, device.width() / ratio,
                device.height() / ratio);
}

// Puts the `from` pixels of `picture` onto the same-sized `device` pixels
// of `target` (RGB32 or premultiplied ARGB32): replacing them, or blended
// by the picture's alpha. Whatever lies outside either image is left out.
void PutPixels(QImage& target, const QRect& device, const QImage& picture, const QRect& from,
               bool replace) {
  QPoint offset = device.topLeft() - from.topLeft();  // target = source + offset
  const QRect rect = device & target.rect() & (from & picture.rect()).translated(offset);
  if (rect.isEmpty()) return;
  // A picture kept with its palette is converted only where it is used.
  QImage source = picture;
  if (picture.format() != QImage::Format_RGB32 &&
      picture.format() != QImage::Format_ARGB32_Premultiplied) {
    const QRect used = rect.translated(-offset);
    source = picture.copy(used).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    offset = rect.topLeft();
  }
  const bool opaqueTarget = target.format() == QImage::Format_RGB32;
  const bool opaqueSource = source.format() == QImage::Format_RGB32;
  const auto row = [&](int y) {
    return std::pair{reinterpret_cast<QRgb*>(target.scanLine(y)) + rect.left(),
                     reinterpret_cast<const QRgb*>(source.constScanLine(y - offset.y())) +
                         (rect.left() - offset.x())};
  };
  if (replace || opaqueSource) {
    // Every pixel replaced: a plain copy, made opaque where either side is.
    const QRgb opaque = opaqueSource || opaqueTarget ? 0xFF000000u : 0u;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      const auto [out, in] = row(y);
      for (int x = 0; x < rect.width(); ++x) out[x] = in[x] | opaque;
    }
    return;
  }
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const auto [out, in] = row(y);
    for (int x = 0; x < rect.width(); ++x) {
      const QRgb s = in[x];
      const int alpha = qAlpha(s);
      QRgb result;
      if (alpha == 255) {
        result = s;
      } else if (alpha == 0) {
        continue;
      } else {
        // Premultiplied "source over": d = s + d * (1 - alpha).
        const QRgb d = out[x];
        result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          const int c = ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * (255 - alpha) + 127) / 255;
          result |= QRgb(std::min(c, 255)) << shift;
        }
      }
      out[x] = opaqueTarget ? (result | 0xFF000000u) : result;
    }
  }
}

// Draws `picture` (or its part `from`) pixel for pixel onto `device` pixels
// of the painter's surface, blended by its alpha (or replacing, in the
// painter's Source mode). On an image surface the pixels are put there
// directly: the raster engine's own copy through the painter's scale is
// exact only where the ratio is a fraction binary arithmetic holds exactly.
void Blit(QPainter& painter, const QRect& device, const QImage& picture, const QRect& from) {
  QPaintDevice* surface = painter.device();
  if (surface && surface->devType() == QInternal::Image && !painter.hasClipping() &&
      painter.worldTransform().isIdentity()) {
    auto* image = static_cast<QImage*>(surface);
    if (image->format() == QImage::Format_RGB32 ||
        image->format() == QImage::Format_ARGB32_Premultiplied) {
      PutPixels(*image, device, picture, from,
                painter.compositionMode() == QPainter::CompositionMode_Source);
      return;
    }
  }
  painter.drawImage(LogicalOf(device, PainterRatio(painter)), picture, QRectF(from));
}

// Mixes two premultiplied pixels, `a` of 256 parts of x and 256 - a of y,
// two channels at a time.
inline QRgb Mix(QRgb x, QRgb y, uint a) {
  const uint b = 256 - a;
  const uint redBlue = (((x & 0xFF00FFu) * a + (y & 0xFF00FFu) * b) >> 8) & 0xFF00FFu;
  const uint alphaGreen = (((x >> 8) & 0xFF00FFu) * a + ((y >> 8) & 0xFF00FFu) * b) & 0xFF00FF00u;
  return redBlue | alphaGreen;
}

// The pixels `clip` (device coordinates, inside `device`) of `picture`'s
// part `from` stretched over `device`. Every pixel is computed from its own
// place in the stretch alone, so a part computed on its own equals the same
// pixels of the whole: one square of the board repainted matches the rest.
// Smooth is bilinear on premultiplied colours; fast takes the nearest pixel.
QImage Stretch(const QImage& picture, const QRect& from, const QRect& device, const QRect& clip,
               Qt::TransformationMode mode) {
  QImage out(clip.size(), QImage::Format_ARGB32_Premultiplied);
  const qreal sx = qreal(from.width()) / device.width();
  const qreal sy = qreal(from.height()) / device.height();
  // Where each device column and row takes its colour from: the source
  // pixel (or the two) and the weight of the first of them, in 256ths.
  struct TSample {
    int first;
    int second;
    uint weight;
  };
  const auto samples = [&](int count, int offset, qreal scale, int low, int high) {
    std::vector<TSample> result(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
      const qreal at = low + (offset + i + 0.5) * scale - 0.5;
      if (mode == Qt::FastTransformation) {
        const int nearest = std::clamp(int(std::floor(at + 0.5)), low, high);
        result[std::size_t(i)] = TSample{nearest, nearest, 256};
        continue;
      }
      const int first = int(std::floor(at));
      const uint part = uint(std::clamp(int((at - first) * 256), 0, 256));
      result[std::size_t(i)] =
          TSample{std::clamp(first, low, high), std::clamp(first + 1, low, high), 256 - part};
    }
    return result;
  };
  std::vector<TSample> columns =
      samples(clip.width(), clip.x() - device.x(), sx, from.x(), from.right());
  std::vector<TSample> rows =
      samples(clip.height(), clip.y() - device.y(), sy, from.y(), from.bottom());
  if (columns.empty() || rows.empty()) return out;
  // A picture kept with its palette is converted only where it is sampled
  // (the samples ascend, so the first and last bound them).
  QImage source = picture;
  if (picture.format() != QImage::Format_ARGB32_Premultiplied &&
      picture.format() != QImage::Format_RGB32) {
    const QRect used(QPoint(columns.front().first, rows.front().first),
                     QPoint(columns.back().second, rows.back().second));
    source = picture.copy(used).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (TSample& column : columns) {
      column.first -= used.x();
      column.second -= used.x();
    }
    for (TSample& row : rows) {
      row.first -= used.y();
      row.second -= used.y();
    }
  }
  const bool opaque = source.format() == QImage::Format_RGB32;
  for (int y = 0; y < clip.height(); ++y) {
    const TSample& row = rows[std::size_t(y)];
    const auto* top = reinterpret_cast<const QRgb*>(source.constScanLine(row.first));
    const auto* bottom = reinterpret_cast<const QRgb*>(source.constScanLine(row.second));
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < clip.width(); ++x) {
      const TSample& column = columns[std::size_t(x)];
      const QRgb upper = Mix(top[column.first], top[column.second], column.weight);
      const QRgb lower = Mix(bottom[column.first], bottom[column.second], column.weight);
      const QRgb mixed = Mix(upper, lower, row.weight);
      line[x] = opaque ? (mixed | 0xFF000000u) : mixed;
    }
  }
  return out;
}

}  // namespace

QRect DeviceRect(const TRect& area, qreal ratio) {
  if (area.IsEmpty()) return QRect();
  const int left = int(std::floor(area.left * ratio + kSlack));
  const int top = int(std::floor(area.top * ratio + kSlack));
  const int right = int(std::ceil(area.right * ratio - kSlack));
  const int bottom = int(std::ceil(area.bottom * ratio - kSlack));
  return QRect(left, top, right - left, bottom - top);
}

QSize LogicalSize(const QImage& image) {
  if (image.isNull()) return QSize(0, 0);
  const qreal ratio = image.devicePixelRatio();
  return QSize(int(std::floor(image.width() / ratio + kSlack)),
               int(std::floor(image.height() / ratio + kSlack)));
}

QRect RepaintRect(const TRect& area, qreal ratio) {
  const QRect rect = ToQRect(area);
  if (ratio == std::floor(ratio)) return rect;
  return rect.adjusted(-1, -1, 1, 1);
}

// ---------------------------------------------------------------------------
// Surfaces

QImage MakeSurface(int width, int height, TColor fill, qreal ratio) {
  const qreal r = ratio > 0 ? ratio : 1.0;
  const QRect device = DeviceRect(TRect{0, 0, std::max(width, 1), std::max(height, 1)}, r);
  QImage surface(device.size(), QImage::Format_RGB32);
  surface.setDevicePixelRatio(r);
  surface.fill(ToQColor(fill));
  return surface;
}

namespace {

// Copies the `from` pixels of `source` to the same-sized rectangle at `to`
// of `target`, as they are (no blending); what lies outside either image is
// left out.
void CopyPixels(QImage& target, const QPoint& to, const QImage& source, const QRect& from) {
  const QPoint offset = to - from.topLeft();  // target point = source point + offset
  const QRect rect = QRect(to, from.size()) & target.rect() & source.rect().translated(offset);
  if (rect.isEmpty()) return;
  if (source.format() == target.format() && source.depth() == 32) {
    const std::size_t bytes = std::size_t(rect.width()) * 4;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      std::memcpy(target.scanLine(y) + rect.left() * 4,
                  source.constScanLine(y - offset.y()) + (rect.left() - offset.x()) * 4, bytes);
    return;
  }
  QPainter painter(&target);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  Blit(painter, rect, source, rect.translated(-offset));
}

// Puts `picture`, whose logical place is `place`, onto `target` as it is:
// pixel for pixel when the densities agree, else stretched smoothly.
void Replace(QImage& target, const TRect& place, const QImage& picture, const QRect& from) {
  const qreal ratio = RatioOf(target);
  const QRect device = DeviceRect(place, ratio);
  if (RatioOf(picture) == ratio) {
    CopyPixels(target, device.topLeft(), picture, from);
    return;
  }
  const QRect clip = device & target.rect();
  if (clip.isEmpty() || (from & picture.rect()).isEmpty()) return;
  QPainter painter(&target);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QImage part = Stretch(picture, from & picture.rect(), device, clip, Qt::SmoothTransformation);
  Blit(painter, clip, part, part.rect());
}

}  // namespace

void CopyArea(QImage& target, const QImage& source, const TRect& area) {
  if (area.IsEmpty() || target.isNull() || source.isNull()) return;
  Replace(target, area, source, DeviceRect(area, RatioOf(source)));
}

void FillArea(QImage& target, const TRect& area, TColor colour) {
  if (area.IsEmpty() || target.isNull()) return;
  QPainter painter(&target);
  FillRect(painter, area, ToQColor(colour));
}

QImage CopyOut(const QImage& source, const TRect& area) {
  if (source.isNull() || area.IsEmpty()) return QImage();
  QImage part = source.copy(DeviceRect(area, RatioOf(source)));
  part.setDevicePixelRatio(RatioOf(source));
  return part;
}

void PutArea(QImage& target, const QImage& picture, int x, int y) {
  if (target.isNull() || picture.isNull()) return;
  const QSize size = LogicalSize(picture);
  Replace(target, TRect{x, y, x + size.width(), y + size.height()}, picture, picture.rect());
}

void ShowArea(QPainter& painter, const QImage& surface, const QRect& area) {
  if (surface.isNull() || area.isEmpty()) return;
  const qreal ratio = RatioOf(surface);
  // The surface is drawn whole from the widget's origin, which maps onto a
  // device pixel at any ratio, and clipped to the device pixels of `area`:
  // a copy that started at a fractional place could be a pixel off.
  painter.save();
  painter.setClipRect(LogicalOf(DeviceRect(ToTRect(area), ratio), ratio), Qt::IntersectClip);
  painter.drawImage(QPointF(0, 0), surface);
  painter.restore();
}

// ---------------------------------------------------------------------------
// Drawing with a painter

void FillRect(QPainter& painter, const TRect& area, const QColor& colour) {
  if (area.IsEmpty()) return;
  const qreal ratio = PainterRatio(painter);
  painter.fillRect(LogicalOf(DeviceRect(area, ratio), ratio), colour);
}

void OutlineRect(QPainter& painter, const TRect& area, const QColor& colour) {
  if (area.IsEmpty()) return;
  const TRect& a = area;
  FillRect(painter, TRect{a.left, a.top, a.right, a.top + 1}, colour);
  FillRect(painter, TRect{a.left, a.bottom - 1, a.right, a.bottom}, colour);
  FillRect(painter, TRect{a.left, a.top, a.left + 1, a.bottom}, colour);
  FillRect(painter, TRect{a.right - 1, a.top, a.right, a.bottom}, colour);
}

void DrawPicture(QPainter& painter, int x, int y, const QImage& picture) {
  if (picture.isNull()) return;
  const QSize size = LogicalSize(picture);
  const TRect place{x, y, x + size.width(), y + size.height()};
  const qreal ratio = PainterRatio(painter);
  if (RatioOf(picture) == ratio) {
    // Made for this density: copied from the first device pixel of its
    // place, even where rounding makes the place a pixel larger.
    const QRect device = DeviceRect(place, ratio);
    Blit(painter, QRect(device.topLeft(), picture.size()), picture, picture.rect());
    return;
  }
  DrawPicture(painter, place, picture);
}

void DrawPicture(QPainter& painter, const TRect& place, const QImage& picture, const QRect& source,
                 Qt::TransformationMode mode) {
  if (picture.isNull() || place.IsEmpty()) return;
  const QRect from = source.isNull() ? picture.rect() : source & picture.rect();
  if (from.isEmpty()) return;
  const QRect device = DeviceRect(place, PainterRatio(painter));
  if (device.size() == from.size()) {
    Blit(painter, device, picture, from);
    return;
  }
  const QImage part = Stretch(picture, from, device, device, mode);
  Blit(painter, device, part, part.rect());
}

void DrawPicturePart(QPainter& painter, const TRect& place, const QImage& picture, const TRect& clip) {
  if (picture.isNull() || place.IsEmpty()) return;
  const qreal ratio = PainterRatio(painter);
  const QRect device = DeviceRect(place, ratio);
  const QRect part = device & DeviceRect(clip, ratio);
  if (part.isEmpty()) return;
  if (device.size() == picture.size()) {
    Blit(painter, part, picture, part.translated(-device.topLeft()));
    return;
  }
  const QImage pixels = Stretch(picture, picture.rect(), device, part, Qt::SmoothTransformation);
  Blit(painter, part, pixels, pixels.rect());
}

QImage PictureAt(const QImage& picture, qreal ratio) {
  if (picture.isNull() || ratio == 1.0) return picture;
  const QRect device = DeviceRect(TRect{0, 0, picture.width(), picture.height()}, ratio);
  QImage scaled = Stretch(picture, picture.rect(), device, device, Qt::SmoothTransformation);
  scaled.setDevicePixelRatio(ratio);
  return scaled;
}

namespace {

TBitmapResult ReadBmp(const QString& path, const QString& shownName, bool keepPalette) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return TBitmapError{QStringLiteral("Cannot open file %1").arg(shownName)};
  // The reader is told the format and may not guess another one: a PNG
  // renamed to .bmp is not a valid bitmap for the skins.
  QImageReader reader(&file, "bmp");
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  QImage image = reader.read();
  if (image.isNull()) return TBitmapError{QStringLiteral("Bitmap image is not valid")};
  if (keepPalette && image.format() == QImage::Format_Indexed8) return image;
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TBitmapResult LoadBitmapFile(const QString& path, const QString& shownName, bool keepPalette) {
  return ReadBmp(path, shownName, keepPalette);
}

TBitmapResult LoadBitmapResource(const QString& resourcePath) {
  return ReadBmp(resourcePath, resourcePath, false);
}

void TPiecePicture::Assign(const QImage& picture) {
  scaled_.clear();
  if (picture.isNull()) {
    image_ = QImage();
    return;
  }
  QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = argb.pixel(0, argb.height() - 1) & RGB_MASK;
  for (int y = 0; y < argb.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      line[x] = (line[x] & RGB_MASK) == key ? 0u : (line[x] | 0xFF000000u);
  }
  image_ = argb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TPiecePicture::Clear() {
  image_ = QImage();
  scaled_.clear();
}

const QImage& TPiecePicture::ImageFor(QSize deviceSize, qreal ratio) const {
  if (image_.isNull() || deviceSize == image_.size()) return image_;
  for (const QImage& made : scaled_)
    if (made.size() == deviceSize && made.devicePixelRatio() == ratio) return made;
  // The mask first, then the scaling: the key colour is already clear, so
  // it cannot bleed into the edge. The scaled mask is made whole again (a
  // pixel at least half covered is the piece's, the rest transparent), as
  // the file's own mask is: a piece is drawn again over itself whenever a
  // neighbour moves, and a half-transparent edge would grow darker with
  // every redraw. The colours keep their smooth scaling.
  const QRect device(QPoint(0, 0), deviceSize);
  QImage made = Stretch(image_, image_.rect(), device, device, Qt::SmoothTransformation);
  for (int y = 0; y < made.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(made.scanLine(y));
    for (int x = 0; x < made.width(); ++x) {
      const int alpha = qAlpha(line[x]);
      if (alpha < 128) {
        line[x] = 0;
      } else if (alpha < 255) {
        const auto full = [alpha](int c) { return std::min(255, (c * 255 + alpha / 2) / alpha); };
        line[x] = qRgba(full(qRed(line[x])), full(qGreen(line[x])), full(qBlue(line[x])), 255);
      }
    }
  }
  made.setDevicePixelRatio(ratio);
  // A ratio change leaves the old sizes behind; a handful is plenty.
  constexpr std::size_t kKept = 4;
  if (scaled_.size() >= kKept) scaled_.erase(scaled_.begin());
  scaled_.push_back(std::move(made));
  return scaled_.back();
}

void TPiecePicture::DrawAt(QPainter& painter, int x, int y) const {
  if (image_.isNull()) return;
  const qreal ratio = PainterRatio(painter);
  const QRect device = DeviceRect(TRect{x, y, x + Width(), y + Height()}, ratio);
  const QImage& picture = ImageFor(device.size(), ratio);
  Blit(painter, device, picture, picture.rect());
}

}  // namespace zervik

/*
 * Draws the application icon: a rounded tile of four board squares with a black knight glyph on
 * it, laid out in a 256-unit square. DrawIcon loads the FreeSerif font, builds the knight outline
 * once, and reuses it both for a raster picture at each size in kIconSizes and for an SVG. Render
 * scales the painter so the same unit constants serve every size, and Svg writes the same layers
 * in the same order at 256. When the font does not load or the glyph has no outline, no icon is
 * returned.
 */
#include "icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>

#include "fonts.h"

namespace {

// The icon is laid out on a 256-unit square and scaled to each size.
constexpr double kUnits = 256;
// The tile spans 12 to 244 units, so it is 232 wide and each square is 116.
constexpr double kTileInset = 12;    // room for the tile's edge and shadow
constexpr double kTileRadius = 40;
constexpr double kKnightHeight = 196;
constexpr double kKnightBaseY = 226;

constexpr QRgb kLightSquare = qRgb(240, 217, 181);
constexpr QRgb kDarkSquare = qRgb(181, 136, 99);
constexpr QRgb kTileEdge = qRgb(96, 66, 42);
constexpr QRgb kKnightInk = qRgb(28, 24, 22);
constexpr QRgb kKnightEdge = qRgb(255, 251, 240);

QRectF Tile() { return QRectF(kTileInset, kTileInset, kUnits - 2 * kTileInset, kUnits - 2 * kTileInset); }

QPainterPath TilePath() {
  QPainterPath path;
  path.addRoundedRect(Tile(), kTileRadius, kTileRadius);
  return path;
}

// The black knight, standing on the base line, centred a little to the
// right so that its head sits over the middle.
QPainterPath KnightPath(const QRawFont& font) {
  const QPainterPath raw = TextPath(font, QString(QChar(u'\u265E')), QPointF(0, 0));
  const QRectF box = raw.boundingRect();
  // Scales the glyph so its height becomes 196 units, whatever size the font was loaded at.
  const double scale = kKnightHeight / box.height();
  QTransform t;
  // Transforms are applied to points in reverse order. The glyph's bottom centre first moves to
  // the origin, is then scaled, and finally lands at (132, 226).
  t.translate(kUnits / 2 + 4, kKnightBaseY);
  t.scale(scale, scale);
  t.translate(-box.center().x(), -box.bottom());
  QPainterPath knight = t.map(raw);
  // Even-odd filling leaves the inner holes of the glyph unfilled, matching fill-rule="evenodd" in
  // the SVG.
  knight.setFillRule(Qt::OddEvenFill);
  return knight;
}

// The edge is wider on small pictures, where a thin one would vanish: in
// units, at least 1.4 device pixels.
double EdgeWidth(int size) { return std::max(10.0, 1.4 * kUnits / size); }

QImage Render(const QPainterPath& knight, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Maps 256 units onto the picture's pixels: at a size of 32, one unit is 0.125 pixel.
  p.scale(size / kUnits, size / kUnits);
  const QPainterPath tile = TilePath();
  // The clip keeps the square corners inside the tile's rounded outline.
  p.setClipPath(tile);
  const QRectF r = Tile();
  const double half = r.width() / 2;
  // Squares where row + col is odd are dark, so the top-left and bottom-right squares are light.
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col)
      p.fillRect(QRectF(r.left() + col * half, r.top() + row * half, half, half),
                 QColor((row + col) % 2 ? kDarkSquare : kLightSquare));
  p.setClipping(false);
  // The pen is at least 6 units wide, or one device pixel (256 / size units) when that is wider.
  p.setPen(QPen(QColor(kTileEdge), std::max(6.0, kUnits / size)));
  p.setBrush(Qt::NoBrush);
  p.drawPath(tile);
  // A light edge all round the knight, then its ink: the edge fills the
  // fine lines inside the glyph on small pictures and keeps them on large.
  p.setPen(QPen(QColor(kKnightEdge), 2 * EdgeWidth(size), Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin));
  p.setBrush(QColor(kKnightEdge));
  p.drawPath(knight);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(kKnightInk));
  p.drawPath(knight);
  p.end();
  // Painting is done in premultiplied form, and the result is handed back as plain ARGB32.
  return image.convertToFormat(QImage::Format_ARGB32);
}

QString Hex(QRgb c) { return QColor(c).name(); }

// Prints two decimals and then strips trailing zeros and a bare point: 12.00 becomes "12" and
// 116.50 becomes "116.5".
QString Number(double v) { return QString::number(v, 'f', 2).remove(QRegularExpression("\\.?0+$")); }

// Each move after the first closes the previous subpath with Z, and a final Z closes the last one,
// so every subpath is closed.
QString SvgPathData(const QPainterPath& path) {
  QString d;
  QTextStream out(&d);
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      if (i > 0) out << "Z";
      out << "M" << Number(e.x) << " " << Number(e.y);
    } else if (e.isLineTo()) {
      out << "L" << Number(e.x) << " " << Number(e.y);
    } else if (e.isCurveTo()) {
      // A cubic segment is stored as a CurveTo element holding the first control point, followed
      // by two data elements holding the second control point and the end point. The two extra
      // elements are consumed here and skipped by i += 2.
      const QPainterPath::Element c2 = path.elementAt(i + 1), to = path.elementAt(i + 2);
      out << "C" << Number(e.x) << " " << Number(e.y) << " " << Number(c2.x) << " "
          << Number(c2.y) << " " << Number(to.x) << " " << Number(to.y);
      i += 2;
    }
  }
  if (path.elementCount() > 0) out << "Z";
  return d;
}

// Writes the same layers that Render paints at 256 pixels: the clipped squares, the tile edge,
// then the knight twice, as a light outline and fill and then as ink. The edge is 6 units wide,
// which is what max(6, 256/256) gives, and the outline stroke is 2 × EdgeWidth(256) = 20.
QString Svg(const QPainterPath& knight) {
  const QRectF r = Tile();
  const double half = r.width() / 2;
  const QString knightData = SvgPathData(knight);
  QString svg;
  QTextStream out(&svg);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 "
         "256\">\n"
      << "  <title>Zervik</title>\n"
      << "  <defs>\n"
      << "    <clipPath id=\"tile\"><rect x=\"" << Number(r.x()) << "\" y=\"" << Number(r.y())
      << "\" width=\"" << Number(r.width()) << "\" height=\"" << Number(r.height()) << "\" rx=\""
      << Number(kTileRadius) << "\"/></clipPath>\n"
      << "  </defs>\n"
      << "  <g clip-path=\"url(#tile)\">\n";
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col)
      out << "    <rect x=\"" << Number(r.left() + col * half) << "\" y=\""
          << Number(r.top() + row * half) << "\" width=\"" << Number(half) << "\" height=\""
          << Number(half) << "\" fill=\""
          << Hex((row + col) % 2 ? kDarkSquare : kLightSquare) << "\"/>\n";
  out << "  </g>\n"
      << "  <rect x=\"" << Number(r.x()) << "\" y=\"" << Number(r.y()) << "\" width=\""
      << Number(r.width()) << "\" height=\"" << Number(r.height()) << "\" rx=\""
      << Number(kTileRadius) << "\" fill=\"none\" stroke=\"" << Hex(kTileEdge)
      << "\" stroke-width=\"6\"/>\n"
      << "  <path d=\"" << knightData << "\" fill=\"" << Hex(kKnightEdge)
      << "\" fill-rule=\"evenodd\" stroke=\"" << Hex(kKnightEdge) << "\" stroke-width=\""
      << Number(2 * EdgeWidth(256)) << "\" stroke-linejoin=\"round\"/>\n"
      << "  <path d=\"" << knightData << "\" fill=\"" << Hex(kKnightInk)
      << "\" fill-rule=\"evenodd\"/>\n"
      << "</svg>\n";
  return svg;
}

}  // namespace

std::optional<TIcon> DrawIcon() {
  // The size given to the font does not fix the knight's size, because KnightPath rescales the
  // glyph to kKnightHeight.
  const auto font = LoadFont(kFreeSerifFile, 200);
  if (!font) return std::nullopt;
  const QPainterPath knight = KnightPath(*font);
  if (knight.isEmpty()) return std::nullopt;
  TIcon icon;
  // Each picture's index matches its size's index in kIconSizes.
  for (size_t i = 0; i < kIconSizes.size(); ++i) icon.pictures[i] = Render(knight, kIconSizes[i]);
  icon.svg = Svg(knight);
  return icon;
}

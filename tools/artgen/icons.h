#pragma once
// The program's icon: a black knight with a light edge on a 2 x 2 corner of
// a wooden board, as PNG pictures at the sizes of the hicolor icon theme
// and as a scalable SVG drawn from the same outlines.

#include <QImage>
#include <QString>
#include <array>
#include <optional>

inline constexpr std::array<int, 7> kIconSizes = {16, 24, 32, 48, 64, 128, 256};

struct TIcon {
  // One picture per entry of kIconSizes, ARGB32 with a transparent corner.
  std::array<QImage, kIconSizes.size()> pictures;
  QString svg;  // the whole SVG document
};

// Drawn from the knight of FreeSerif; empty when the font is missing.
std::optional<TIcon> DrawIcon();

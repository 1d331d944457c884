// The off-screen board drawing and the window frame.
//
// Two surfaces hold the board: `backgroundCanvas` has the bare board and is
// the erase source, `boardCanvas` composes board, pieces, banner and panel.
// Both use window coordinates and end where the board ends, so `boardRect`
// addresses the same pixels in them and in the window. The Windows version selected and realised the
// board picture's palette into both device contexts before each copy; a
// 32-bit surface has no palette, so those steps have no counterpart here.
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdlib>

#include "shell/form1.h"

namespace zervik {

const TPiecePicture* TForm1::PictureOf(int code) const {
  if (code >= 1 && code <= 6) return &pieceBitmaps[code - 1];
  if (code <= -1 && code >= -6) return &pieceBitmaps[6 + (-code - 1)];
  return nullptr;
}

void TForm1::DrawPiece(QImage& surface, int code, int x, int y) const {
  const TPiecePicture* picture = PictureOf(code);
  if (!picture || picture->IsEmpty()) return;
  QPainter painter(&surface);
  picture->DrawAt(painter, x, y);
}

void TForm1::CopyBoardToWindow(const TRect& area) {
  CopyArea(windowBuffer, boardCanvas, area);
  update(RepaintRect(area, SurfaceRatio()));
}

namespace {

// The marks a square shows under its piece, light enough that the board's
// own pattern still shows through.
const QColor kLastMoveTint(255, 214, 64, 105);
const QColor kSelectedTint(20, 110, 40, 110);
const QColor kTargetDot(20, 85, 30, 125);

void PaintMarks(QPainter& painter, const QRect& square, std::uint8_t marks) {
  painter.setPen(Qt::NoPen);
  // Over every device pixel the square's repaint covers.
  const TRect area = ToTRect(square);
  if (marks & smLastMove) FillRect(painter, area, kLastMoveTint);
  if (marks & smSelected) FillRect(painter, area, kSelectedTint);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = QRectF(square).center();
  const qreal half = square.width() / 2.0;
  if (marks & smCheck) {
    // A red glow around the king, strongest at his feet; it reaches into
    // the corners, which the king's picture leaves free.
    QRadialGradient glow(centre, half * 1.42);
    glow.setColorAt(0.0, QColor(255, 0, 0, 255));
    glow.setColorAt(0.45, QColor(230, 0, 0, 200));
    glow.setColorAt(0.8, QColor(200, 0, 0, 110));
    glow.setColorAt(1.0, QColor(170, 0, 0, 60));
    painter.fillRect(square, glow);
  }
  painter.setBrush(kTargetDot);
  if (marks & smTarget) painter.drawEllipse(centre, half * 0.28, half * 0.28);
  if (marks & smCaptureTarget) {
    // A ring round the piece that would be taken: it shows at the corners.
    QPainterPath ring;
    ring.addRect(square);
    ring.addEllipse(centre, half * 0.98, half * 0.98);
    painter.drawPath(ring);
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
}

}  // namespace

void TForm1::PaintBoardSquare(int x, int y, std::uint8_t marks) {
  const QRect square(game.SquareLeft(x), game.SquareTop(y), game.squareWidth, game.squareHeight);
  QPainter painter(&backgroundCanvas);
  if (!boardBitmap.isNull())
    DrawPicturePart(painter,
                    TRect{game.boardLeft, game.boardTop, game.boardLeft + boardBitmap.width(),
                          game.boardTop + boardBitmap.height()},
                    boardBitmap, ToTRect(square));
  else
    painter.fillRect(square, ToQColor(clPanelFace));
  PaintMarks(painter, square, marks);
}

std::vector<TRect> TForm1::UpdateSquareMarks() {
  std::vector<TRect> changed;
  const TBoardMarks marks = game.BoardMarks();
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 8; ++y) {
      if (marks[x][y] == drawnMarks[x][y]) continue;
      PaintBoardSquare(x, y, marks[x][y]);
      const int left = game.SquareLeft(x);
      const int top = game.SquareTop(y);
      const TRect area{left, top, left + game.squareWidth, top + game.squareHeight};
      CopyArea(boardCanvas, backgroundCanvas, area);
      changed.push_back(area);
    }
  drawnMarks = marks;
  return changed;
}

void TForm1::CreateBoardCanvases() {
  const int left = game.boardLeft;
  const int top = game.boardTop;
  boardCanvas = MakeSurface(left + kBoardArea, top + kBoardArea, clPanelFace);
  boardRect = TRect{left, top, left + kBoardArea, top + kBoardArea};
  // The erase source need not reach further than the canvas it erases.
  backgroundCanvas = MakeSurface(left + kBoardArea, top + kBoardArea, clPanelFace);
  if (!boardBitmap.isNull()) {
    QPainter painter(&backgroundCanvas);
    DrawPicture(painter, left, top, boardBitmap);
  }
  // The fresh background is bare: every mark is painted again.
  drawnMarks = TBoardMarks{};
  CopyArea(boardCanvas, backgroundCanvas, boardRect);
  CopyBoardToWindow(boardRect);
}

void TForm1::RedrawPieces(int mode) {
  // The dialog panel covers the board: pieces and banner stay frozen.
  if (screen.panelShown) return;
  if (boardCanvas.isNull()) return;  // before the first activation

  const int sw = game.squareWidth;
  const int sh = game.squareHeight;

  // Squares whose marks changed are painted afresh, in the background and
  // on the canvas; the pieces over them are drawn again below.
  const std::vector<TRect> remarked = UpdateSquareMarks();
  const auto overRemarked = [&](int k) {
    for (const TRect& area : remarked)
      if (game.spriteX[k] < area.right && area.left < game.spriteX[k] + sw &&
          game.spriteY[k] < area.bottom && area.top < game.spriteY[k] + sh)
        return true;
    return false;
  };

  // What this call changes on the canvas, for the copy to the window: a
  // tick of a glide touches a few squares, not the whole board.
  std::vector<TRect> touched = remarked;

  // Erase every sprite that moved (or all of them) at its previous place.
  for (int i = 1; i <= kSpriteCount; ++i) {
    previousSpriteRects[i] = spriteRects[i];
    spriteRects[i] = TRect{game.spriteX[i], game.spriteY[i], game.spriteX[i] + sw,
                           game.spriteY[i] + sw};
    if (spriteRects[i] != previousSpriteRects[i] || mode == 1) {
      CopyArea(boardCanvas, backgroundCanvas, previousSpriteRects[i]);
      touched.push_back(previousSpriteRects[i]);
    }
  }

  // The banner is slot 33.
  const int bannerWidth = LogicalSize(bannerFrame).width();
  const int bannerHeight = LogicalSize(bannerFrame).height();
  if (bannerActive) {
    previousSpriteRects[kBannerSlot] = spriteRects[kBannerSlot];
    const int bx = game.spriteX[kBannerSlot];
    const int by = game.spriteY[kBannerSlot];
    spriteRects[kBannerSlot] = TRect{bx, by, bx + bannerWidth, by + bannerHeight};
    if (spriteRects[kBannerSlot] != previousSpriteRects[kBannerSlot] || mode == 1) {
      CopyArea(boardCanvas, backgroundCanvas, previousSpriteRects[kBannerSlot]);
      touched.push_back(previousSpriteRects[kBannerSlot]);
    }
  }

  const auto drawSprite = [this, &touched](int k) {
    if (k >= 1 && k <= kSpriteCount) {
      DrawPiece(boardCanvas, game.spriteCode[k], game.spriteX[k], game.spriteY[k]);
      touched.push_back(spriteRects[k]);
    }
  };

  const TRect& bannerNow = spriteRects[kBannerSlot];
  const TRect& bannerBefore = previousSpriteRects[kBannerSlot];
  const int bdx = std::abs(bannerBefore.left - bannerNow.left);
  const int bdy = std::abs(bannerBefore.top - bannerNow.top);
  const int bx = game.spriteX[kBannerSlot];
  const int by = game.spriteY[kBannerSlot];

  // Pieces standing still on a square whose marks changed; the moving ones
  // are drawn over them.
  if (mode != 1 && !remarked.empty())
    for (int k = 1; k <= kSpriteCount; ++k)
      if (spriteRects[k] == previousSpriteRects[k] && overRemarked(k)) drawSprite(k);

  for (int i = 1; i <= kBannerSlot; ++i) {
    const bool changed = spriteRects[i] != previousSpriteRects[i];
    if (!changed && mode != 1) continue;
    if (mode == 0) {
      const int dx = std::abs(previousSpriteRects[i].left - spriteRects[i].left);
      const int dy = std::abs(previousSpriteRects[i].top - spriteRects[i].top);
      const int xi = game.spriteX[i];
      const int yi = game.spriteY[i];
      // Slot i in the banner's neighbourhood: every piece is drawn again.
      const bool nearBanner = bannerActive && xi >= bx - sw - bdx &&
                              xi + sw <= bx + bannerWidth + sw + bdx && yi >= by - sh - bdy &&
                              yi + sh <= by + bannerHeight + sh + bdy;
      for (int j = 1; j <= kSpriteCount; ++j) {
        if (j == i) continue;
        const bool touches = std::abs(game.spriteX[j] - xi) <= dx + sw &&
                             std::abs(game.spriteY[j] - yi) <= dy + sh;
        if (touches || nearBanner) drawSprite(j);
      }
    }
    drawSprite(i);
  }

  // The banner over every piece (a hidden one is parked outside the canvas).
  if (!bannerFrame.isNull()) {
    QPainter painter(&boardCanvas);
    DrawPicture(painter, bx, by, bannerFrame);
    touched.push_back(TRect{bx, by, bx + bannerWidth, by + bannerHeight});
  }

  if (mode == 1) {
    CopyBoardToWindow(boardRect);
    return;
  }
  for (const TRect& area : touched) {
    const TRect onBoard = Intersection(area, boardRect);
    if (!onBoard.IsEmpty()) CopyBoardToWindow(onBoard);
  }
}

void TForm1::DrawFrameLine(QPainter& painter) {
  // The closed outline through (1, 1) and (width - 2, height - 2).
  OutlineRect(painter, TRect{1, 1, ClientWidth() - 1, ClientHeight() - 1}, ToQColor(clPanelBorder));
}

void TForm1::DrawCoordinateLabels(QPainter& painter) {
  // The strips are cleared first: antialiased text painted over itself
  // grows darker each time, and the frame is drawn after every move.
  painter.fillRect(ToQRect(kRankStrip), ToQColor(clPanelFace));
  painter.fillRect(ToQRect(kFileStrip), ToQColor(clPanelFace));
  const QFont bold = WindowFont(true);
  painter.setFont(bold);
  painter.setPen(ToQColor(clBlack));
  const bool white = game.localColour == 0;
  const int th = TextHeight(bold);
  for (int i = 0; i < 8; ++i) {
    const QString text = QString::number(white ? 8 - i : i + 1);
    const int x = game.boardLeft / 2 - TextWidth(bold, text) / 2;
    const int y = game.boardTop + i * game.squareHeight + game.squareHeight / 2 + kBoardMargin - th / 2;
    TextOutAt(painter, x, y, text);
  }
  const QString letters = QString::fromStdString(game.fileLetters);
  for (int j = 0; j < 8 && letters.size() == 8; ++j) {
    const QString text = letters.mid(white ? j : 7 - j, 1);
    const int x = game.boardLeft + j * game.squareWidth + game.squareWidth / 2 + kBoardMargin -
                  TextWidth(bold, text) / 2;
    const int y = game.boardTop + game.boardHeight + 2;
    TextOutAt(painter, x, y, text);
  }
  painter.setFont(windowFont);
}

void TForm1::DrawMenuBar(QPainter& painter) {
  painter.setFont(windowFont);
  const int th = TextHeight(windowFont);
  for (int i = btnNewGame; i <= btnDraw; ++i) {
    const TScreenButton& button = screen.screenButtons[i];
    // The face goes under the caption in both modes: antialiased text
    // painted over itself in another colour would keep a fringe of the old.
    DrawPicture(painter, button.left, button.top, buttonBitmap);
    const QString caption = QString::fromStdString(button.caption);
    painter.setPen(ToQColor(button.textColour));
    TextOutAt(painter, button.left + buttonWidth / 2 - TextWidth(windowFont, caption) / 2,
              button.top + buttonHeight / 2 - th / 2, caption);
  }
}

void TForm1::DrawPlayers(QPainter& painter) {
  // The gap between "Выход" and the draw item, one row per player: the
  // opponent above, as on the board, the local player below.
  const TScreenButton& exitItem = screen.screenButtons[btnExit];
  const int left = exitItem.left;
  const int top = exitItem.top + buttonHeight;
  const int height = screen.screenButtons[btnDraw].top - top;
  painter.fillRect(QRect(left, top, buttonWidth, height), ToQColor(clPanelFace));
  if (!game.playersShown) return;

  const int rowHeight = height / 2;
  const std::uint8_t opponentColour = static_cast<std::uint8_t>(1 - game.localColour);
  const struct {
    const std::string& name;
    std::uint8_t colour;
  } rows[2] = {{game.opponentName, opponentColour}, {game.playerName, game.localColour}};
  for (int row = 0; row < 2; ++row) {
    const bool toMove = !game.gameOver && game.sideToMove == rows[row].colour;
    const int y = top + row * rowHeight;
    const int middle = y + rowHeight / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    if (toMove) {
      // The side to move: a small arrow before its colour.
      const QPointF arrow[3] = {{left + 2.0, middle - 4.0}, {left + 8.0, middle + 0.0},
                                {left + 2.0, middle + 4.0}};
      painter.setPen(Qt::NoPen);
      painter.setBrush(ToQColor(clNavy));
      painter.drawPolygon(arrow, 3);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    const TRect chip{left + 12, middle - 4, left + 21, middle + 5};
    FillRect(painter, chip, rows[row].colour == 0 ? QColor(Qt::white) : QColor(Qt::black));
    OutlineRect(painter, chip, ToQColor(rows[row].colour == 0 ? clPanelBorder : clBlack));

    const QFont font = WindowFont(toMove);
    painter.setFont(font);
    painter.setPen(ToQColor(toMove ? clBlack : clNavy));
    const int textLeft = left + 26;
    const QString name = QFontMetrics(font).elidedText(QString::fromStdString(rows[row].name),
                                                       Qt::ElideRight, buttonWidth - 28);
    TextOutAt(painter, textLeft, middle - TextHeight(font) / 2, name);
  }
  painter.setFont(windowFont);
}

void TForm1::DrawWindowFrame(int mode) {
  {
    QPainter painter(&windowBuffer);
    if (mode == 0) {
      DrawFrameLine(painter);
      if (settings.drawCoordinates) DrawCoordinateLabels(painter);
    }
    DrawMenuBar(painter);
    DrawPlayers(painter);
  }
  update();
}

}  // namespace zervik

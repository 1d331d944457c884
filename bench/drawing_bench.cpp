// Time per call of the drawing steps of one animation tick on a screen of
// 1, 1.5 and 2 device pixels per logical pixel (the argument is the ratio
// in hundredths): a piece erased from the background and drawn at its new
// place, the board area copied to the window's buffer, and, once per board
// load, the board picture scaled onto the background.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/qt/qt_canvas.h"

namespace zervik {
namespace {

qreal RatioOf(const benchmark::State& state) { return state.range(0) / 100.0; }

// A 60 x 60 piece: a body on the transparent key colour.
TPiecePicture Piece() {
  QImage file(60, 60, QImage::Format_RGB32);
  file.fill(QColor(255, 0, 255));
  QPainter(&file).fillRect(10, 8, 40, 46, QColor(30, 30, 30));
  return TPiecePicture(file);
}

QImage Board() {
  QImage board(490, 490, QImage::Format_RGB32);
  QPainter painter(&board);
  for (int c = 0; c < 8; ++c)
    for (int r = 0; r < 8; ++r)
      painter.fillRect(5 + 60 * c, 5 + 60 * r, 60, 60,
                       (c + r) % 2 ? QColor(181, 136, 99) : QColor(240, 217, 181));
  return board;
}

// One step of a piece in flight: its old place erased, the piece drawn at
// the new one (a fractional device position every other step).
void BM_PieceStep(benchmark::State& state) {
  const qreal ratio = RatioOf(state);
  QImage background = MakeSurface(715, 508, clPanelFace, ratio);
  {
    QPainter painter(&background);
    DrawPicture(painter, 9, 9, Board());
  }
  QImage canvas = background.copy();
  const TPiecePicture piece = Piece();
  int x = 14;
  for (auto _ : state) {
    CopyArea(canvas, background, TRect{x, 74, x + 60, 134});
    x = x == 434 ? 14 : x + 1;
    QPainter painter(&canvas);
    piece.DrawAt(painter, x, 74);
  }
}
BENCHMARK(BM_PieceStep)->Arg(100)->Arg(150)->Arg(200);

// The board area from the canvas to the window's buffer, once per tick.
void BM_BoardToWindow(benchmark::State& state) {
  const qreal ratio = RatioOf(state);
  const QImage canvas = MakeSurface(499, 499, clPanelFace, ratio);
  QImage window = MakeSurface(715, 508, clPanelFace, ratio);
  for (auto _ : state) CopyArea(window, canvas, TRect{9, 9, 499, 499});
}
BENCHMARK(BM_BoardToWindow)->Arg(100)->Arg(150)->Arg(200);

// The board picture scaled smoothly onto a new background (a board load,
// a move to another screen).
void BM_BoardPicture(benchmark::State& state) {
  const qreal ratio = RatioOf(state);
  const QImage board = Board();
  QImage background = MakeSurface(715, 508, clPanelFace, ratio);
  for (auto _ : state) {
    QPainter painter(&background);
    DrawPicture(painter, 9, 9, board);
  }
}
BENCHMARK(BM_BoardPicture)->Arg(100)->Arg(150)->Arg(200);

}  // namespace
}  // namespace zervik

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

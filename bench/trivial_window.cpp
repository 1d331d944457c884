// The least a Qt 6 Widgets program does to show a board: a frameless
// window of Zervik's size with an 8 x 8 board of two colours painted at
// Zervik's board place, nothing loaded from files. The start-up benchmark
// runs it beside Zervik as the floor the toolkit itself sets.
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class TBoardWindow final : public QWidget {
 public:
  TBoardWindow() : QWidget(nullptr, Qt::FramelessWindowHint) {
    setFixedSize(715, 508);
    setWindowTitle(QStringLiteral("trivial"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(236, 233, 216));
    for (int c = 0; c < 8; ++c)
      for (int r = 0; r < 8; ++r)
        painter.fillRect(14 + 60 * c, 14 + 60 * r, 60, 60,
                         (c + r) % 2 ? QColor(181, 136, 99) : QColor(240, 217, 181));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  TBoardWindow window;
  window.show();
  return application.exec();
}

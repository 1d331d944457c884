// The record panel's menu: Qt's own entries for the text, then the game on
// the board as PGN, copied to the clipboard or saved to a file of the
// player's choice.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QTextEdit>

#include "platform/base/atomic_file.h"
#include "shell/form1.h"

namespace zervik {

// The menu opens with QTextEdit's standard entries for that point. The two game entries are
// disabled when seams.gamePgn is unset or returns empty text. The caller owns the returned menu.
std::unique_ptr<QMenu> TForm1::MakeRecordMenu(const QPoint& at) {
  std::unique_ptr<QMenu> menu(mchat->createStandardContextMenu(at));
  menu->addSeparator();
  const bool haveGame = seams.gamePgn && !seams.gamePgn().empty();
  QAction* copy = menu->addAction(QString::fromUtf8(kCopyGameCaption));
  QAction* save = menu->addAction(QString::fromUtf8(kSaveGameCaption));
  copy->setEnabled(haveGame);
  save->setEnabled(haveGame);
  connect(copy, &QAction::triggered, this, [this] { CopyGamePgn(); });
  connect(save, &QAction::triggered, this, [this] {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Сохранить партию"), QDir::home().filePath(QStringLiteral("partiya.pgn")),
        QStringLiteral("Партии PGN (*.pgn);;Все файлы (*)"));
    // A cancelled dialog returns an empty path, and nothing is written.
    if (!path.isEmpty()) SaveGamePgn(path);
  });
  return menu;
}

void TForm1::ShowRecordMenu(const QPoint& at) {
  std::unique_ptr<QMenu> menu = MakeRecordMenu(at);
  // `at` is in viewport coordinates and is mapped to the screen; exec blocks, and the menu is
  // destroyed when it returns.
  menu->exec(mchat->viewport()->mapToGlobal(at));
}

bool TForm1::CopyGamePgn() {
  // The PGN is fetched anew on every call, so the game is taken as it stands when the entry is
  // chosen.
  const std::string pgn = seams.gamePgn ? seams.gamePgn() : std::string();
  if (pgn.empty()) return false;
  QGuiApplication::clipboard()->setText(QString::fromStdString(pgn));
  return true;
}

bool TForm1::SaveGamePgn(const QString& path) {
  const std::string pgn = seams.gamePgn ? seams.gamePgn() : std::string();
  if (pgn.empty()) return false;
  std::string error;
  // On failure the writer fills `error`, which the error box shows.
  if (!WriteFileAtomically(path.toStdString(), pgn, error)) {
    ShowError(QString::fromStdString(error));
    return false;
  }
  return true;
}

}  // namespace zervik

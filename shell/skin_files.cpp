/*
 * Turns the program's skin names into files on disk and lists the skins that exist. Every lookup
 * goes through LocateIn, which tries the exact path under one root and otherwise walks the path
 * part by part, matching a missing part without regard to case against the sorted entries of its
 * folder. Locate and Catalogue try the roots in the order the constructor stored them, and
 * ApplyFallback uses Exists and the catalogues to replace a configured name that resolves under no
 * root.
 */
#include "shell/skin_files.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "platform/qt/install_paths.h"

namespace zervik {

namespace {

constexpr std::array<const char*, 6> kPieceKinds = {"rook", "knight", "bishop",
                                                    "queen", "king", "pawn"};

// The argument is taken by value, so the replace changes a copy; "Figures\Classic" becomes
// "Figures/Classic".
QString Normalised(QString path) { return path.replace(QLatin1Char('\\'), QLatin1Char('/')); }

QString Absolute(const QString& root, const QString& programPath) {
  // An empty root stands for the current directory, so the path stays relative.
  if (root.isEmpty()) return programPath;
  return root + QLatin1Char('/') + programPath;
}

QStringList SortedEntries(const QString& folder, QDir::Filters filters) {
  QDir dir(folder);
  if (!dir.exists()) return {};
  QStringList names = dir.entryList(filters | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                    QDir::NoSort);
  // Sorting case-sensitively by code unit makes the first case-insensitive match in LocateIn the
  // same on every system, whatever order the directory listing had.
  std::sort(names.begin(), names.end());
  return names;
}

// The file for `programPath` under one root, or an empty string.
QString LocateIn(const QString& root, const QString& programPath) {
  const QString exact = Absolute(root, programPath);
  if (QFileInfo::exists(exact)) return exact;
  // Walk the parts one by one and take, where the exact spelling is
  // missing, the one entry that matches without regard to case.
  QString found = root;
  const QStringList parts = programPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    // Before any part is found, the first part is looked for in ".", the current directory.
    const QString folder = found.isEmpty() ? QStringLiteral(".") : found;
    const QString candidate = found.isEmpty() ? part : found + QLatin1Char('/') + part;
    if (QFileInfo::exists(candidate)) {
      found = candidate;
      continue;
    }
    const QStringList entries = SortedEntries(folder, QDir::AllEntries);
    auto match = std::find_if(entries.begin(), entries.end(), [&](const QString& entry) {
      return entry.compare(part, Qt::CaseInsensitive) == 0;
    });
    // One part with no match means the whole path is missing under this root.
    if (match == entries.end()) return {};
    found = found.isEmpty() ? *match : found + QLatin1Char('/') + *match;
  }
  return found;
}

}  // namespace

QString PieceFileForSlot(int slot, int localColour) {
  const bool own = slot < 6;
  // Slot 7 with localColour 0: own is false, and false == true gives black, so "bknight.bmp"; slot
  // 2 with localColour 1 gives "bbishop.bmp".
  const bool white = own == (localColour == 0);
  return QString::fromLatin1(white ? "w" : "b") + QString::fromLatin1(kPieceKinds[slot % 6]) +
         QStringLiteral(".bmp");
}

QString TSkinFolders::PiecePath(const QString& setName, const QString& file) {
  return Normalised(QStringLiteral("Figures/") + setName + QLatin1Char('/') + file);
}

QString TSkinFolders::BoardPath(const QString& boardName) {
  return Normalised(QStringLiteral("Boards/") + boardName + QStringLiteral(".bmp"));
}

TSkinFolders::TSkinFolders(QString root) {
  if (!root.isEmpty()) {
    roots_ << root;
    return;
  }
  // The empty root is added first, so the current directory is searched before the data folder.
  roots_ << QString();
  const QString data = QString::fromStdString(ProgramDataFolder());
  // Started from the data folder itself, the second root adds nothing.
  if (!data.isEmpty() && QFileInfo(data) != QFileInfo(QDir::currentPath())) roots_ << data;
}

QString TSkinFolders::Locate(const QString& programPath) const {
  for (const QString& root : roots_) {
    const QString found = LocateIn(root, programPath);
    if (!found.isEmpty()) return found;
  }
  // Missing everywhere: the caller reports the name in the first root.
  return Absolute(roots_.isEmpty() ? QString() : roots_.front(), programPath);
}

bool TSkinFolders::Exists(const QString& programPath) const {
  return QFileInfo::exists(Locate(programPath));
}

QStringList TSkinFolders::Catalogue(const QString& folder, bool boards) const {
  QStringList names;
  // The check ignores case, and roots are walked in order, so an earlier root's spelling is the
  // one kept.
  const auto known = [&names](const QString& name) {
    return std::any_of(names.begin(), names.end(), [&](const QString& listed) {
      return listed.compare(name, Qt::CaseInsensitive) == 0;
    });
  };
  for (const QString& root : roots_) {
    const QString path = LocateIn(root, folder);
    if (path.isEmpty()) continue;
    for (const QString& entry :
         SortedEntries(path, boards ? QDir::Files : QDir::AllEntries)) {
      QString name = entry;
      if (boards) {
        if (!entry.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive)) continue;
        // "Wood.BMP" becomes "Wood": everything after the last dot is cut.
        name = entry.left(entry.lastIndexOf(QLatin1Char('.')));
      } else if (entry.contains(QLatin1Char('.'))) {
        continue;
      }
      if (!known(name)) names << name;
    }
  }
  // The names of all roots are sorted together, so the second root's names do not simply trail the
  // first's.
  std::sort(names.begin(), names.end());
  return names;
}

QStringList TSkinFolders::PieceSets() const { return Catalogue(QStringLiteral("Figures"), false); }

QStringList TSkinFolders::Boards() const { return Catalogue(QStringLiteral("Boards"), true); }

void TSkinFolders::ApplyFallback(std::string& pieceSetName, std::string& boardName) const {
  // An empty name or a "." or ".." would name the folder itself or its
  // parent, which is no piece set.
  const auto usable = [](const QString& name) {
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..");
  };
  const QString set = QString::fromStdString(pieceSetName);
  if (!usable(set) || !Exists(Normalised(QStringLiteral("Figures/") + set))) {
    const QStringList sets = PieceSets();
    // With the catalogue sorted, the replacement is the alphabetically last set.
    if (!sets.isEmpty()) pieceSetName = sets.last().toStdString();
  }
  const QString board = QString::fromStdString(boardName);
  if (!usable(board) || !Exists(BoardPath(board))) {
    const QStringList boards = Boards();
    if (!boards.isEmpty()) boardName = boards.last().toStdString();
  }
}

}  // namespace zervik

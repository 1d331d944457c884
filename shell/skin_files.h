// The skin folders: piece sets as sub-folders of "Figures", boards as single
// files in "Boards", sounds in "Sounds". The program looks in two roots: the
// current directory first (a folder of one's own skins works as it always
// did), then the data folder of an installed copy (<prefix>/share/zervik).
// Each file is looked up on its own in that order, and the catalogues are the
// union of both roots, a name in the first root winning. Tests name their
// own roots. Finds what exists, replaces a configured name that no longer
// exists, and names the twelve piece files of each slot.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <string>

namespace zervik {

inline constexpr int kPieceSlots = 12;
inline constexpr int kBoardPictureSize = 490;
inline constexpr int kPiecePictureSize = 60;

// The file of `pieceBitmaps` slot 0-11 for the local colour (0 white,
// 1 black): slots 0-5 the own rook, knight, bishop, queen, king, pawn,
// slots 6-11 the opponent's.
QString PieceFileForSlot(int slot, int localColour);

class TSkinFolders {
 public:
  // An empty root means the program's own roots: the current directory of
  // the process, then the installed data folder when there is one. A named
  // root is the only one.
  explicit TSkinFolders(QString root = {});
  // Roots looked at in this order; "" is the current directory.
  explicit TSkinFolders(QStringList roots) : roots_(std::move(roots)) {}

  const QStringList& Roots() const { return roots_; }

  // Paths as the program names them ("Figures/Classic/wrook.bmp",
  // "Boards/Wood.bmp"); a "\" in a stored name counts as "/".
  static QString PiecePath(const QString& setName, const QString& file);
  static QString BoardPath(const QString& boardName);

  // The file to open for one of those names (the sounds' too). The names
  // come from the INI file and from other systems whose file names ignore
  // letter case, so a part that does not exist with exactly this case is
  // looked up without regard to case; the exact spelling wins when both
  // exist. The roots are tried in order; a name found in none gives its
  // place in the first root, for the error to name.
  QString Locate(const QString& programPath) const;
  bool Exists(const QString& programPath) const;

  // The catalogues of the skin window: the set entries (anything in
  // "Figures" whose name has no extension) and the boards ("*.bmp" in
  // "Boards", any letter case, shown without the extension) of every root.
  // Sorted by name, since a Linux directory listing has no order of its own;
  // a name that differs only in letter case from one of an earlier root is
  // the same entry, listed with the earlier root's spelling.
  QStringList PieceSets() const;
  QStringList Boards() const;

  // The start-up check: a set or board name that does not exist is replaced
  // by the last entry of its catalogue; with an empty catalogue the name
  // stays. Names are UTF-8.
  void ApplyFallback(std::string& pieceSetName, std::string& boardName) const;

 private:
  QStringList Catalogue(const QString& folder, bool boards) const;
  QStringList roots_;
};

}  // namespace zervik

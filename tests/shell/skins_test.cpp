// The skin folders: the start-up fallback, the catalogues, the slot files
// and the failures of a skin load.
#include <gtest/gtest.h>

#include <functional>

#include "platform/base/ini_file.h"
#include "shell/form1.h"
#include "shell/skin_files.h"
#include "shell_fixture.h"

namespace zervik::test {
namespace {

// folders fills the fixture tree and ini is the INI text. The expected names are checked both on
// the form and as written back to the INI.
struct TFallbackCase {
  const char* name;
  std::function<void(TSkinFixture&)> folders;
  const char* ini;
  const char* expectedSet;
  const char* expectedBoard;
  const char* expectedError;  // "" when start-up shows none
};

class FallbackTest : public ::testing::TestWithParam<TFallbackCase> {};

TEST_P(FallbackTest, StartUpReplacesMissingNamesAndExitWritesThem) {
  const TFallbackCase& row = GetParam();
  TSkinFixture skins;
  row.folders(skins);
  {
    auto form = skins.MakeForm(row.ini);
    EXPECT_EQ(form->settings.pieceSetName, row.expectedSet);
    EXPECT_EQ(form->settings.boardName, row.expectedBoard);
    const QString expectedError = QString::fromUtf8(row.expectedError);
    // With no error expected, the board picture must have loaded; otherwise exactly that one
    // message must appear.
    if (expectedError.isEmpty()) {
      EXPECT_TRUE(skins.errors.empty()) << skins.errors.front().toStdString();
      EXPECT_FALSE(form->boardBitmap.isNull());
    } else {
      ASSERT_EQ(skins.errors.size(), 1u);
      EXPECT_EQ(skins.errors.front(), expectedError);
    }
  }
  const TIniFile ini(skins.Path("zervik.INI").toStdString());
  // The "?" default makes a missing key fail instead of matching.
  EXPECT_EQ(ini.ReadString("Options", "Figures", "?"), row.expectedSet);
  EXPECT_EQ(ini.ReadString("Options", "Board", "?"), row.expectedBoard);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FallbackTest,
    ::testing::Values(
        TFallbackCase{"BothExist",
                      [](TSkinFixture& s) {
                        s.AddDefaults();
                        s.AddSet("Modern", 2);
                      },
                      "", "Classic", "Wood", ""},
        TFallbackCase{"DeletedSetTakesTheLastSet",
                      [](TSkinFixture& s) {
                        // "Gone" is missing. Beta comes last in sorted order, although Alpha was
                        // added after it, so Beta is the fallback.
                        s.AddSet("Beta", 2);
                        s.AddSet("Alpha", 1);
                        s.AddBoard("Wood.bmp");
                      },
                      "[Options]\r\nFigures=Gone\r\n", "Beta", "Wood", ""},
        TFallbackCase{"DeletedBoardTakesTheLastBoard",
                      [](TSkinFixture& s) {
                        // "Wood" is missing. Marble follows Green in sorted order, although it was
                        // added first, so Marble is the fallback.
                        s.AddSet("Classic", 1);
                        s.AddBoard("Marble.bmp");
                        s.AddBoard("Green.bmp");
                      },
                      "[Options]\r\nBoard=Wood\r\n", "Classic", "Marble", ""},
        TFallbackCase{"NothingAtAllKeepsTheNames", [](TSkinFixture&) {}, "", "Classic", "Wood",
                      "Cannot open file Boards/Wood.bmp"},
        TFallbackCase{"LetterCaseDiffersAsOnWindows",
                      [](TSkinFixture& s) {
                        // The INI's "classic" is kept as written, and the default "Wood" matches
                        // the file wood.BMP without an error.
                        s.AddSet("Classic", 1);
                        s.AddBoard("wood.BMP");
                      },
                      "[Options]\r\nFigures=classic\r\n", "classic", "Wood", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SkinCatalogueTest, NamesAreSortedAndBoardsLoseOnlyTheirExtension) {
  TSkinFixture skins;
  // Boards are files listed without their last extension only, so Dark.Wood keeps its inner dot.
  // Stone.BMP is listed despite its upper-case extension, and readme.txt is not.
  skins.AddBoard("Stone.BMP");
  skins.AddBoard("Dark.Wood.bmp");
  skins.AddBoard("Wood.bmp");
  skins.WriteText("Boards/readme.txt", "not a board");
  skins.AddSet("Zeta", 1);
  skins.AddSet("Classic", 2);
  // Sets are folders listed by name; the file notes.txt is not listed either.
  skins.AddSet("Old.Set", 3);  // has an extension: not listed
  skins.WriteText("Figures/notes.txt", "not a set");

  const TSkinFolders folders(skins.Root());
  EXPECT_EQ(folders.Boards(), QStringList({"Dark.Wood", "Stone", "Wood"}));
  EXPECT_EQ(folders.PieceSets(), QStringList({"Classic", "Zeta"}));
  // A missing folder yields an empty list, not an error.
  EXPECT_EQ(TSkinFolders(skins.Path("nowhere")).Boards(), QStringList());
}

TEST(SkinCatalogueTest, SlotFilesFollowTheLocalColour) {
  struct TRow {
    int slot;
    int localColour;
    const char* file;
  };
  // Slots 0-5 hold the local side's pieces and 6-11 the opponent's. With colour 0 the local side
  // is white (slot 0 wrook, slot 6 brook); colour 1 swaps them (slot 0 brook, slot 6 wrook). The
  // order inside each half is the same, for example slot 9 = 6 + 3 is the queen.
  for (const TRow& row : {TRow{0, 0, "wrook.bmp"}, TRow{5, 0, "wpawn.bmp"}, TRow{6, 0, "brook.bmp"},
                          TRow{11, 0, "bpawn.bmp"}, TRow{0, 1, "brook.bmp"}, TRow{4, 1, "bking.bmp"},
                          TRow{6, 1, "wrook.bmp"}, TRow{9, 1, "wqueen.bmp"}})
    EXPECT_EQ(PieceFileForSlot(row.slot, row.localColour), QString::fromLatin1(row.file))
        << "slot " << row.slot << " colour " << row.localColour;
  // A backslash in a set name becomes a path separator.
  EXPECT_EQ(TSkinFolders::PiecePath("My\\Set", "wrook.bmp"), "Figures/My/Set/wrook.bmp");
}

// A skin load with something broken: the error names it, the load stops at
// that file and what was loaded before it stays replaced.
struct TLoadFailureCase {
  const char* name;
  std::function<void(TSkinFixture&)> breakIt;
  const char* set;
  const char* board;
  const char* expectedError;
  // Slots below this number must show set 2's colours after the failure, the rest still set 1's.
  int replacedSlots;  // slots that show the new set afterwards
};

class LoadFailureTest : public ::testing::TestWithParam<TLoadFailureCase> {};

TEST_P(LoadFailureTest, ErrorStopsTheLoadAtThatFile) {
  const TLoadFailureCase& row = GetParam();
  TSkinFixture skins;
  skins.AddDefaults();
  skins.AddSet("Broken", 2);
  auto form = skins.MakeForm();
  // With colours chosen, the first load fills every slot from the good set, so the later partial
  // load shows against it.
  form->seams.coloursChosen = [] { return true; };
  form->show();
  ASSERT_TRUE(form->LoadSkinChecked());
  row.breakIt(skins);

  form->settings.pieceSetName = row.set;
  form->settings.boardName = row.board;
  EXPECT_FALSE(form->LoadSkinChecked());
  ASSERT_EQ(skins.errors.size(), 1u);
  EXPECT_EQ(skins.errors.front(), QString::fromUtf8(row.expectedError));
  // A missing wqueen leaves slots 0-2 replaced. A text file posing as brook stops at slot 6 after
  // 0-5 were replaced. A missing board replaces none, so the board is read before any piece.
  for (int slot = 0; slot < kPieceSlots; ++slot)
    EXPECT_EQ(PixelAt(form->pieceBitmaps[slot].Image(), 30, 30), PieceBody(slot < row.replacedSlots ? 2 : 1, slot))
        << "slot " << slot;
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadFailureTest,
    ::testing::Values(
        TLoadFailureCase{"MissingPiece", [](TSkinFixture& s) { s.Remove("Figures/Broken/wqueen.bmp"); },
                         "Broken", "Wood", "Cannot open file Figures/Broken/wqueen.bmp", 3},
        TLoadFailureCase{"PieceNotABitmap",
                         [](TSkinFixture& s) { s.WriteText("Figures/Broken/brook.bmp", "GIF89a..."); },
                         "Broken", "Wood", "Bitmap image is not valid", 6},
        TLoadFailureCase{"MissingBoard", [](TSkinFixture&) {}, "Broken", "Gone",
                         "Cannot open file Boards/Gone.bmp", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Without the coloursChosen stub, a successful load reads the board only. The board is compared
// after conversion to RGB32, so its stored format does not matter, and every piece picture stays
// empty.
TEST(SkinLoadTest, BeforeTheColoursAreKnownOnlyTheBoardIsLoaded) {
  TSkinFixture skins;
  skins.AddDefaults();
  skins.AddBoard("Green.bmp", 1);
  auto form = skins.MakeForm();
  form->show();
  form->settings.boardName = "Green";
  ASSERT_TRUE(form->LoadSkinChecked());
  EXPECT_TRUE(skins.errors.empty());
  EXPECT_EQ(form->boardBitmap.convertToFormat(QImage::Format_RGB32),
            FixtureBoard(1).convertToFormat(QImage::Format_RGB32));
  for (const TPiecePicture& picture : form->pieceBitmaps) EXPECT_TRUE(picture.IsEmpty());
}

}  // namespace
}  // namespace zervik::test

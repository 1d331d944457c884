// The skin chooser and About window.
#include "shell/form2.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "shell/form1.h"
#include "shell_fixture.h"

namespace zervik::test {
namespace {

class SkinWindowTest : public ::testing::Test {
 protected:
  // The fixture folders are filled before MakeForm so the form finds them. The coloursChosen stub
  // answering true is put in place before show() and StartNewGame() run. The INI turns coordinates
  // on (DrawHV=1), which later tests expect to see in the window's starting choices.
  void SetUp() override {
    skins.AddDefaults();
    skins.AddSet("Modern", 2);
    skins.AddBoard("Green.bmp", 1);
    form = skins.MakeForm("[Options]\r\nDrawHV=1\r\n");
    form->seams.coloursChosen = [] { return true; };
    form->show();
    form->game.StartNewGame();
    // A skin load that fails during set-up ends up in skins.errors; stopping here keeps every test
    // from running on a half-loaded main window.
    ASSERT_TRUE(skins.errors.empty());
    // The skin window is built on the main window by reference. The fixture's unique_ptr owns it,
    // and form->form2 only holds the raw pointer.
    form2 = std::make_unique<TForm2>(*form);
    form->form2 = form2.get();
  }

  // Mode 0 is the chooser face and mode 1 the About face, as the size and panel checks below show.
  void Open(int mode) {
    form2->skinWindowMode = mode;
    form2->show();  // prepares the face; the program shows it modally
  }

  // A press in the middle of button i.
  void Press(int i) {
    // The press goes straight to FormMouseDown, 100 px right of and 12 px below the button's
    // stored corner, without Qt event delivery. So it also reaches a button placed outside the
    // window, as AboutFaceHasOnlyOk needs.
    const TForm2::TSkinButton& button = form2->buttons[i];
    form2->FormMouseDown(Qt::LeftButton, button.x + 100, button.y + 12);
  }

  // The entry is found by exact text and must be unique. Setting the current item without any
  // mouse event checks that the previews follow the selection alone.
  void Choose(QListWidget* list, const QString& name) {
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    list->setCurrentItem(found.front());
  }

  // Sampling at (30, 30) hits the piece body, the same point the other shell tests use for a
  // piece's colour.
  QColor PreviewPiece(int i) const { return PixelAt(form2->piecePreviews[i].Image(), 30, 30); }

  TSkinFixture skins;
  std::unique_ptr<TForm1> form;
  std::unique_ptr<TForm2> form2;
};

// Both faces open centred over the main window, wherever it stands, not
// over the desktop's centre.
TEST_F(SkinWindowTest, OpensCentredOverTheMainWindow) {
  // Each face is checked at two main-window positions. Centres within 2 px (Manhattan distance)
  // count as centred, which allows for rounding.
  for (const QPoint place : {QPoint(0, 0), QPoint(180, 90)}) {
    form->move(place);
    for (int mode : {0, 1}) {
      Open(mode);
      const QPoint owner = form->frameGeometry().center();
      const QPoint own = form2->frameGeometry().center();
      EXPECT_LE((own - owner).manhattanLength(), 2)
          << "mode " << mode << " at " << place.x() << "," << place.y();
      // Hidden after each check so the next Open shows the window afresh.
      form2->hide();
    }
  }
}

TEST_F(SkinWindowTest, ChooserOpensWithTheCurrentChoicesAndPreviews) {
  Open(0);
  EXPECT_EQ(form2->size(), QSize(466, 320));
  EXPECT_TRUE(form2->drawCoordinatesChoice);
  EXPECT_EQ(form2->lb->currentItem()->text(), "Classic");
  EXPECT_EQ(form2->lb2->currentItem()->text(), "Wood");
  EXPECT_EQ(form2->buttons[0].caption, "ОК");
  EXPECT_EQ(form2->buttons[1].caption, "Отмена");
  EXPECT_EQ(form2->buttons[0].x, 133);
  // Black knight and pawn above, white knight and pawn below.
  EXPECT_EQ(PreviewPiece(0), PieceBody(1, 7));
  EXPECT_EQ(PreviewPiece(3), PieceBody(1, 5));

  // A set changes only the pieces, a board only the board.
  const QImage board = form2->boardPreview;
  // "Modern" is fixture set 2, so preview 1 must take that set's body colour, while the board
  // preview stays equal to its earlier picture.
  Choose(form2->lb, "Modern");
  EXPECT_EQ(PreviewPiece(1), PieceBody(2, 11));
  EXPECT_EQ(form2->boardPreview, board);
  Choose(form2->lb2, "Green");
  // The board preview is the 120 x 120 cut starting at (5, 5) of the chosen board picture.
  EXPECT_EQ(form2->boardPreview, FixtureBoard(1).copy(5, 5, 120, 120));
  EXPECT_EQ(PreviewPiece(1), PieceBody(2, 11));
}

// As a user does it: a mouse click on an entry of each list.
TEST_F(SkinWindowTest, ClickingAnEntryShowsItsPreview) {
  Open(0);
  const auto click = [](QListWidget* list, const QString& name) {
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    // The click lands on the viewport at the centre of the item's visual rectangle, so the
    // selection goes through the list's own mouse handling.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.front()).center());
  };
  click(form2->lb, "Modern");
  EXPECT_EQ(form2->lb->currentItem()->text(), "Modern");
  EXPECT_EQ(PreviewPiece(0), PieceBody(2, 7));
  EXPECT_EQ(PreviewPiece(3), PieceBody(2, 5));
  click(form2->lb2, "Green");
  EXPECT_EQ(form2->boardPreview, FixtureBoard(1).copy(5, 5, 120, 120));
  EXPECT_EQ(PreviewPiece(0), PieceBody(2, 7));
}

TEST_F(SkinWindowTest, OkAppliesSetBoardAndCoordinates) {
  Open(0);
  Choose(form2->lb, "Modern");
  Choose(form2->lb2, "Green");
  // The coordinates box is hit at a fixed window y of 205, while the hint box below is hit through
  // its stored hintBoxY.
  form2->FormMouseDown(Qt::LeftButton, form2->checkBoxX + 5, 205);
  EXPECT_FALSE(form2->drawCoordinatesChoice);
  // The hint box under it turns only the hints off.
  ASSERT_TRUE(form2->moveHintsChoice);
  form2->FormMouseDown(Qt::LeftButton, form2->hintBoxX + 5, form2->hintBoxY + 5);
  EXPECT_FALSE(form2->moveHintsChoice);
  EXPECT_FALSE(form2->drawCoordinatesChoice);
  Press(0);

  // After "ОК" the window hides and both the settings and the game's own hint flag take the new
  // choices. With coordinates off, the main window returns to the plain 715 x 508 layout.
  EXPECT_FALSE(form2->isVisible());
  EXPECT_EQ(form->settings.pieceSetName, "Modern");
  EXPECT_EQ(form->settings.boardName, "Green");
  EXPECT_FALSE(form->settings.drawCoordinates);
  EXPECT_FALSE(form->settings.showMoveTargets);
  EXPECT_FALSE(form->game.showMoveTargets);
  EXPECT_EQ(form->size(), QSize(715, 508));
  // The new board and the new pieces are on the window at once.
  const int kingX = form->game.SquareLeft(5);
  const int kingY = form->game.SquareTop(1);
  // The white king stands on file 5, rank 1. Its square's corner pixel (2, 2) matches the board
  // picture at x = 5 + 4*60 + 2 = 247 and y = 5 + 7*60 + 2 = 427, with rank 1 taken as the bottom
  // row.
  EXPECT_EQ(PixelAt(form->windowBuffer, kingX + 30, kingY + 30), PieceBody(2, 4));
  EXPECT_EQ(PixelAt(form->windowBuffer, kingX + 2, kingY + 2),
            PixelAt(FixtureBoard(1), 5 + 4 * 60 + 2, 5 + 7 * 60 + 2));
}

TEST_F(SkinWindowTest, CancelChangesNothing) {
  // The snapshots are taken before Open, so any change made while the window is shown, a redraw
  // included, breaks the comparisons.
  const TSettings settings = form->settings;
  const QImage window = form->windowBuffer.copy();
  Open(0);
  Choose(form2->lb, "Modern");
  Choose(form2->lb2, "Green");
  form2->FormMouseDown(Qt::LeftButton, form2->checkBoxX + 5, 205);
  form2->FormMouseDown(Qt::LeftButton, form2->hintBoxX + 5, form2->hintBoxY + 5);
  Press(1);

  EXPECT_FALSE(form2->isVisible());
  EXPECT_EQ(form->settings, settings);
  EXPECT_EQ(form->windowBuffer, window);
  // Shown again, it starts from the stored choices.
  Open(0);
  EXPECT_TRUE(form2->drawCoordinatesChoice);
  EXPECT_TRUE(form2->moveHintsChoice);
  // The game's hint flag is still on because Cancel never applied the cleared hint box.
  EXPECT_TRUE(form->game.showMoveTargets);
  EXPECT_EQ(form2->lb->currentItem()->text(), "Classic");
}

TEST_F(SkinWindowTest, OkWithABrokenSetKeepsTheWindowOpen) {
  skins.AddSet("Broken", 3);
  skins.Remove("Figures/Broken/wknight.bmp");
  Open(0);
  Choose(form2->lb, "Broken");
  // Clearing here means only the error from this "ОК" press is counted.
  skins.errors.clear();
  Press(0);
  ASSERT_EQ(skins.errors.size(), 1u);
  EXPECT_EQ(skins.errors.front(), "Cannot open file Figures/Broken/wknight.bmp");
  EXPECT_TRUE(form2->isVisible());
  // The set name is stored before the load fails, yet the window stays up; the following Cancel
  // must still close it.
  EXPECT_EQ(form->settings.pieceSetName, "Broken");  // already stored
  Press(1);
  EXPECT_FALSE(form2->isVisible());
}

TEST_F(SkinWindowTest, AboutFaceHasOnlyOk) {
  Open(1);
  // The About face has its own size, shows Panel1 instead of GroupBox1, and enables only button 0.
  EXPECT_EQ(form2->size(), QSize(297, 300));
  EXPECT_TRUE(form2->Panel1->isVisibleTo(form2.get()));
  EXPECT_FALSE(form2->GroupBox1->isVisibleTo(form2.get()));
  EXPECT_TRUE(form2->buttons[0].enabled);
  EXPECT_FALSE(form2->buttons[1].enabled);
  QStringList texts;
  for (const QLabel* label : form2->Panel1->findChildren<QLabel*>()) texts << label->text();
  for (const char* text : {"Zervik 1.1", "Программа:", "Скины:", "Команда Zervik"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;

  // "Отмена" lies below the window and does nothing even when pressed.
  EXPECT_GT(form2->buttons[1].y, form2->height());
  // The press still reaches FormMouseDown at the off-window point; a disabled button must ignore
  // it.
  Press(1);
  EXPECT_TRUE(form2->isVisible());
  // Hovering it colours nothing.
  form2->FormMouseMove(form2->buttons[1].x + 100, form2->buttons[1].y + 12);
  EXPECT_EQ(form2->buttons[1].colour, clBlack);
  Press(0);
  EXPECT_FALSE(form2->isVisible());
}

TEST_F(SkinWindowTest, HoverTurnsOnlyThatCaptionBlue) {
  Open(0);
  // The point (x + 50, y + 5) lies inside button 1. Moving to (5, 5), away from both buttons, must
  // turn it back to black.
  form2->FormMouseMove(form2->buttons[1].x + 50, form2->buttons[1].y + 5);
  EXPECT_EQ(form2->buttons[1].colour, clBlue);
  EXPECT_EQ(form2->buttons[0].colour, clBlack);
  form2->FormMouseMove(5, 5);
  EXPECT_EQ(form2->buttons[1].colour, clBlack);
}

TEST_F(SkinWindowTest, DragMovesTheWindowByTheMouse) {
  Open(1);
  const QPoint start = form2->pos();
  // Down at (20, 20) and a move to (35, 27) shift the window by (15, 7). The move to (80, 80)
  // comes after the button is released and must not move it further.
  form2->FormMouseDown(Qt::LeftButton, 20, 20);  // on the logo's coordinates
  form2->FormMouseMove(35, 27);
  form2->FormMouseUp(Qt::LeftButton, 35, 27);
  form2->FormMouseMove(80, 80);
  EXPECT_EQ(form2->pos(), start + QPoint(15, 7));
}

TEST_F(SkinWindowTest, TimersKeepRunningWhileItIsModal) {
  int ticks = 0;
  // A 5 ms timer counts its ticks. If timers stopped under the modal loop, ticks would stay below
  // 3, the poll would never press "ОК" and ShowSkinWindow would not return.
  form->timers.CreateTimer(tagLinkWatch, 5, [&ticks] { ++ticks; });
  // Once the timers have fired a few times under the modal loop, press "ОК".
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (ticks >= 3 && form2->isVisible()) Press(0);
  });
  poll.start(5);
  form->ShowSkinWindow(1);
  EXPECT_GE(ticks, 3);
  EXPECT_FALSE(form2->isVisible());
}

}  // namespace
}  // namespace zervik::test

// The record panel's menu: the game on the board as PGN, copied or saved.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>

#include "shell/form1.h"
#include "shell_fixture.h"

namespace zervik::test {
namespace {

// The gamePgn seam returns the member pgn, so each test decides through that string whether a game
// exists; empty counts as no game.
class RecordMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skins.AddDefaults();
    form = skins.MakeForm({});
    form->seams.gamePgn = [this] { return pgn; };
  }
  // Exact caption match; nullptr when the menu has no such entry.
  QAction* Entry(QMenu& menu, const char* caption) {
    for (QAction* action : menu.actions())
      if (action->text() == QString::fromUtf8(caption)) return action;
    return nullptr;
  }

  TSkinFixture skins;
  std::unique_ptr<TForm1> form;
  std::string pgn;
};

TEST_F(RecordMenuTest, TheGameEntriesFollowQtsOwnAndWaitForAGame) {
  std::unique_ptr<QMenu> menu = form->MakeRecordMenu({5, 5});
  QAction* copy = Entry(*menu, TForm1::kCopyGameCaption);
  QAction* save = Entry(*menu, TForm1::kSaveGameCaption);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(save, nullptr);
  // An index above 1 means at least two entries come before the copy entry.
  EXPECT_GT(menu->actions().indexOf(copy), 1) << "after the text's own entries";
  EXPECT_FALSE(copy->isEnabled()) << "no game yet";
  EXPECT_FALSE(save->isEnabled());

  pgn = "[Event \"Zervik\"]\n\n1. e4 *\n\n";
  // The menu is rebuilt after pgn is set; the enabled state is read from this fresh menu.
  menu = form->MakeRecordMenu({5, 5});
  copy = Entry(*menu, TForm1::kCopyGameCaption);
  ASSERT_TRUE(copy->isEnabled());
  // The clipboard is emptied first, so stale contents cannot satisfy the comparison.
  QGuiApplication::clipboard()->clear();
  copy->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), pgn);
}

TEST_F(RecordMenuTest, SavingWritesTheWholeGameOrSaysWhyNot) {
  QTemporaryDir dir;
  const QString path = dir.filePath("партия.pgn");
  // With an empty pgn, saving fails and no file is created.
  EXPECT_FALSE(form->SaveGamePgn(path)) << "nothing to save";
  EXPECT_FALSE(QFile::exists(path));

  pgn = "[Event \"Zervik\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n\n";
  ASSERT_TRUE(form->SaveGamePgn(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), pgn);

  // A path below a file cannot be written: the error box says so.
  EXPECT_FALSE(form->SaveGamePgn(path + "/x.pgn"));
  // Exactly one error box, and its text names the failing file.
  ASSERT_EQ(skins.errors.size(), 1u);
  EXPECT_TRUE(skins.errors.front().contains("x.pgn")) << skins.errors.front().toStdString();
}

}  // namespace
}  // namespace zervik::test

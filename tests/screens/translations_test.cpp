// Qt's own texts in Russian: the buttons of the exit question and the
// context menu of a text field, from the system's Qt translations.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <memory>

#include "platform/qt/qt_translations.h"
#include "protocol/screen_texts.h"
#include "screens/menu_bar.h"
#include "tests/screens/program_fixture.h"

namespace zervik::test {
namespace {

// Qt texts mark their mnemonic letter with '&', and where it goes depends on the translation.
// Removing every ampersand leaves only the text shown, so "&Да" compares equal to "Да".
QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

class TranslationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test needs the translators installed on the shared QApplication. If
    // InstallQtTranslations returns false, the test stops here instead of failing later on English
    // texts.
    ASSERT_TRUE(InstallQtTranslations(TestApp()))
        << "Qt's Russian translations are missing (Debian package qt6-translations-l10n)";
  }
};

TEST_F(TranslationsTest, ExitQuestionAnswersDaAndNet) {
  const std::unique_ptr<QMessageBox> box = MakeExitQuestion(nullptr);
  ASSERT_NE(box->button(QMessageBox::Yes), nullptr);
  ASSERT_NE(box->button(QMessageBox::No), nullptr);
  EXPECT_EQ(Plain(box->button(QMessageBox::Yes)->text()).toStdString(), "Да");
  EXPECT_EQ(Plain(box->button(QMessageBox::No)->text()).toStdString(), "Нет");
  EXPECT_EQ(box->text().toStdString(), kExitQuestion);
  EXPECT_TRUE(box->windowTitle().isEmpty());
}

TEST_F(TranslationsTest, TextFieldMenuIsRussian) {
  QLineEdit field;
  const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
  QStringList texts;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) texts << Plain(action->text()).section(QLatin1Char('\t'), 0, 0);
  EXPECT_TRUE(texts.contains(QStringLiteral("Копировать"))) << texts.join(", ").toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Вставить"))) << texts.join(", ").toStdString();
  // A missing "Copy" shows the translation really replaced the English text, not just added
  // Russian entries beside it.
  EXPECT_FALSE(texts.contains(QStringLiteral("Copy"))) << texts.join(", ").toStdString();
}

}  // namespace
}  // namespace zervik::test

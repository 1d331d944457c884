// The set-up screens in the window: the text field has the keyboard when
// its screen opens, keys typed into it show and hide "ОК", Enter is "ОК";
// the waiting server's lines fit the panel through its whole course; the
// name the name screen offers is the system user's.
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTcpServer>

#include "program_fixture.h"
#include "protocol/screen_texts.h"

namespace zervik::test {
namespace {

class SetupWindowTest : public ProgramTest {
 protected:
  QLineEdit& Field() { return *form().eip; }
  void Key(int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&Field(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&Field(), &release);
  }
  void TypeKeys(const QString& text) {
    for (const QChar ch : text) Key(0, QString(ch));
  }
};

TEST_F(SetupWindowTest, AddressFieldHasTheKeyboardAndEnterConnects) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  form().settings.serverAddress.clear();
  OpenScreen(ssLanEnterHost);
  EXPECT_EQ(form().focusWidget(), &Field()) << "the field takes the keyboard as it appears";
  EXPECT_FALSE(button(btnPanelMid).visible) << "no ОК for an empty field";

  TypeKeys(QStringLiteral("1"));
  EXPECT_TRUE(button(btnPanelMid).visible);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Field().text(), QString());
  EXPECT_FALSE(button(btnPanelMid).visible);

  // "host:port" typed, Enter: the attempt goes to the typed port, not to
  // the program's own.
  const std::string typed = "127.0.0.1:" + std::to_string(server.serverPort());
  TypeKeys(QString::fromStdString(typed));
  EXPECT_TRUE(button(btnPanelMid).visible);
  Key(Qt::Key_Return);
  EXPECT_FALSE(button(btnPanelMid).visible);
  EXPECT_EQ(form().settings.serverAddress, typed);
  EXPECT_TRUE(program->lan.ClientConnecting() || program->lan.ClientActive());
  // The socket's events come from the event loop; the limit only turns a
  // hang into a failure.
  for (int i = 0; i < 2000 && !server.hasPendingConnections(); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_TRUE(server.hasPendingConnections());
}

// An address offered from the settings is selected: typing replaces it,
// Enter takes it as it is.
TEST_F(SetupWindowTest, TheOfferedAddressIsSelectedForTyping) {
  form().settings.serverAddress = "192.0.2.7";
  OpenScreen(ssLanEnterHost);
  EXPECT_TRUE(button(btnPanelMid).visible);
  EXPECT_EQ(Field().selectedText(), QStringLiteral("192.0.2.7"));
  TypeKeys(QStringLiteral("h"));
  EXPECT_EQ(Field().text(), QStringLiteral("h"));
}

TEST_F(SetupWindowTest, NameFieldHasTheKeyboardAndOffersTheSystemUser) {
  ASSERT_TRUE(form().settings.playerName.empty());
  OpenScreen(ssPlayerSetup);
  EXPECT_EQ(form().focusWidget(), &Field());
  const std::string user = TDialogPanelView::SystemUserName();
  EXPECT_EQ(Field().text().toStdString(), user);
  EXPECT_EQ(button(btnPanelMid).visible, !user.empty());
  // Emptied, the colours go; a name brings them back.
  Field().selectAll();
  Key(Qt::Key_Delete);
  EXPECT_FALSE(button(btnPanelLow).visible);
  EXPECT_FALSE(button(btnPanelMid).visible);
  TypeKeys(QStringLiteral("Алиса"));
  EXPECT_TRUE(button(btnPanelLow).visible);
  EXPECT_TRUE(button(btnPanelMid).visible);
  // Enter picks no colour: there are two to choose from.
  Key(Qt::Key_Return);
  EXPECT_FALSE(sender.AnyStartingWith("whi"));
  EXPECT_FALSE(sender.AnyStartingWith("bla"));
}

// The lines make the waiting panel taller by a size that is no multiple of
// five; no frame of its course may reach past it (an outline left on the
// board).
TEST_F(SetupWindowTest, WaitingServerShowsItsAddressesInsideEveryFrame) {
  program->lan.localAddresses = [] { return std::vector<std::string>{"2001:db8::7", "192.0.2.7"}; };
  OpenScreen(ssLanMenu);
  std::vector<TRect> frames;
  panelView().frameDrawn = [&](const TRect& frame) { frames.push_back(frame); };
  ClickButton(btnPanelTop);  // "Сервер"
  FinishTransition();
  ASSERT_TRUE(program->lan.ServerActive());
  const std::string port = std::to_string(program->lan.ListeningPort());
  EXPECT_EQ(panel().infoLines,
            (std::vector<std::string>{"Адреса для подключения:", "192.0.2.7:" + port,
                                      "[2001:db8::7]:" + port}));
  const TRect waiting = panel().panelRect;
  EXPECT_GT(waiting.bottom - waiting.top, 110);
  ASSERT_GE(frames.size(), 9u);
  for (std::size_t i = frames.size() - 9; i < frames.size(); ++i) {
    const TRect& f = frames[i];
    EXPECT_TRUE(f.left >= waiting.left && f.top >= waiting.top && f.right <= waiting.right &&
                f.bottom <= waiting.bottom)
        << "opening frame " << i;
  }
  // And back: its closing frames stay inside it too.
  frames.clear();
  ClickButton(btnPanelLow);  // "Назад"
  FinishTransition();
  ASSERT_GE(frames.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    const TRect& f = frames[i];
    EXPECT_TRUE(f.left >= waiting.left && f.top >= waiting.top && f.right <= waiting.right &&
                f.bottom <= waiting.bottom)
        << "closing frame " << i;
  }
  EXPECT_FALSE(program->lan.ServerActive());
}

// The system user's name: USER, else LOGNAME, else the home folder's name.
TEST(SystemUserName, FromTheEnvironmentElseTheHomeFolder) {
  const QByteArray user = qgetenv("USER");
  const QByteArray logname = qgetenv("LOGNAME");
  const bool hadUser = qEnvironmentVariableIsSet("USER");
  const bool hadLogname = qEnvironmentVariableIsSet("LOGNAME");

  qputenv("USER", "Иван");
  qputenv("LOGNAME", "ivan2");
  EXPECT_EQ(TDialogPanelView::SystemUserName(), "Иван");
  qputenv("USER", " ");
  EXPECT_EQ(TDialogPanelView::SystemUserName(), "ivan2");
  qunsetenv("USER");
  qunsetenv("LOGNAME");
  EXPECT_EQ(TDialogPanelView::SystemUserName(), QDir::home().dirName().toStdString());

  if (hadUser) qputenv("USER", user);
  if (hadLogname) qputenv("LOGNAME", logname);
}

}  // namespace
}  // namespace zervik::test

// The servers found on the LAN in the window: the program's waiting server
// answers the LAN while it waits, and its address screen lists a server
// that answers it (an answerer on loopback at a port chosen at run time),
// draws the row under the mouse in blue, fills the field on a click and
// connects on a double click, told apart by the system's double-click time.
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QStyleHints>
#include <QTcpServer>
#include <QUdpSocket>

#include "platform/qt/qt_canvas.h"
#include "program_fixture.h"
#include "protocol/screen_texts.h"

namespace zervik::test {
namespace {

// Runs the event loop until `done` holds; the limit only turns a hang into
// a failure.
bool ProcessUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(30000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

class FoundServersWindowTest : public ProgramTest {
 protected:
  // Another machine's server: its answerer on loopback, and the TCP port it
  // names, where a connection is taken.
  void WithOptions(TProgramOptions& options) override {
    ASSERT_TRUE(tcp.listen(QHostAddress::LocalHost, 0));
    other.playerName = [] { return std::string("Вера"); };
    other.serverPort = [this] { return static_cast<int>(tcp.serverPort()); };
    ASSERT_TRUE(other.Start());
    options.discovery = true;
    options.discoveryPort = 0;  // the program's own answerer: any free port
    options.discoveryTargets = {TDiscoveryTarget{QHostAddress::LocalHost, other.Port()}};
  }
  void BeforeShow() override {
    program->menu.pressClockMs = [this] { return nowMs; };
  }

  std::pair<int, int> RowCentre(int index) {
    const TRect& band = panel().serverListRect;
    return {(band.left + band.right) / 2,
            band.top + index * panel().serverRowHeight + panel().serverRowHeight / 2};
  }
  // Pixels of the row's texts on the board canvas that are clearly blue.
  int BluePixelsOfRow(int index) {
    const TScreenFlow::TServerRow& row = panel().serverRows.at(static_cast<std::size_t>(index));
    const TRect area{row.nameLeft, row.top, panel().serverListRect.right,
                     row.top + panel().serverRowHeight - 4};
    const QImage pixels = CopyOut(form().boardCanvas, area);
    int blue = 0;
    for (int y = 0; y < pixels.height(); ++y)
      for (int x = 0; x < pixels.width(); ++x) {
        const QColor c = pixels.pixelColor(x, y);
        blue += c.blue() > 150 && c.red() < 100 ? 1 : 0;
      }
    return blue;
  }

  QTcpServer tcp;
  TServerAnswerer other{0};
  std::int64_t nowMs = 100000;
};

TEST_F(FoundServersWindowTest, TheAddressScreenListsClicksAndDoubleClicksAServer) {
  OpenScreen(ssLanMenu);
  ClickButton(btnPanelMid);  // "Подключиться"
  FinishTransition();
  ASSERT_EQ(screen().screenState, ssLanEnterHost);
  ASSERT_TRUE(program->serverSearch.Searching());
  ASSERT_TRUE(ProcessUntil([&] { return panel().serverRows.size() == 1; }));
  const std::string address = "127.0.0.1:" + std::to_string(tcp.serverPort());
  EXPECT_EQ(panel().serverRows[0].name, "Вера");
  EXPECT_EQ(panel().serverRows[0].address, address);

  const auto [x, y] = RowCentre(0);
  EXPECT_EQ(BluePixelsOfRow(0), 0);
  Move(x, y);
  EXPECT_GT(BluePixelsOfRow(0), 0) << "the row under the mouse is drawn in blue";

  form().eip->clear();
  Press(x, y);
  Release(x, y);
  EXPECT_EQ(form().eip->text().toStdString(), address);
  EXPECT_TRUE(button(btnPanelMid).visible);
  EXPECT_FALSE(program->lan.ClientConnecting());
  // Too late for a double click: a click again.
  nowMs += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
  Press(x, y);
  Release(x, y);
  EXPECT_FALSE(program->lan.ClientConnecting());
  // In time: the double click connects.
  nowMs += 1;
  Press(x, y);
  Release(x, y);
  EXPECT_TRUE(program->lan.ClientConnecting() || program->lan.ClientActive());
  EXPECT_EQ(form().settings.serverAddress, address);
  EXPECT_TRUE(ProcessUntil([&] { return tcp.hasPendingConnections(); }));

  // Leaving the screen ends the search.
  ClickButton(btnPanelLow);  // "Назад"
  EXPECT_FALSE(program->serverSearch.Searching());
}

TEST_F(FoundServersWindowTest, TheWaitingServerAnswersWithTheOfferedName) {
  OpenScreen(ssLanMenu);
  EXPECT_FALSE(program->answerer.Answering());
  ClickButton(btnPanelTop);  // "Сервер"
  FinishTransition();
  ASSERT_TRUE(program->lan.ServerActive());
  ASSERT_TRUE(program->answerer.Answering());

  QUdpSocket probe;
  ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
  const std::string query = MakeDiscoveryQuery();
  probe.writeDatagram(QByteArray(query.data(), static_cast<qsizetype>(query.size())),
                      QHostAddress::LocalHost, static_cast<quint16>(program->answerer.Port()));
  ASSERT_TRUE(ProcessUntil([&] { return probe.hasPendingDatagrams(); }));
  const QByteArray bytes = probe.receiveDatagram().data();
  const auto answer = ParseDiscoveryAnswer(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->port, program->lan.ListeningPort());
  // No name used yet: the one the name screen offers.
  EXPECT_EQ(answer->name, DiscoveryName(panel().suggestedPlayerName));

  ClickButton(btnPanelLow);  // "Назад"
  EXPECT_FALSE(program->answerer.Answering());
}

}  // namespace
}  // namespace zervik::test

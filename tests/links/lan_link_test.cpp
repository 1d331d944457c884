// The LAN link over real loopback sockets: two whole copies play through
// it, and the link's own behaviour (routing, one opponent per server, a
// taken port, failed and cancelled attempts, IPv6) is checked against raw
// Qt sockets. Every server listens on a port the system picks.
#include "links/active_link.h"
#include "links/lan_link.h"
#include "links/modem_link.h"
#include "protocol/screen_texts.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/text_encoding.h"
#include "protocol/server_address.h"
#include "platform/base/virtual_timers.h"
#include "tests/links/lan_test_support.h"

namespace zervik {
namespace {

using test::LanTestApp;
using test::ProcessFor;
using test::ProcessUntil;
using test::TLinkScreens;
using test::TLanCopy;
using test::WaitForScreen;

// Long enough for a stray event (a late connection, a second link-up) to
// have arrived if it were coming.
constexpr int kSettleMs = 300;

// A port nobody listens on: taken from the system, then given back.
int UnusedPort() {
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const int port = probe.serverPort();
  probe.close();
  return port;
}

// A square in real chess terms ("e2") as a square of `copy`'s own view.
std::pair<int, int> LocalSquare(const THeadlessCopy& copy, const std::string& square) {
  const int file = square[0] - 'a' + 1;
  const int rank = square[1] - '0';
  if (copy.game.localColour == 0) return {file, rank};
  return {9 - file, 9 - rank};
}

// ---------------------------------------------------------------------------
// Two whole copies joined by the link

// A TCP proxy between the client and the server that can cut every
// connection it carries at once, as a router in the middle that fails.
class TCutProxy : public QObject {
 public:
  explicit TCutProxy(int serverPort) : target(static_cast<quint16>(serverPort)) {
    QObject::connect(&listener, &QTcpServer::newConnection, this, [this] { TakeClients(); });
    listener.listen(QHostAddress::LocalHost, 0);
  }
  int Port() const { return listener.serverPort(); }
  // Both sockets of every carried connection are closed at once.
  void CutAll() {
    for (auto& [in, out] : pairs) {
      in->abort();
      out->abort();
    }
    pairs.clear();
  }
  // false: new connections are closed at once (the way is still down).
  bool passing = true;
  int connections = 0;

 private:
  void TakeClients() {
    while (QTcpSocket* in = listener.nextPendingConnection()) {
      if (!passing) {
        in->abort();
        in->deleteLater();
        continue;
      }
      ++connections;
      auto* out = new QTcpSocket(this);
      in->setParent(this);
      QObject::connect(in, &QTcpSocket::readyRead, out, [in, out] { out->write(in->readAll()); });
      QObject::connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
      QObject::connect(out, &QTcpSocket::connected, out, [in, out] { out->write(in->readAll()); });
      QObject::connect(in, &QTcpSocket::disconnected, out, [out] { out->disconnectFromHost(); });
      QObject::connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
      out->connectToHost(QHostAddress::LocalHost, target);
      pairs.emplace_back(in, out);
    }
  }
  QTcpServer listener;
  quint16 target;
  std::vector<std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> pairs;
};

class LanMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanTestApp();
    server = std::make_unique<TLanCopy>("Сервер");
    client = std::make_unique<TLanCopy>("Клиент");
    server->copy.match.SeedCoinToss(1);
    client->copy.match.SeedCoinToss(2);
  }

  // The server copy on its waiting screen, the client copy on the address
  // screen after "ОК", as the screens leave them. "{port}" in `address`
  // stands for the server's port; the client's own port is then one where
  // nobody listens.
  void Connect(const std::string& address) {
    TScreenData& s = server->copy.screen;
    s.screenState = ssLanWaitClient;
    s.panelShown = true;
    server->link.StartLanServer();
    ASSERT_TRUE(server->link.ServerActive()) << s.promptText;
    port = server->link.ListeningPort();
    ASSERT_GT(port, 0);

    TScreenData& c = client->copy.screen;
    c.screenState = ssLanEnterHost;
    c.panelShown = true;
    c.screenButtons[btnPanelMid].visible = false;
    typed = address;
    if (const std::size_t at = typed.find("{proxy}"); at != std::string::npos) {
      proxy = std::make_unique<TCutProxy>(port);
      typed.replace(at, 7, std::to_string(proxy->Port()));
      client->link.SetPort(UnusedPort());
    } else if (const std::size_t at = typed.find("{port}"); at != std::string::npos) {
      typed.replace(at, 6, std::to_string(port));
      client->link.SetPort(UnusedPort());
    } else {
      client->link.SetPort(port);
    }
    client->link.ConnectToServer(typed);
    ASSERT_TRUE(ProcessUntil([&] {
      return server->linkUps == 1 && client->linkUps == 1 && s.screenState == ssPlayerSetup &&
             c.screenState == ssPlayerSetup;
    })) << "no link to " << typed << ": client failures " << client->failures << ", prompt '"
        << c.promptText << "'";
  }

  // The server's player picks white first, the client's takes black; each
  // picks once its colour screen has opened.
  void ChooseColours() {
    ASSERT_TRUE(WaitForScreen(server->copy, ssPlayerSetup))
        << "the server's colour screen never opened";
    ASSERT_EQ(server->copy.PickColour(0) == prRefused, false);
    ASSERT_TRUE(WaitForScreen(client->copy, ssPlayerSetup))
        << "the client's colour screen never opened";
    ASSERT_TRUE(ProcessUntil([&] { return !client->copy.match.ColourAvailable(0); }));
    ASSERT_EQ(client->copy.PickColour(1), prGameStarts);
    ASSERT_TRUE(ProcessUntil([&] {
      return server->copy.GamesStarted() == 1 && client->copy.GamesStarted() == 1;
    }));
  }

  TLanCopy& White() { return server->copy.game.localColour == 0 ? *server : *client; }
  TLanCopy& Black() { return server->copy.game.localColour == 0 ? *client : *server; }
  TLanCopy& Other(TLanCopy& one) { return &one == server.get() ? *client : *server; }

  // `mover` plays the move given in real squares once it may; returns when
  // the other copy shows it and has the turn.
  void Play(TLanCopy& mover, const std::string& move) {
    ASSERT_TRUE(ProcessUntil([&] { return mover.copy.CanMove(); })) << "no turn for " << move;
    const auto [fx, fy] = LocalSquare(mover.copy, move.substr(0, 2));
    const auto [tx, ty] = LocalSquare(mover.copy, move.substr(2, 2));
    ASSERT_TRUE(mover.copy.PlayMove(TLocalMove{fx, fy, tx, ty, 0})) << move;
    TLanCopy& other = Other(mover);
    ASSERT_TRUE(ProcessUntil([&] {
      return other.copy.CanMove() && other.copy.RecordTexts() == mover.copy.RecordTexts();
    })) << "the other copy never got " << move;
  }

  // Both copies' record panels, line by line, from the last new game on.
  static std::vector<THeadlessRecordLine> GameLines(const THeadlessCopy& copy) {
    const auto& lines = copy.RecordLines();
    std::size_t start = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].text == "Начало новой игры.") start = i + 1;
    return {lines.begin() + static_cast<std::ptrdiff_t>(start), lines.end()};
  }

  std::unique_ptr<TLanCopy> server;
  std::unique_ptr<TLanCopy> client;
  std::unique_ptr<TCutProxy> proxy;
  int port = 0;
  std::string typed;  // the address as the client's player typed it
};

TEST_F(LanMatchTest, GameWithCaptureCheckAndChatReadsTheSameOnBothCopies) {
  Connect("127.0.0.1");
  EXPECT_TRUE(server->link.IsServerCopy());
  EXPECT_FALSE(client->link.IsServerCopy());
  EXPECT_EQ(client->link.serverAddress, "127.0.0.1");
  ChooseColours();
  EXPECT_EQ(server->copy.game.localColour, 0);
  EXPECT_EQ(client->copy.game.localColour, 1);

  TLanCopy& white = White();
  TLanCopy& black = Black();
  Play(white, "e2e4");
  Play(black, "d7d5");
  Play(white, "e4d5");  // capture
  // The captured pawn is gone on both boards; the capturing one stands on d5.
  const auto [wx, wy] = LocalSquare(white.copy, "d5");
  const auto [bx, by] = LocalSquare(black.copy, "d5");
  EXPECT_EQ(white.copy.game.board[wx][wy], pcPawn);
  EXPECT_EQ(black.copy.game.board[bx][by], -pcPawn);
  Play(black, "d8d5");  // capture back
  Play(white, "b1c3");
  Play(black, "d5e5");  // check along the open e-file
  EXPECT_TRUE(white.copy.game.kingInCheck);
  bool checkShown = false;
  for (const auto& banner : white.copy.BannersRequested()) checkShown |= banner.text == "Шах";
  EXPECT_TRUE(checkShown);

  // Chat both ways; the peer's text is carried as typed, markup included.
  white.copy.TypeChat("Привет!");
  ASSERT_TRUE(ProcessUntil([&] { return black.copy.RecordTexts() == white.copy.RecordTexts(); }));
  black.copy.TypeChat("<b>не жирный</b> & ответ");
  ASSERT_TRUE(ProcessUntil([&] {
    return white.copy.RecordTexts().size() == black.copy.RecordTexts().size();
  }));
  Play(white, "f1e2");  // out of check

  const std::vector<std::pair<std::string, TColor>> expected = {
      {"1. e4", clBlack},
      {"1. d5", clBlack},
      {"2. exd5", clBlack},
      {"2. Фxd5", clBlack},
      {"3. Кc3", clBlack},
      {"3. Фe5+", clBlack},
      {white.copy.match.playerName + ": Привет!", clNavy},
      {black.copy.match.playerName + ": <b>не жирный</b> & ответ", clMaroon},
      {"4. Сe2", clBlack},
  };
  for (const TLanCopy* side : {&white, &black}) {
    const auto lines = GameLines(side->copy);
    ASSERT_EQ(lines.size(), expected.size()) << side->copy.match.playerName;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(lines[i].text, expected[i].first) << side->copy.match.playerName << " line " << i;
      EXPECT_EQ(lines[i].colour, expected[i].second)
          << side->copy.match.playerName << " line " << i << " '" << lines[i].text << "'";
    }
  }
  EXPECT_EQ(server->linkUps, 1);
  EXPECT_EQ(client->linkUps, 1);
}

// Who leaves with "ext": the message reaches the other copy although the
// leaving copy closes its socket right after writing it.
class LanLeaveTest : public LanMatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LanLeaveTest, LeavingCopysExtEndsTheMatchOnTheOther) {
  Connect("127.0.0.1");
  ChooseColours();
  TLanCopy& leaver = GetParam() ? *server : *client;
  TLanCopy& stayer = Other(leaver);
  leaver.copy.Leave();
  EXPECT_FALSE(leaver.link.ServerActive());
  EXPECT_FALSE(leaver.link.ClientActive());
  ASSERT_TRUE(ProcessUntil([&] { return stayer.copy.match.endReason != meNone; }));
  EXPECT_EQ(stayer.copy.match.endReason, meOpponentLeft);
  EXPECT_EQ(stayer.copy.BannersRequested().back().text,
            leaver.copy.match.playerName + " вышел из игры");
  EXPECT_FALSE(stayer.link.ServerActive());
  EXPECT_FALSE(stayer.link.ClientActive());
}

INSTANTIATE_TEST_SUITE_P(Sides, LanLeaveTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ServerLeaves" : "ClientLeaves"; });

// A copy that vanishes without "ext" is noticed by the other's link watch,
// not by the socket closing.
// A copy whose process goes away closes its socket: the other copy ends the
// match at once, with the notice of an opponent who left, and does not wait
// for the link watch (a cable pulled out is still the watch's to notice).
class LanVanishTest : public LanMatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LanVanishTest, ClosedConnectionEndsTheMatchAtOnce) {
  const bool serverVanishes = GetParam();
  // Copies of version 100: with resuming announced by both, the stayer
  // would wait for its opponent instead (LanResumeTest).
  server->copy.match.extensions = false;
  client->copy.match.extensions = false;
  Connect("127.0.0.1");
  ChooseColours();
  std::unique_ptr<TLanCopy>& gone = serverVanishes ? server : client;
  TLanCopy& stays = serverVanishes ? *client : *server;
  const std::string opponent = stays.copy.match.opponentName;
  gone.reset();
  ASSERT_TRUE(ProcessUntil([&] { return stays.copy.match.endReason != meNone; }));
  EXPECT_EQ(stays.copy.match.endReason, meLinkLost);
  EXPECT_FALSE(stays.copy.match.linkUp);
  EXPECT_FALSE(stays.copy.ChatEntryEnabled()) << "no control may act on a link that is gone";
  ASSERT_FALSE(stays.copy.BannersRequested().empty());
  EXPECT_EQ(stays.copy.BannersRequested().back().text, OpponentLeftText(opponent));
  EXPECT_TRUE(stays.copy.BannersRequested().back().mainMenuOnClose);
  EXPECT_EQ(stays.linkUps, 1);
}

INSTANTIATE_TEST_SUITE_P(Sides, LanVanishTest, ::testing::Values(true, false),
                         [](const auto& info) {
                           return std::string(info.param ? "ServerVanishes" : "ClientVanishes");
                         });

// The proxy cuts both sockets in the middle of a game: both copies wait,
// a stranger that connects to the server meanwhile is closed unanswered,
// the client comes back through the proxy and the game goes on with
// identical records.
TEST_F(LanMatchTest, ACutLinkIsResumedThroughTheProxyAndAStrangerIsRefused) {
  Connect("127.0.0.1:{proxy}");
  ChooseColours();
  Play(White(), "e2e4");
  Play(Black(), "e7e5");
  Play(White(), "g1f3");
  proxy->passing = false;
  proxy->CutAll();
  ASSERT_TRUE(ProcessUntil([&] {
    return server->copy.match.resumeWaiting && client->copy.match.resumeWaiting;
  }));
  EXPECT_TRUE(server->link.ServerActive()) << "the server keeps listening";

  QTcpSocket stranger;
  stranger.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
  ASSERT_TRUE(stranger.waitForConnected(5000));
  stranger.write(QByteArray::fromStdString(FrameForTcp("ver100")));
  ASSERT_TRUE(ProcessUntil([&] { return stranger.state() == QAbstractSocket::UnconnectedState; }))
      << "the stranger is never closed";
  EXPECT_TRUE(stranger.readAll().isEmpty()) << "it learns nothing of the game";
  EXPECT_TRUE(server->copy.match.resumeWaiting);

  proxy->passing = true;
  ASSERT_TRUE(ProcessUntil([&] {
    return server->copy.match.resumes == 1 && client->copy.match.resumes == 1 &&
           !server->copy.screen.panelInTransition && !client->copy.screen.panelInTransition;
  }));
  EXPECT_EQ(proxy->connections, 2);
  Play(Black(), "b8c6");
  Play(White(), "f1c4");
  EXPECT_EQ(server->copy.game.playedMoves, client->copy.game.playedMoves);
  EXPECT_EQ(server->copy.game.playedMoves.size(), 5u);
  const auto serverLines = GameLines(server->copy);
  const auto clientLines = GameLines(client->copy);
  ASSERT_EQ(serverLines.size(), clientLines.size());
  for (std::size_t i = 0; i < serverLines.size(); ++i)
    EXPECT_EQ(serverLines[i].text, clientLines[i].text) << i;
  EXPECT_TRUE(server->copy.match.linkUp);
  EXPECT_EQ(server->copy.match.endReason, meNone);
}

TEST_F(LanMatchTest, FurtherClientIsClosedWithoutDisturbingTheMatch) {
  Connect("127.0.0.1");
  ChooseColours();
  const std::vector<std::string> recordBefore = server->copy.RecordTexts();

  QTcpSocket intruder;
  QByteArray intruderGot;
  bool intruderConnected = false;
  QObject::connect(&intruder, &QTcpSocket::connected, [&] { intruderConnected = true; });
  QObject::connect(&intruder, &QTcpSocket::readyRead, [&] { intruderGot += intruder.readAll(); });
  intruder.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
  ASSERT_TRUE(ProcessUntil([&] {
    return intruderConnected && intruder.state() == QAbstractSocket::UnconnectedState;
  })) << "the further client was never closed";
  intruder.write("rbw1::>ver100::>extx::>");
  ProcessFor(kSettleMs);

  EXPECT_EQ(server->linkUps, 1);
  EXPECT_TRUE(intruderGot.isEmpty()) << intruderGot.toStdString();
  EXPECT_EQ(server->copy.match.endReason, meNone);
  EXPECT_EQ(server->copy.RecordTexts(), recordBefore);
  EXPECT_TRUE(server->link.ServerConnected());
  // The match goes on over the first connection.
  Play(White(), "e2e4");
  Play(Black(), "e7e5");
}

// The address field takes IPv4 and IPv6 addresses and host names, alone
// (at the port of the settings) or with a port of their own.
class LanAddressTest : public LanMatchTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(LanAddressTest, ClientReachesTheServer) {
  std::string address = GetParam();
  if (address == "link-local") {
    for (const QNetworkInterface& face : QNetworkInterface::allInterfaces()) {
      if (!(face.flags() & QNetworkInterface::IsUp)) continue;
      for (const QNetworkAddressEntry& entry : face.addressEntries()) {
        const QHostAddress ip = entry.ip();
        if (ip.protocol() == QAbstractSocket::IPv6Protocol && ip.isLinkLocal()) {
          QHostAddress bare = ip;
          bare.setScopeId(QString());
          address = (bare.toString() + "%" + face.name()).toStdString();
        }
      }
      if (address != "link-local") break;
    }
    if (address == "link-local") GTEST_SKIP() << "this machine has no IPv6 link-local address";
  }
  Connect(address);
  EXPECT_EQ(client->link.serverAddress, typed);
  ChooseColours();
  Play(White(), "g1f3");
}

INSTANTIATE_TEST_SUITE_P(Addresses, LanAddressTest,
                         ::testing::Values("127.0.0.1", "localhost", "::1", "[::1]", "link-local",
                                           "127.0.0.1:{port}", "localhost:{port}",
                                           "[::1]:{port}", " 127.0.0.1:{port} "),
                         [](const auto& info) {
                           std::string name;
                           for (char ch : info.param)
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// ---------------------------------------------------------------------------
// The link alone, against raw sockets

class LanLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { LanTestApp(); }
};

class TRecordingSender : public ISender {
 public:
  void SendToOpponent(const std::string& text) override { sent.push_back(text); }
  std::vector<std::string> sent;
};

// The active link sends through ss1, then cs1, then the serial line, and
// stops at the first that is active even when it has nobody to write to.
TEST_F(LanLinkTest, SendingFollowsTheActiveLink) {
  TVirtualTimers timers;
  TRecordingSender serial;
  TLanLink lan(timers, 0);
  TSettings settings;
  TModemLink modem(settings, timers);
  TActiveLink link(lan, modem, serial);

  link.SendToOpponent("oks");
  EXPECT_EQ(serial.sent, std::vector<std::string>{"oks"}) << "idle: the serial line";

  lan.StartLanServer();
  ASSERT_TRUE(lan.ServerActive());
  link.SendToOpponent("cht nobody hears this");
  EXPECT_EQ(serial.sent.size(), 1u) << "listening without a client writes nothing";

  // The one client of ss1 receives the framed Windows-1251 text.
  QTcpSocket peer;
  QByteArray got;
  QObject::connect(&peer, &QTcpSocket::readyRead, [&] { got += peer.readAll(); });
  int linkUps = 0;
  lan.onLinkEstablished = [&] { ++linkUps; };
  peer.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(lan.ListeningPort()));
  ASSERT_TRUE(ProcessUntil([&] { return linkUps == 1; }));
  link.SendToOpponent("chtИгрок: да");
  const QByteArray expected = QByteArray::fromStdString(Utf8ToCp1251("chtИгрок: да") + "::>");
  ASSERT_TRUE(ProcessUntil([&] { return got.size() >= expected.size(); }));
  EXPECT_EQ(got, expected);
  EXPECT_EQ(serial.sent.size(), 1u);

  // Back to idle, then the client side: cs1 carries the text.
  lan.CloseLanSockets();
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  lan.SetPort(server.serverPort());
  lan.ConnectToServer("127.0.0.1");
  ASSERT_TRUE(ProcessUntil([&] { return linkUps == 2 && server.hasPendingConnections(); }));
  QTcpSocket* accepted = server.nextPendingConnection();
  link.SendToOpponent("ver100");
  ASSERT_TRUE(ProcessUntil([&] { return accepted->bytesAvailable() >= 9; }));
  EXPECT_EQ(accepted->readAll(), QByteArray("ver100::>"));
  EXPECT_EQ(serial.sent.size(), 1u);
}

// Messages from either socket are cut at "::>" and decoded; a rest without
// its delimiter waits for the next read.
TEST_F(LanLinkTest, ReadsAreCutIntoMessages) {
  TVirtualTimers timers;
  TLanLink link(timers, 0);
  std::vector<std::string> received;
  link.onOpponentMessage = [&](const std::string& message) { received.push_back(message); };
  link.StartLanServer();
  QTcpSocket peer;
  peer.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(link.ListeningPort()));
  ASSERT_TRUE(ProcessUntil([&] { return link.ServerConnected(); }));
  peer.write(QByteArray("rbw1::>ver100::>cht") +
             QByteArray::fromStdString(Utf8ToCp1251("Ира: при")));
  ASSERT_TRUE(ProcessUntil([&] { return received.size() == 2; }));
  peer.write(QByteArray::fromStdString(Utf8ToCp1251("вет::>")));
  ASSERT_TRUE(ProcessUntil([&] { return received.size() == 3; }));
  EXPECT_EQ(received, (std::vector<std::string>{"rbw1", "ver100", "chtИра: привет"}));
}

// What holds the port decides nothing: the server copy shows the port
// taken in red on its waiting screen and stays usable.
class PortTakenTest : public LanLinkTest, public ::testing::WithParamInterface<QHostAddress::SpecialAddress> {};

TEST_P(PortTakenTest, WaitingScreenShowsThePortTakenInRed) {
  QTcpServer holder;
  ASSERT_TRUE(holder.listen(QHostAddress(GetParam()), 0)) << holder.errorString().toStdString();
  const int taken = holder.serverPort();

  TVirtualTimers timers;
  TLinkScreens screens(timers);
  TScreenData& screen = screens.screen;
  screen.screenState = ssLanWaitClient;
  screen.panelShown = true;
  screen.promptText = "Ожидание соединения...";
  auto& panel = screens.view;
  TLanLink link(timers, taken);
  screens.Attach(link);
  link.StartLanServer();
  EXPECT_FALSE(link.ServerActive());
  EXPECT_EQ(screen.promptText, "Порт " + std::to_string(taken) + " занят");
  EXPECT_EQ(screen.promptColour, clRed);
  EXPECT_GE(panel.paints, 1);
  EXPECT_TRUE(holder.isListening());

  // "Назад" closes what there is; the next try on a free port listens.
  link.CloseLanSockets();
  holder.close();
  link.StartLanServer();
  EXPECT_TRUE(link.ServerActive());
  EXPECT_EQ(link.ListeningPort(), taken);
}

INSTANTIATE_TEST_SUITE_P(Holders, PortTakenTest,
                         ::testing::Values(QHostAddress::Any, QHostAddress::AnyIPv4,
                                           QHostAddress::AnyIPv6),
                         [](const auto& info) {
                           switch (info.param) {
                             case QHostAddress::AnyIPv4: return std::string("IPv4Socket");
                             case QHostAddress::AnyIPv6: return std::string("IPv6Socket");
                             default: return std::string("DualStackSocket");
                           }
                         });

// "Назад" while the attempt still runs: it never turns into a match, and
// the next attempt starts afresh.
class CancelledAttemptTest : public LanLinkTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CancelledAttemptTest, CancelledAttemptNeverStartsAMatch) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::Any, 0));
  int accepted = 0;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* s = server.nextPendingConnection()) {
      ++accepted;
      s->setParent(&server);
    }
  });

  TVirtualTimers timers;
  TLinkScreens screens(timers);
  TScreenData& screen = screens.screen;
  screen.screenState = ssLanEnterHost;
  screen.panelShown = true;
  TLanLink link(timers, server.serverPort());
  int linkUps = 0, failures = 0;
  link.onLinkEstablished = [&] { ++linkUps; };
  screens.Attach(link, &failures);

  link.ConnectToServer(GetParam());
  link.CloseLanSockets();
  screen.screenState = ssLanMenu;
  ProcessFor(kSettleMs);
  EXPECT_EQ(linkUps, 0);
  EXPECT_EQ(failures, 0);
  EXPECT_FALSE(link.ClientActive());
  EXPECT_FALSE(link.ClientConnecting());
  EXPECT_FALSE(timers.HasTimer(tagConnectLimit));
  EXPECT_EQ(screen.promptColour, clBlack);

  screen.screenState = ssLanEnterHost;
  link.ConnectToServer(GetParam());
  ASSERT_TRUE(ProcessUntil([&] { return linkUps == 1; }));
  EXPECT_TRUE(link.ClientActive());
  EXPECT_FALSE(timers.HasTimer(tagConnectLimit));
}

INSTANTIATE_TEST_SUITE_P(Addresses, CancelledAttemptTest,
                         ::testing::Values("localhost", "127.0.0.1", "::1"),
                         [](const auto& info) {
                           return info.param == "localhost" ? std::string("HostName")
                                  : info.param == "::1"     ? std::string("IPv6")
                                                            : std::string("IPv4");
                         });

// A failed attempt on the address screen: the red text that names what
// went wrong, "ОК" still hidden, and after 1500 ms the prompt and "ОК"
// again.
struct TFailureCase {
  const char* name;
  // "{port}" stands for a port nobody listens on; the link's own port is
  // then one where a server does listen, which the attempt must not use.
  std::string address;
  TLinkEventKind kind;
  const char* text;
};

void PrintTo(const TFailureCase& failure, std::ostream* out) { *out << failure.address; }

class FailedAttemptTest : public LanLinkTest, public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(FailedAttemptTest, RedTextThenThePromptComesBack) {
  const TFailureCase& failure = GetParam();
  TVirtualTimers timers;
  TLinkScreens screens(timers);
  TScreenData& screen = screens.screen;
  screen.screenState = ssLanEnterHost;
  screen.panelShown = true;
  screen.promptText = kHostPromptText;
  screen.screenButtons[btnPanelMid].visible = false;  // "ОК" hides itself
  auto& panel = screens.view;
  std::string address = failure.address;
  QTcpServer decoy;
  int ownPort = UnusedPort();
  if (const std::size_t at = address.find("{port}"); at != std::string::npos) {
    address.replace(at, 6, std::to_string(UnusedPort()));
    ASSERT_TRUE(decoy.listen(QHostAddress::Any, 0));
    ownPort = decoy.serverPort();
  }
  panel.fieldText = address;
  TLanLink link(timers, ownPort);
  int linkUps = 0;
  std::vector<TLinkEventKind> events;
  link.onLinkEstablished = [&] { ++linkUps; };
  link.onEvent = [&](const TLinkEvent& event) {
    events.push_back(event.kind);
    screens.flow.LinkEvent(event);
  };

  link.ConnectToServer(address);
  EXPECT_EQ(link.serverAddress, address);
  ASSERT_TRUE(ProcessUntil([&] { return !events.empty(); }));
  EXPECT_EQ(events, std::vector<TLinkEventKind>{failure.kind});
  EXPECT_EQ(screen.promptText, failure.text);
  EXPECT_EQ(screen.promptColour, clRed);
  if (failure.kind == leConnectFailed)
    EXPECT_EQ(panel.centres, 0) << "the program's own text starts where the prompt started";
  else
    EXPECT_GE(panel.centres, 1) << "the named failures are centred";
  EXPECT_FALSE(screen.screenButtons[btnPanelMid].visible);
  EXPECT_FALSE(link.ClientConnecting());
  EXPECT_FALSE(timers.HasTimer(tagConnectLimit));

  timers.Advance(kRestorePromptMs - 1);
  EXPECT_EQ(screen.promptColour, clRed);
  timers.Advance(1);
  EXPECT_EQ(screen.promptText, kHostPromptText);
  EXPECT_EQ(screen.promptColour, clBlack);
  EXPECT_TRUE(screen.screenButtons[btnPanelMid].visible);
  EXPECT_FALSE(timers.HasTimer(tagRestorePrompt));
  ProcessFor(kSettleMs);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(linkUps, 0);
  EXPECT_FALSE(decoy.hasPendingConnections()) << "the typed port was not used";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedAttemptTest,
    ::testing::Values(
        TFailureCase{"Refused", "127.0.0.1", leConnectionRefused, kConnectionRefusedText},
        TFailureCase{"RefusedIPv6", "::1", leConnectionRefused, kConnectionRefusedText},
        TFailureCase{"RefusedWithItsOwnPort", "127.0.0.1:{port}", leConnectionRefused,
                     kConnectionRefusedText},
        TFailureCase{"RefusedIPv6WithItsOwnPort", "[::1]:{port}", leConnectionRefused,
                     kConnectionRefusedText},
        TFailureCase{"NameDoesNotResolve", "no-such-host.invalid", leHostNotFound,
                     kHostNotFoundText},
        TFailureCase{"NameWithPortDoesNotResolve", "no-such-host.invalid:2804", leHostNotFound,
                     kHostNotFoundText},
        // The system turns an unknown scope down as it turns down a port.
        TFailureCase{"NoSuchInterface", "fe80::1%no-such-if", leConnectionRefused,
                     kConnectionRefusedText},
        TFailureCase{"PortOutOfRange", "127.0.0.1:65536", leBadAddress, kBadAddressText},
        TFailureCase{"UnclosedBracket", "[::1:2804", leBadAddress, kBadAddressText}),
    [](const auto& info) { return std::string(info.param.name); });

// Each error of the socket as the attempt's failure it reports; errors
// that a loopback network cannot be made to raise are checked here.
TEST(LanFailureKinds, SocketErrorsMapToTheirOwnEvents) {
  const struct {
    QAbstractSocket::SocketError error;
    TLinkEventKind kind;
  } rows[] = {
      {QAbstractSocket::HostNotFoundError, leHostNotFound},
      {QAbstractSocket::ConnectionRefusedError, leConnectionRefused},
      {QAbstractSocket::SocketTimeoutError, leConnectTimeout},
      {QAbstractSocket::NetworkError, leNetworkUnreachable},
      {QAbstractSocket::RemoteHostClosedError, leConnectFailed},
      {QAbstractSocket::SocketAccessError, leConnectFailed},
      {QAbstractSocket::UnsupportedSocketOperationError, leConnectFailed},
      {QAbstractSocket::UnknownSocketError, leConnectFailed},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(TLanLink::ConnectFailureKind(row.error), row.kind) << row.error;
    EXPECT_TRUE(IsConnectFailure(row.kind));
  }
}

// Every failure on the address screen in its own words; the unnamed ones
// in the program's first text. The screens tell them apart by the event.
TEST(LanFailureKinds, EachFailureHasItsOwnText) {
  TVirtualTimers timers;
  TLinkScreens screens(timers);
  screens.screen.screenState = ssLanEnterHost;
  screens.screen.panelShown = true;
  const struct {
    TLinkEventKind kind;
    const char* text;
  } rows[] = {
      {leHostNotFound, kHostNotFoundText},     {leConnectionRefused, kConnectionRefusedText},
      {leConnectTimeout, kConnectTimeoutText}, {leNetworkUnreachable, kNetworkUnreachableText},
      {leBadAddress, kBadAddressText},         {leConnectFailed, kServerNotFoundText},
  };
  std::vector<std::string> texts;
  for (const auto& row : rows) {
    screens.flow.LinkEvent(TLinkEvent{row.kind, 0, {}});
    EXPECT_EQ(screens.screen.promptText, row.text) << row.kind;
    EXPECT_EQ(screens.screen.promptColour, clRed) << row.kind;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), row.text), 0) << row.text;
    texts.push_back(row.text);
  }
}

// The connection limit, on the virtual clock: a look-up still running when
// it passes fails like any other attempt, and a late answer starts nothing.
TEST_F(LanLinkTest, AttemptPastTheLimitFailsAndStaysDead) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::Any, 0));
  TVirtualTimers timers;
  TLinkScreens screens(timers);
  TScreenData& screen = screens.screen;
  screen.screenState = ssLanEnterHost;
  screen.panelShown = true;
  screen.promptText = kHostPromptText;
  TLanLink link(timers, server.serverPort());
  int linkUps = 0, failures = 0;
  link.onLinkEstablished = [&] { ++linkUps; };
  screens.Attach(link, &failures);

  link.ConnectToServer("localhost");  // the look-up answers only from the event loop
  timers.Advance(kConnectLimitMs - 1);
  EXPECT_TRUE(link.ClientConnecting());
  EXPECT_EQ(screen.promptColour, clBlack);
  timers.Advance(1);
  EXPECT_FALSE(link.ClientConnecting());
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(screen.promptText, kConnectTimeoutText);
  EXPECT_EQ(screen.promptColour, clRed);

  ProcessFor(kSettleMs);
  EXPECT_EQ(linkUps, 0);
  EXPECT_FALSE(link.ClientActive());
  timers.Advance(kRestorePromptMs);
  EXPECT_EQ(screen.promptText, kHostPromptText);
}

// A program at the other end that speaks no Zervik: ten seconds after
// link-up without a "ver" the copy closes the connection and goes back to
// where it made it, saying why. The copy runs on the virtual clock; the
// stranger is a raw socket that never frames a message.
class StrangerTest : public LanLinkTest {
 protected:
  StrangerTest()
      : lan(clock, 0), modem(modemSettings, clock), link(lan, modem), copy(link, link, clock) {
    copy.SetLinkActions(&link);
    lan.localAddresses = nullptr;
    lan.onLinkEstablished = [this] {
      ++linkUps;
      copy.LinkEstablished();
    };
    lan.onOpponentMessage = [this](const std::string& message) { copy.Receive(message); };
    lan.onLinkLost = [this] { copy.match.LinkLost(); };
    lan.onEvent = [this](const TLinkEvent& event) { copy.flow.LinkEvent(event); };
    copy.match.playerName = "Игрок";
  }
  void Settle() {
    for (int i = 0; i < 100 * kPanelTickMs && copy.screen.panelInTransition; ++i) clock.Advance(1);
    ASSERT_FALSE(copy.screen.panelInTransition);
  }
  void Open(int state) {
    copy.screen.screenState = state;
    copy.flow.OpenDialogPanel();
    Settle();
  }
  // The watch runs out; the copy closes the link and its panel goes back.
  void WatchRunsOut() {
    Settle();
    ASSERT_EQ(copy.screen.screenState, ssPlayerSetup);
    ASSERT_TRUE(copy.match.linkUp);
    clock.Advance(kVersionWatchMs);
    EXPECT_EQ(copy.match.endReason, meNotZervik);
    Settle();
  }

  TVirtualTimers clock;
  TLanLink lan;
  TSettings modemSettings;
  TModemLink modem;
  TActiveLink link;
  THeadlessCopy copy;
  int linkUps = 0;
};

TEST_F(StrangerTest, ClientGoesBackToTheAddressScreen) {
  QTcpServer stranger;
  ASSERT_TRUE(stranger.listen(QHostAddress::LocalHost, 0));
  QTcpSocket* accepted = nullptr;
  QByteArray heard;
  QObject::connect(&stranger, &QTcpServer::newConnection, [&] {
    accepted = stranger.nextPendingConnection();
    QObject::connect(accepted, &QTcpSocket::readyRead, [&] { heard += accepted->readAll(); });
  });
  const std::string typed = "127.0.0.1:" + std::to_string(stranger.serverPort());
  copy.settings.serverAddress = typed;
  Open(ssLanEnterHost);
  copy.flow.FieldEntered();
  ASSERT_TRUE(ProcessUntil([&] { return linkUps == 1 && accepted; }));
  ASSERT_TRUE(ProcessUntil([&] { return heard.contains("ver100::>"); }));

  WatchRunsOut();
  EXPECT_TRUE(ProcessUntil([&] { return accepted->state() == QAbstractSocket::UnconnectedState; }))
      << "the connection to the stranger was not closed";
  EXPECT_FALSE(lan.ClientActive());
  EXPECT_EQ(copy.screen.screenState, ssLanEnterHost);
  EXPECT_EQ(copy.screen.promptText, kNotZervikText);
  EXPECT_EQ(copy.nameField, typed);
  clock.Advance(kReturnNoticeMs);
  EXPECT_EQ(copy.screen.promptText, kHostPromptText);
  EXPECT_TRUE(copy.screen.screenButtons[btnPanelMid].visible);
}

TEST_F(StrangerTest, ServerWaitsAgainForARealOpponent) {
  Open(ssLanWaitClient);
  ASSERT_TRUE(lan.ServerActive());
  const quint16 port = static_cast<quint16>(lan.ListeningPort());
  QTcpSocket stranger;
  stranger.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(ProcessUntil([&] { return linkUps == 1; }));
  stranger.write("HELLO\r\n");  // no frame, no version

  WatchRunsOut();
  EXPECT_TRUE(ProcessUntil([&] { return stranger.state() == QAbstractSocket::UnconnectedState; }))
      << "the connection of the stranger was not closed";
  EXPECT_EQ(copy.screen.screenState, ssLanWaitClient);
  EXPECT_EQ(copy.screen.promptText, kNotZervikText);
  ASSERT_TRUE(lan.ServerActive()) << "listening anew";

  // The next one to come is taken.
  QTcpSocket next;
  next.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(lan.ListeningPort()));
  EXPECT_TRUE(ProcessUntil([&] { return linkUps == 2; }));
}

// The addresses the waiting server shows are this machine's own, of
// interfaces that are up, and of use to another machine: no loopback, no
// link-local (which needs a scope the other machine cannot know), each
// once, readable by the other player's address field.
TEST_F(LanLinkTest, LocalAddressesAreOnesAnotherMachineCanUse) {
  std::vector<QHostAddress> own;
  for (const QNetworkInterface& face : QNetworkInterface::allInterfaces())
    if (face.flags() & QNetworkInterface::IsUp)
      for (const QNetworkAddressEntry& entry : face.addressEntries()) own.push_back(entry.ip());
  const std::vector<std::string> addresses = TLanLink::LocalAddresses();
  for (const std::string& text : addresses) {
    const QHostAddress ip(QString::fromStdString(text));
    ASSERT_FALSE(ip.isNull()) << text;
    EXPECT_FALSE(ip.isLoopback()) << text;
    EXPECT_FALSE(ip.isLinkLocal()) << text;
    EXPECT_TRUE(ip.scopeId().isEmpty()) << text;
    EXPECT_TRUE(std::any_of(own.begin(), own.end(), [&](const QHostAddress& o) {
      return o.isEqual(ip, QHostAddress::StrictConversion);
    })) << text;
    EXPECT_EQ(std::count(addresses.begin(), addresses.end(), text), 1) << text;
    const std::optional<TServerAddress> read =
        ParseServerAddress(FormatServerAddress(text, 2804), 1);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(read->host, text);
    EXPECT_EQ(read->port, 2804);
  }
}

// On any other screen a failed attempt shows nothing.
TEST_F(LanLinkTest, FailureAwayFromTheAddressScreenShowsNothing) {
  TVirtualTimers timers;
  TLinkScreens screens(timers);
  TScreenData& screen = screens.screen;
  screen.screenState = ssPlayerSetup;
  screen.panelShown = true;
  screen.promptText = "Введите имя:";
  auto& panel = screens.view;
  TLanLink link(timers, UnusedPort());
  int failures = 0;
  screens.Attach(link, &failures);
  link.ConnectToServer("127.0.0.1");
  ASSERT_TRUE(ProcessUntil([&] { return failures > 0; }));
  EXPECT_EQ(screen.promptText, "Введите имя:");
  EXPECT_EQ(screen.promptColour, clBlack);
  EXPECT_EQ(panel.paints, 0);
  EXPECT_FALSE(timers.HasTimer(tagRestorePrompt));
}

TEST_F(LanLinkTest, EmptyAddressStartsNoAttempt) {
  TVirtualTimers timers;
  TLanLink link(timers, 0);
  link.serverAddress = "10.0.0.7";
  link.ConnectToServer("");
  EXPECT_FALSE(link.ClientConnecting());
  EXPECT_FALSE(timers.HasTimer(tagConnectLimit));
  EXPECT_EQ(link.serverAddress, "10.0.0.7");
}

// "Назад" on the waiting screen: the port is free again at once.
TEST_F(LanLinkTest, ClosingTheServerFreesThePort) {
  TVirtualTimers timers;
  TLanLink link(timers, 0);
  link.StartLanServer();
  ASSERT_TRUE(link.ServerActive());
  EXPECT_TRUE(link.IsServerCopy());
  const int bound = link.ListeningPort();
  link.CloseLanSockets();
  EXPECT_FALSE(link.ServerActive());
  EXPECT_FALSE(link.IsServerCopy());
  QTcpServer again;
  EXPECT_TRUE(again.listen(QHostAddress::Any, static_cast<quint16>(bound)))
      << again.errorString().toStdString();
}

}  // namespace
}  // namespace zervik

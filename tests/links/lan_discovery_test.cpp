// Discovery on the LAN over real loopback sockets: an answerer and a search
// find each other; the answerer answers only while its server waits for a
// client, ignores whatever is no query and keeps to its limit; the search
// asks every round, ignores whatever is no answer and forgets a server that
// falls silent. Every socket takes a port the system picks, and the search
// is pointed at loopback instead of broadcast; the search's rounds run on
// the virtual clock.
#include "links/lan_discovery.h"

#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QUdpSocket>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "links/lan_link.h"
#include "platform/base/virtual_timers.h"
#include "protocol/wire.h"
#include "tests/links/lan_test_support.h"

namespace zervik {
namespace {

using test::LanTestApp;
using test::ProcessUntil;

QByteArray Bytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Text(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A raw socket on loopback in the role of a searcher or of a server.
class TProbe {
 public:
  TProbe() {
    LanTestApp();
    EXPECT_TRUE(socket.bind(QHostAddress::LocalHost, 0));
  }
  void Send(const std::string& bytes, int port) {
    socket.writeDatagram(Bytes(bytes), QHostAddress::LocalHost, static_cast<quint16>(port));
  }
  // Every datagram that has arrived by now.
  std::vector<QNetworkDatagram> Read() {
    std::vector<QNetworkDatagram> read;
    while (socket.hasPendingDatagrams()) read.push_back(socket.receiveDatagram());
    return read;
  }
  int Port() const { return socket.localPort(); }

  QUdpSocket socket;
};

// Whether nothing holds UDP `port` on loopback any more.
bool PortIsFree(int port) {
  QUdpSocket socket;
  return socket.bind(QHostAddress::LocalHost, static_cast<quint16>(port));
}

class AnswererTest : public ::testing::Test {
 protected:
  AnswererTest() {
    LanTestApp();
    answerer.playerName = [] { return std::string("Вера"); };
    answerer.serverPort = [] { return 2804; };
    answerer.clockMs = [this] { return now; };
  }
  // Sends `count` queries and runs the loop until the answerer has read
  // them all.
  void Query(TProbe& probe, int count = 1) {
    const int before = answerer.answersSent + answerer.datagramsIgnored;
    for (int i = 0; i < count; ++i) probe.Send(MakeDiscoveryQuery(), answerer.Port());
    ASSERT_TRUE(ProcessUntil(
        [&] { return answerer.answersSent + answerer.datagramsIgnored == before + count; }));
  }

  std::int64_t now = 1000;
  TServerAnswerer answerer{0};
};

TEST_F(AnswererTest, AQueryGetsTheNameAndPortBackToItsSender) {
  ASSERT_TRUE(answerer.Start());
  ASSERT_GT(answerer.Port(), 0);
  TProbe probe;
  Query(probe);
  const std::vector<QNetworkDatagram> read = probe.Read();
  ASSERT_EQ(read.size(), 1u);
  const auto answer = ParseDiscoveryAnswer(Text(read[0].data()));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->name, "Вера");
  EXPECT_EQ(answer->port, 2804);
  EXPECT_EQ(answer->matchVersion, kProtocolVersion);
  EXPECT_EQ(read[0].senderPort(), answerer.Port());
}

TEST_F(AnswererTest, WhatIsNoQueryIsIgnored) {
  ASSERT_TRUE(answerer.Start());
  TProbe probe;
  const std::string query = MakeDiscoveryQuery();
  std::string padded = query;
  padded.back() = '\x01';
  const std::vector<std::string> hostile = {
      "",
      "hello",
      std::string(8192, 'Q'),
      query.substr(0, query.size() - 1),
      query + "x",
      padded,
      MakeDiscoveryAnswer(TDiscoveryAnswer{"Пётр", 2804, kProtocolVersion, 9}),
      "ZERVIK\x02Q" + std::string(query.size() - 8, '\0'),
  };
  for (const std::string& datagram : hostile) probe.Send(datagram, answerer.Port());
  // A real query last: when it is answered, everything before it was read.
  probe.Send(query, answerer.Port());
  ASSERT_TRUE(ProcessUntil([&] { return answerer.answersSent == 1; }));
  EXPECT_EQ(answerer.datagramsIgnored, static_cast<int>(hostile.size()));
  const std::vector<QNetworkDatagram> read = probe.Read();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(ParseDiscoveryAnswer(Text(read[0].data())));
}

TEST_F(AnswererTest, AFloodOfQueriesIsAnsweredOncePerSenderIn200Ms) {
  ASSERT_TRUE(answerer.Start());
  TProbe probe;
  Query(probe, 50);
  EXPECT_EQ(probe.Read().size(), 1u);
  now += TAnswerLimit::kPerSenderMs - 1;
  Query(probe);
  EXPECT_TRUE(probe.Read().empty());
  now += 1;
  Query(probe);
  EXPECT_EQ(probe.Read().size(), 1u);
}

TEST_F(AnswererTest, NoAnswerWithoutAPortToName) {
  answerer.serverPort = [] { return 0; };
  ASSERT_TRUE(answerer.Start());
  TProbe probe;
  Query(probe);
  EXPECT_TRUE(probe.Read().empty());
}

// The answerer follows the LAN link: from the moment its server listens
// until the opponent connects (or the wait is given up), and not a moment
// longer: then the port is free again.
TEST(AnswererFollowsTheServer, AnswersOnlyWhileTheServerWaits) {
  LanTestApp();
  TVirtualTimers clock;
  TLanLink server(clock, 0);
  TServerAnswerer answerer(0);
  answerer.Follow(server);
  EXPECT_FALSE(answerer.Answering()) << "nobody waits yet";

  server.StartLanServer();
  ASSERT_TRUE(answerer.Answering());
  int port = answerer.Port();
  TProbe probe;
  probe.Send(MakeDiscoveryQuery(), port);
  ASSERT_TRUE(ProcessUntil([&] { return probe.socket.hasPendingDatagrams(); }));
  const auto answer = ParseDiscoveryAnswer(Text(probe.Read().at(0).data()));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->port, server.ListeningPort());

  // "Назад": the wait ends, so does answering.
  server.CloseLanSockets();
  EXPECT_FALSE(answerer.Answering());
  EXPECT_TRUE(PortIsFree(port));

  // A new wait is a new server.
  server.StartLanServer();
  ASSERT_TRUE(answerer.Answering());
  port = answerer.Port();
  probe.Send(MakeDiscoveryQuery(), port);
  ASSERT_TRUE(ProcessUntil([&] { return probe.socket.hasPendingDatagrams(); }));
  EXPECT_NE(ParseDiscoveryAnswer(Text(probe.Read().at(0).data()))->instance, answer->instance);

  // The opponent connects: the match begins and the server is found no more.
  int linkUps = 0;
  bool answeringAtLinkUp = true;
  server.onLinkEstablished = [&] {
    ++linkUps;
    answeringAtLinkUp = answerer.Answering();
  };
  TLanLink client(clock, server.ListeningPort());
  client.ConnectToServer("127.0.0.1");
  ASSERT_TRUE(ProcessUntil([&] { return linkUps == 1; }));
  EXPECT_FALSE(answeringAtLinkUp) << "silent from the moment the match starts";
  EXPECT_TRUE(PortIsFree(port));
  EXPECT_TRUE(server.ServerActive()) << "the server itself goes on listening for the match";
}

TEST(AnswererFollowsTheServer, ATakenTcpPortStartsNoAnswering) {
  LanTestApp();
  TVirtualTimers clock;
  QTcpServer holder;
  ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
  TLanLink server(clock, holder.serverPort());
  TServerAnswerer answerer(0);
  answerer.Follow(server);
  server.StartLanServer();
  EXPECT_FALSE(server.ServerActive());
  EXPECT_FALSE(answerer.Answering());
}

// ---------------------------------------------------------------------------
// The search

class SearchTest : public ::testing::Test {
 protected:
  SearchTest() {
    LanTestApp();
    search.targets = {TDiscoveryTarget{QHostAddress::LocalHost, server.Port()}};
    search.onChanged = [this] { ++changes; };
  }
  // Runs the loop until the fake server has `count` queries in all.
  std::vector<QNetworkDatagram> QueriesUntil(std::size_t count) {
    EXPECT_TRUE(ProcessUntil([&] {
      for (QNetworkDatagram& d : server.Read()) queries.push_back(std::move(d));
      return queries.size() >= count;
    }));
    return queries;
  }
  // Answers the last query with `bytes`; returns once the search has read
  // them.
  void Answer(const std::string& bytes) {
    const QNetworkDatagram& last = queries.back();
    const int before = search.datagramsRead;
    server.socket.writeDatagram(Bytes(bytes), last.senderAddress(),
                                static_cast<quint16>(last.senderPort()));
    ASSERT_TRUE(ProcessUntil([&] { return search.datagramsRead == before + 1; }));
  }
  std::string Valid(const std::string& name, std::uint64_t instance = 1) {
    return MakeDiscoveryAnswer(TDiscoveryAnswer{name, 2804, kProtocolVersion, instance});
  }

  TVirtualTimers clock;
  TProbe server;
  TServerSearch search{clock};
  std::vector<QNetworkDatagram> queries;
  int changes = 0;
};

TEST_F(SearchTest, AsksAtOnceAndThenEveryRound) {
  search.Start();
  ASSERT_EQ(QueriesUntil(1).size(), 1u);
  EXPECT_TRUE(IsDiscoveryQuery(Text(queries[0].data())));
  clock.Advance(kServerSearchMs - 1);
  clock.Advance(1);
  ASSERT_EQ(QueriesUntil(2).size(), 2u);
  search.Stop();
  EXPECT_FALSE(clock.HasTimer(tagServerSearch)) << "no round after the screen has gone";
}

TEST_F(SearchTest, IgnoresWhatIsNoAnswerAndListsWhatIs) {
  search.Start();
  QueriesUntil(1);
  std::string otherVersion = MakeDiscoveryAnswer(TDiscoveryAnswer{"Старый", 2804, 99, 5});
  for (const std::string& hostile :
       {std::string(), std::string("ZERVIK"), MakeDiscoveryQuery(), std::string(4096, 'A'),
        otherVersion, Valid("Вера") + "x", Valid("Вера").substr(0, 20)})
    Answer(hostile);
  EXPECT_TRUE(search.Servers().empty());
  EXPECT_EQ(changes, 0);
  Answer(Valid("Вера"));
  EXPECT_EQ(search.Servers(), (std::vector<TFoundServer>{{"Вера", "127.0.0.1", 2804, 1}}));
  EXPECT_EQ(changes, 1);
}

TEST_F(SearchTest, ForgetsAServerThatFallsSilent) {
  search.Start();
  QueriesUntil(1);
  Answer(Valid("Вера", 1));
  Answer(Valid("Пётр", 2));
  ASSERT_EQ(search.Servers().size(), 2u);
  // Пётр answers every round, Вера no more.
  for (int round = 1; round < TFoundServers::kKeptRounds; ++round) {
    clock.Advance(kServerSearchMs);
    QueriesUntil(static_cast<std::size_t>(round + 1));
    Answer(Valid("Пётр", 2));
    ASSERT_EQ(search.Servers().size(), 2u) << "round " << round;
  }
  const int before = changes;
  clock.Advance(kServerSearchMs);
  ASSERT_EQ(search.Servers().size(), 1u);
  EXPECT_EQ(search.Servers()[0].name, "Пётр");
  EXPECT_EQ(changes, before + 1);
}

TEST_F(SearchTest, StopForgetsTheListAndHearsNoMore) {
  search.Start();
  QueriesUntil(1);
  Answer(Valid("Вера"));
  ASSERT_FALSE(search.Servers().empty());
  search.Stop();
  EXPECT_TRUE(search.Servers().empty());
  EXPECT_FALSE(search.Searching());
}

// The answerer and the search of two copies, with the search pointed at
// loopback on both IP versions: one server, listed once.
TEST(AnswererAndSearch, FindEachOtherOnLoopback) {
  LanTestApp();
  TVirtualTimers clock;
  TServerAnswerer answerer(0);
  answerer.playerName = [] { return std::string("Вера Павловна"); };
  answerer.serverPort = [] { return 40404; };
  ASSERT_TRUE(answerer.Start());
  TServerSearch search(clock);
  search.targets = {TDiscoveryTarget{QHostAddress::LocalHost, answerer.Port()},
                    TDiscoveryTarget{QHostAddress::LocalHostIPv6, answerer.Port()}};
  int changes = 0;
  search.onChanged = [&] { ++changes; };
  search.Start();
  ASSERT_TRUE(ProcessUntil([&] { return !search.Servers().empty(); }));
  const std::vector<TFoundServer> servers = search.Servers();
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0].name, "Вера Павловна");
  EXPECT_EQ(servers[0].port, 40404);
  EXPECT_TRUE(servers[0].host == "127.0.0.1" || servers[0].host == "::1") << servers[0].host;
}

TEST(SearchAddresses, AHostIsShownAsItIsTyped) {
  struct TRow {
    const char* sender;
    const char* shown;
  };
  for (const TRow& row :
       {TRow{"192.0.2.7", "192.0.2.7"}, TRow{"::ffff:192.0.2.7", "192.0.2.7"},
        TRow{"2001:db8::7", "2001:db8::7"}, TRow{"fe80::1%eth0", "fe80::1%eth0"}}) {
    EXPECT_EQ(TServerSearch::HostText(QHostAddress(QString::fromLatin1(row.sender))), row.shown)
        << row.sender;
  }
}

TEST(SearchAddresses, TheDefaultTargetsAreBroadcastLoopbackAndAllNodes) {
  LanTestApp();
  const std::vector<TDiscoveryTarget> targets = TServerSearch::DefaultTargets(kDiscoveryPort);
  const auto has = [&](const QHostAddress& address) {
    return std::any_of(targets.begin(), targets.end(),
                       [&](const TDiscoveryTarget& t) { return t.address.isEqual(address); });
  };
  EXPECT_TRUE(has(QHostAddress(QHostAddress::Broadcast)));
  EXPECT_TRUE(has(QHostAddress(QHostAddress::LocalHost)));
  for (const TDiscoveryTarget& target : targets) {
    EXPECT_EQ(target.port, kDiscoveryPort);
    if (target.address.protocol() == QAbstractSocket::IPv6Protocol) {
      QHostAddress group = target.address;
      group.setScopeId(QString());
      EXPECT_EQ(group, QHostAddress(QStringLiteral("ff02::1")));
      EXPECT_FALSE(target.address.scopeId().isEmpty()) << "a link-local group needs its interface";
    }
  }
}

}  // namespace
}  // namespace zervik

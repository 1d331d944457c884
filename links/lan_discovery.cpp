#include "links/lan_discovery.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <algorithm>
#include <chrono>

#include "links/lan_link.h"
#include "platform/base/timers.h"
#include "protocol/wire.h"

namespace zervik {

namespace {

// Read one byte more than the longest datagram of discovery: a longer one
// then shows as too long instead of cut to a size that would pass.
constexpr qint64 kReadLimit = static_cast<qint64>(kDiscoveryQuerySize) + 1;

// Queries come from the ephemeral port of a searcher. A datagram "from" a
// system service's port is forged, and its answer would go to that service.
constexpr quint16 kLowestQueryPort = 1024;

const QHostAddress kAllNodes(QStringLiteral("ff02::1"));

QByteArray Bytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string_view View(const QByteArray& bytes) {
  return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

// ---------------------------------------------------------------------------
// TServerAnswerer

TServerAnswerer::TServerAnswerer(int port, QObject* parent)
    : QObject(parent), port(port), socket(new QUdpSocket(this)) {
  clockMs = [] {
    using namespace std::chrono;
    return static_cast<std::int64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  };
  connect(socket, &QUdpSocket::readyRead, this, &TServerAnswerer::ReadQueries);
}

TServerAnswerer::~TServerAnswerer() {
  if (followed) followed->onServerWaiting = nullptr;
  socket->disconnect(this);
}

void TServerAnswerer::Follow(TLanLink& lan) {
  followed = &lan;
  serverPort = [&lan] { return lan.ListeningPort(); };
  lan.onServerWaiting = [this](bool waiting) {
    if (waiting)
      Start();
    else
      Stop();
  };
}

bool TServerAnswerer::Start() {
  if (Answering()) return true;
  const auto mode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
  const auto wanted = static_cast<quint16>(port);
  // Dual-stack first: one socket hears IPv4 broadcasts and IPv6 multicast.
  if (!socket->bind(QHostAddress::Any, wanted, mode) &&
      !socket->bind(QHostAddress::AnyIPv4, wanted, mode))
    return false;
  // Systems that deliver a group's datagrams only to its members hear
  // ff02::1 this way; where joining fails, the system delivers anyway.
  for (const QNetworkInterface& face : QNetworkInterface::allInterfaces()) {
    const auto flags = face.flags();
    if ((flags & QNetworkInterface::IsUp) && (flags & QNetworkInterface::CanMulticast))
      socket->joinMulticastGroup(kAllNodes, face);
  }
  limit.Clear();
  // A new wait is a new server for whoever lists it.
  instance = QRandomGenerator::global()->generate64();
  return true;
}

void TServerAnswerer::Stop() {
  if (socket->state() != QAbstractSocket::UnconnectedState) socket->close();
}

bool TServerAnswerer::Answering() const { return socket->state() == QAbstractSocket::BoundState; }

int TServerAnswerer::Port() const { return Answering() ? socket->localPort() : 0; }

void TServerAnswerer::ReadQueries() {
  while (socket->hasPendingDatagrams()) {
    const QNetworkDatagram datagram = socket->receiveDatagram(kReadLimit);
    const QHostAddress sender = datagram.senderAddress();
    const int tcpPort = serverPort ? serverPort() : 0;
    const bool answerable = IsDiscoveryQuery(View(datagram.data())) && !sender.isNull() &&
                            datagram.senderPort() >= kLowestQueryPort && tcpPort > 0 &&
                            limit.Allow(sender.toString().toStdString(), clockMs());
    if (!answerable) {
      ++datagramsIgnored;
      continue;
    }
    const std::string answer = MakeDiscoveryAnswer(TDiscoveryAnswer{
        playerName ? playerName() : std::string(), tcpPort, kProtocolVersion, instance});
    socket->writeDatagram(Bytes(answer), sender, static_cast<quint16>(datagram.senderPort()));
    ++answersSent;
  }
}

// ---------------------------------------------------------------------------
// TServerSearch

TServerSearch::TServerSearch(TTimers& timers, int port, QObject* parent)
    : QObject(parent),
      timers(timers),
      port(port),
      v4(new QUdpSocket(this)),
      v6(new QUdpSocket(this)) {
  connect(v4, &QUdpSocket::readyRead, this, [this] { ReadAnswers(v4); });
  connect(v6, &QUdpSocket::readyRead, this, [this] { ReadAnswers(v6); });
}

TServerSearch::~TServerSearch() {
  // The timers may outlive the search; their handler holds `this`.
  timers.FreeTimers(tagServerSearch);
  v4->disconnect(this);
  v6->disconnect(this);
}

void TServerSearch::Start() {
  if (searching) return;
  searching = true;
  found.Clear();
  // Each on a port of its own; a machine without IPv6 searches on IPv4.
  if (v4->state() == QAbstractSocket::UnconnectedState) v4->bind(QHostAddress::AnyIPv4, 0);
  if (v6->state() == QAbstractSocket::UnconnectedState) v6->bind(QHostAddress::AnyIPv6, 0);
  SendQueries();
  timers.FreeTimers(tagServerSearch);
  timers.CreateTimer(tagServerSearch, kServerSearchMs, [this] { Round(); });
}

void TServerSearch::Stop() {
  timers.FreeTimers(tagServerSearch);
  searching = false;
  found.Clear();
  v4->close();
  v6->close();
}

void TServerSearch::Round() {
  if (!searching) return;
  const bool changed = found.NextRound();
  SendQueries();
  if (changed && onChanged) onChanged();
}

void TServerSearch::SendQueries() {
  const QByteArray query = Bytes(MakeDiscoveryQuery());
  const std::vector<TDiscoveryTarget> to = targets.empty() ? DefaultTargets(port) : targets;
  for (const TDiscoveryTarget& target : to) {
    if (target.port < 1 || target.port > 0xFFFF) continue;
    QUdpSocket* through = target.address.protocol() == QAbstractSocket::IPv6Protocol ? v6 : v4;
    // A network that is down refuses the datagram; the next round tries
    // again.
    if (through->state() == QAbstractSocket::BoundState)
      through->writeDatagram(query, target.address, static_cast<quint16>(target.port));
  }
}

void TServerSearch::ReadAnswers(QUdpSocket* from) {
  bool changed = false;
  while (from->hasPendingDatagrams()) {
    const QNetworkDatagram datagram = from->receiveDatagram(kReadLimit);
    ++datagramsRead;
    if (!searching) continue;
    const std::optional<TDiscoveryAnswer> answer = ParseDiscoveryAnswer(View(datagram.data()));
    // A server of another protocol version could not play with this copy.
    if (!answer || answer->matchVersion != kProtocolVersion || datagram.senderAddress().isNull())
      continue;
    changed = found.Heard(*answer, HostText(datagram.senderAddress())) || changed;
  }
  if (changed && onChanged) onChanged();
}

std::vector<TDiscoveryTarget> TServerSearch::DefaultTargets(int port) {
  std::vector<TDiscoveryTarget> list;
  const auto add = [&](const QHostAddress& address) {
    const TDiscoveryTarget target{address, port};
    if (std::find(list.begin(), list.end(), target) == list.end()) list.push_back(target);
  };
  add(QHostAddress(QHostAddress::Broadcast));
  add(QHostAddress(QHostAddress::LocalHost));
  for (const QNetworkInterface& face : QNetworkInterface::allInterfaces()) {
    const auto flags = face.flags();
    if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)) continue;
    bool hasV6 = false;
    for (const QNetworkAddressEntry& entry : face.addressEntries()) {
      const QHostAddress ip = entry.ip();
      if (ip.protocol() == QAbstractSocket::IPv6Protocol) hasV6 = true;
      if (ip.protocol() == QAbstractSocket::IPv4Protocol &&
          (flags & QNetworkInterface::CanBroadcast) && !entry.broadcast().isNull())
        add(entry.broadcast());
    }
    if (hasV6 && (flags & QNetworkInterface::CanMulticast) &&
        !(flags & QNetworkInterface::IsLoopBack)) {
      QHostAddress group = kAllNodes;
      group.setScopeId(face.name());
      add(group);
    }
  }
  return list;
}

std::string TServerSearch::HostText(const QHostAddress& address) {
  bool mapped = false;
  const quint32 v4 = address.toIPv4Address(&mapped);
  if (mapped) return QHostAddress(v4).toString().toStdString();
  QHostAddress shown = address;
  // Only a link-local address needs its interface to be reached.
  if (!address.isLinkLocal()) shown.setScopeId(QString());
  return shown.toString().toStdString();
}

}  // namespace zervik

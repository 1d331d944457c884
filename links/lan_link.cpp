#include "links/lan_link.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

#include "platform/base/timers.h"
#include "protocol/server_address.h"

namespace zervik {

TLanLink::TLanLink(TTimers& timers, int lanPort, int connectLimitMs, QObject* parent)
    : QObject(parent),
      timers(timers),
      connectLimitMs(connectLimitMs),
      port(lanPort),
      cs1(new QTcpSocket(this)),
      ss1(new QTcpServer(this)),
      reader([this](const std::string& message) {
        if (onOpponentMessage) onOpponentMessage(message);
      }) {
  connect(cs1, &QTcpSocket::connected, this, &TLanLink::cs1Connect);
  connect(cs1, &QTcpSocket::readyRead, this, &TLanLink::cs1Read);
  connect(cs1, &QTcpSocket::errorOccurred, this, &TLanLink::cs1Error);
  connect(cs1, &QTcpSocket::disconnected, this, &TLanLink::cs1Disconnect);
  connect(ss1, &QTcpServer::newConnection, this, &TLanLink::ss1ClientConnect);
}

TLanLink::~TLanLink() {
  // The timers belong to the copy and may outlive the link; their handlers
  // hold `this`.
  timers.FreeTimers(tagConnectLimit);
  // The sockets go with this object and report their closing as they go;
  // by then nothing here may hear it.
  cs1->disconnect(this);
  ss1->disconnect(this);
  for (QTcpSocket* client : ss1->findChildren<QTcpSocket*>()) client->disconnect(this);
}

// ---------------------------------------------------------------------------
// Active, Host, Port

bool TLanLink::ServerActive() const { return ss1->isListening(); }

void TLanLink::SetServerActive(bool active) {
  if (!active) {
    ss1->close();
    DropServerConnection();
    // Clients accepted by the system but not yet handed to us go with the
    // listening socket.
    while (QTcpSocket* pending = ss1->nextPendingConnection()) {
      pending->abort();
      pending->deleteLater();
    }
    ss1Taken = false;
    if (onServerWaiting) onServerWaiting(false);
    return;
  }
  if (ss1->isListening()) return;
  ss1Taken = false;
  // The dual-stack "any" address: one socket takes IPv4 and IPv6 clients.
  if (!ss1->listen(QHostAddress::Any, static_cast<quint16>(port))) {
    ShowPortError(ss1->serverError());
    return;
  }
  if (onServerWaiting) onServerWaiting(true);
}

bool TLanLink::ClientActive() const { return cs1->state() == QAbstractSocket::ConnectedState; }

void TLanLink::SetClientActive(bool active) {
  if (!active) {
    // Cancels a running attempt too, so that a late success cannot start a
    // match from whatever screen is shown by then.
    attemptRunning = false;
    timers.FreeTimers(tagConnectLimit);
    cs1ClosedByUs = true;
    if (cs1->state() == QAbstractSocket::ConnectedState)
      CloseConnection(cs1);
    else if (cs1->state() != QAbstractSocket::UnconnectedState &&
             cs1->state() != QAbstractSocket::ClosingState)
      cs1->abort();
    return;
  }
  switch (cs1->state()) {
    case QAbstractSocket::UnconnectedState:
      break;
    case QAbstractSocket::ClosingState:
      // The last match's "ext" may still be on its way; a new attempt
      // matters more.
      cs1->abort();
      break;
    default:
      return;  // connected, or an attempt is running
  }
  // "[::1]" is "::1": the brackets are how an IPv6 address is written in
  // front of a port, and users type them anyway.
  const std::optional<TServerAddress> address = ParseServerAddress(host, port);
  if (!address) {
    if (onEvent) onEvent(TLinkEvent{leBadAddress, 0, {}});
    return;
  }
  attemptRunning = true;
  cs1ClosedByUs = false;
  timers.FreeTimers(tagConnectLimit);
  timers.CreateTimer(tagConnectLimit, connectLimitMs, [this] { ConnectLimitReached(); });
  const QString target = QString::fromStdString(address->host);
  const quint16 targetPort = static_cast<quint16>(address->port);
  // A literal address, scope id ("fe80::1%eth0") included, needs no look-up.
  QHostAddress literal;
  if (literal.setAddress(target))
    cs1->connectToHost(literal, targetPort);
  else
    cs1->connectToHost(target, targetPort);
}

int TLanLink::ListeningPort() const { return ss1->isListening() ? ss1->serverPort() : 0; }

bool TLanLink::ServerConnected() const {
  return ss1Connection && ss1Connection->state() == QAbstractSocket::ConnectedState;
}

std::vector<std::string> TLanLink::ServerAddresses() const {
  return localAddresses ? localAddresses() : std::vector<std::string>{};
}

int TLanLink::ServerPort() const { return ss1->isListening() ? ss1->serverPort() : port; }

std::vector<std::string> TLanLink::LocalAddresses() {
  std::vector<std::string> addresses;
  for (const QNetworkInterface& face : QNetworkInterface::allInterfaces()) {
    const QNetworkInterface::InterfaceFlags flags = face.flags();
    if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
        (flags & QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : face.addressEntries()) {
      const QHostAddress ip = entry.ip();
      const auto protocol = ip.protocol();
      if (protocol != QAbstractSocket::IPv4Protocol && protocol != QAbstractSocket::IPv6Protocol)
        continue;
      // A temporary address changes while the other player types it.
      if (ip.isLoopback() || ip.isLinkLocal() || entry.isTemporary()) continue;
      QHostAddress bare = ip;
      bare.setScopeId(QString());
      const std::string text = bare.toString().toStdString();
      if (std::find(addresses.begin(), addresses.end(), text) == addresses.end())
        addresses.push_back(text);
    }
  }
  return addresses;
}

TLinkEventKind TLanLink::ConnectFailureKind(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::HostNotFoundError:
      return leHostNotFound;
    case QAbstractSocket::ConnectionRefusedError:
      return leConnectionRefused;
    case QAbstractSocket::SocketTimeoutError:
      return leConnectTimeout;
    // The system's "network unreachable" and "host unreachable" (no route,
    // nobody answers for the address on the local network).
    case QAbstractSocket::NetworkError:
      return leNetworkUnreachable;
    default:
      return leConnectFailed;
  }
}

// ---------------------------------------------------------------------------
// The screens' operations

void TLanLink::CloseLanSockets() {
  SetServerActive(false);
  SetClientActive(false);
}

void TLanLink::StartLanServer() {
  SetServerActive(true);
  SetClientActive(false);
}

void TLanLink::ConnectToServer(const std::string& address) {
  if (address.empty()) return;
  serverAddress = address;
  SetHost(address);
  SetClientActive(true);
}

// ---------------------------------------------------------------------------
// Sending

bool TLanLink::Carries() const { return ss1->isListening() || ClientActive(); }

void TLanLink::SendToOpponent(const std::string& text) {
  if (ss1->isListening()) {
    // Listening without an opponent: there is nobody to write to.
    if (ServerConnected()) ss1Connection->write(QByteArray::fromStdString(FrameForTcp(text)));
    return;
  }
  if (ClientActive()) cs1->write(QByteArray::fromStdString(FrameForTcp(text)));
}

// ---------------------------------------------------------------------------
// ILinkControl

bool TLanLink::IsServerCopy() const { return ss1->isListening(); }

void TLanLink::CloseLinks() {
  SetServerActive(false);
  SetClientActive(false);
  // Whatever the closed link still had on its way is no longer the match's.
  reader.Reset();
}

void TLanLink::AwaitReconnection() {
  if (ss1->isListening()) {
    // ss1 has listened all along; the next client is the match's candidate.
    DropServerConnection();
    ss1Taken = false;
  } else {
    attemptRunning = false;
    timers.FreeTimers(tagConnectLimit);
    cs1ClosedByUs = true;
    cs1->abort();
  }
  reader.Reset();
}

void TLanLink::Reconnect() {
  if (ss1->isListening()) return;
  // The same Host and Port as the attempt that made the link; a failure is
  // reported as any failed attempt, and the screens show it nowhere but on
  // the address screen.
  SetClientActive(true);
}

void TLanLink::RefuseConnection() {
  if (!ss1->isListening()) return;
  if (ss1Connection) {
    // Nothing was written to it: it is cut at once.
    QTcpSocket* client = ss1Connection;
    ss1Connection = nullptr;
    client->disconnect(this);
    client->abort();
    client->deleteLater();
  }
  ss1Taken = false;
  reader.Reset();
}

// ---------------------------------------------------------------------------
// cs1

void TLanLink::cs1Connect() {
  if (!attemptRunning) {
    // Only reachable if the platform reports a connection after we gave
    // the attempt up; it must not start a match.
    cs1->abort();
    return;
  }
  attemptRunning = false;
  timers.FreeTimers(tagConnectLimit);
  // Moves and chat lines are small and wait for no more bytes.
  cs1->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  reader.Reset();
  if (onLinkEstablished) onLinkEstablished();
}

void TLanLink::cs1Read() {
  // Read everything before handing it on: a message may close the socket.
  const QByteArray bytes = cs1->readAll();
  // What arrives while our side closes belongs to a match that has ended.
  if (cs1->state() != QAbstractSocket::ConnectedState) return;
  reader.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void TLanLink::cs1Error(QAbstractSocket::SocketError error) {
  if (attemptRunning) {
    FailConnectionAttempt(ConnectFailureKind(error));
    return;
  }
  // A connection that stood has failed (reset by the peer): it is gone.
  if (!cs1ClosedByUs) ConnectionLost();
}

void TLanLink::cs1Disconnect() {
  // Our own closing reports nothing, even when it completes later: the
  // match that closed the link knows, and a next one must not hear it.
  if (!cs1ClosedByUs) ConnectionLost();
}

void TLanLink::ConnectionLost() {
  if (onLinkLost) onLinkLost();
}

void TLanLink::ConnectLimitReached() {
  timers.FreeTimers(tagConnectLimit);
  if (!attemptRunning) return;
  cs1->abort();
  FailConnectionAttempt(leConnectTimeout);
}

void TLanLink::FailConnectionAttempt(TLinkEventKind kind) {
  attemptRunning = false;
  timers.FreeTimers(tagConnectLimit);
  if (onEvent) onEvent(TLinkEvent{kind, 0, {}});
}

// ---------------------------------------------------------------------------
// ss1

void TLanLink::ss1ClientConnect() {
  while (QTcpSocket* client = ss1->nextPendingConnection()) {
    if (ss1Taken) {
      // One opponent per listening session: a further client is sent away
      // without touching the match that runs.
      client->abort();
      client->deleteLater();
      continue;
    }
    ss1Taken = true;
    ss1Connection = client;
    // The wait is over the moment the opponent is there.
    if (onServerWaiting) onServerWaiting(false);
    client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(client, &QTcpSocket::readyRead, this, &TLanLink::ss1ClientRead);
    connect(client, &QTcpSocket::errorOccurred, this, &TLanLink::ss1ClientError);
    connect(client, &QTcpSocket::disconnected, this, &TLanLink::ss1ClientDisconnect);
    reader.Reset();
    if (onLinkEstablished) onLinkEstablished();
    // LinkEstablished may have closed the server (a handler that ends the
    // match at once); the rest of the queue went with it.
    if (!ss1->isListening()) return;
  }
}

void TLanLink::ss1ClientRead() {
  auto* client = qobject_cast<QTcpSocket*>(sender());
  if (!client || client != ss1Connection) return;
  const QByteArray bytes = client->readAll();
  reader.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void TLanLink::ss1ClientError(QAbstractSocket::SocketError) {
  auto* client = qobject_cast<QTcpSocket*>(sender());
  if (client && client == ss1Connection) ConnectionLost();
}

void TLanLink::ss1ClientDisconnect() {
  auto* client = qobject_cast<QTcpSocket*>(sender());
  if (!client) return;
  // The connection leaves the list; ss1 goes on listening, and stays
  // taken, until the match ends.
  const bool carried = client == ss1Connection;
  if (carried) ss1Connection = nullptr;
  client->deleteLater();
  if (carried) ConnectionLost();
}

void TLanLink::DropServerConnection() {
  if (!ss1Connection) return;
  QTcpSocket* client = ss1Connection;
  ss1Connection = nullptr;
  client->disconnect(this);
  if (client->state() == QAbstractSocket::ConnectedState) {
    CloseConnection(client);
    // Deleted once the last bytes are out; never at once, since this may
    // run inside the connection's own read event.
    if (client->state() != QAbstractSocket::UnconnectedState) {
      connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
      return;
    }
  } else {
    client->abort();
  }
  client->deleteLater();
}

void TLanLink::CloseConnection(QTcpSocket* socket) {
  // The last message written (an "ext") must reach the peer: the socket
  // is closed once what it holds is written, not thrown away. Flushing
  // first hands it to the system now, before any exit.
  socket->flush();
  socket->disconnectFromHost();
}

void TLanLink::ShowPortError(int errorCode) {
  const TLinkEventKind kind =
      errorCode == QAbstractSocket::AddressInUseError ? lePortTaken : lePortUnavailable;
  if (onEvent) onEvent(TLinkEvent{kind, port, {}});
}

}  // namespace zervik

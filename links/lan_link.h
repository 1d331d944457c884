// The LAN link: one TCP connection between two copies. The server copy
// listens with `ss1` (on IPv4 and IPv6 at once) and keeps exactly one
// connection; the client copy connects with `cs1` to an address or host
// name. Everything runs on the event loop: no call waits for the network.
//
// The link hands what arrives to the match: a connection that stands calls
// the link-up handler, every message cut from the bytes read goes to the
// message handler. Its own failures (an attempt that failed, a port already
// taken) it reports as events; the screens choose what to show.
#pragma once

#include <QObject>
#include <QPointer>
#include <QAbstractSocket>
#include <functional>
#include <string>
#include <vector>

#include "core/services.h"
#include "platform/base/settings.h"
#include "protocol/link_control.h"
#include "protocol/wire.h"

class QTcpServer;
class QTcpSocket;

namespace zervik {

class TTimers;

// kDefaultLanPort (2804) comes with the settings.
// An attempt that has not connected by then has failed like any refused
// one; without a limit a silent network would leave the address screen
// waiting for ever.
inline constexpr int kConnectLimitMs = 15000;

class TLanLink : public QObject, public ISender, public ILinkControl {
  Q_OBJECT

 public:
  // The timers must outlive the link. `connectLimitMs` is wall-clock time
  // as the timers count it.
  explicit TLanLink(TTimers& timers, int lanPort = kDefaultLanPort,
                    int connectLimitMs = kConnectLimitMs, QObject* parent = nullptr);
  ~TLanLink() override;
  TLanLink(const TLanLink&) = delete;
  TLanLink& operator=(const TLanLink&) = delete;

  // Where a link that has come up and the messages read from it go (the
  // match controller's LinkEstablished and HandleOpponentMessage).
  std::function<void()> onLinkEstablished;
  TMessageHandler onOpponentMessage;
  // The connection that carried a match closed or failed (not by this
  // copy's own closing).
  std::function<void()> onLinkLost;
  // What went wrong: a connection attempt failed (each way its own event:
  // no such name, refused, the time limit, unreachable, an address that
  // cannot be read), the port cannot be listened on.
  std::function<void(const TLinkEvent& event)> onEvent;
  // ss1 began to wait for its opponent (true), or waits no longer (false):
  // the opponent has connected, or the listening has stopped.
  std::function<void(bool waiting)> onServerWaiting;

  // The last address given to ConnectToServer (kept in the settings).
  std::string serverAddress;

  // ---- The sockets' Active, Host and Port ----
  // ss1.Active: listening.
  bool ServerActive() const;
  void SetServerActive(bool active);
  // cs1.Active: connected (false while an attempt is still running).
  bool ClientActive() const;
  // True starts an attempt to Host(), at its own port if it names one
  // ("host:port", "[IPv6]:port"), else at Port(); false closes the
  // connection and cancels an attempt that is still running.
  void SetClientActive(bool active);
  // Whether cs1 has an attempt running that has not connected yet.
  bool ClientConnecting() const { return attemptRunning; }
  const std::string& Host() const { return host; }
  void SetHost(const std::string& address) { host = address; }
  // lanPort, used by both sockets. 0 lets ss1 take any free port.
  int Port() const { return port; }
  void SetPort(int lanPort) { port = lanPort; }
  // The port ss1 is bound to while it listens, 0 otherwise.
  int ListeningPort() const;
  // Whether ss1 holds its one connection right now.
  bool ServerConnected() const;
  // The addresses of this machine that another machine can connect to:
  // those of the interfaces that are up, without loopback, link-local and
  // temporary (privacy) addresses, IPv6 ones without brackets.
  static std::vector<std::string> LocalAddresses();
  // Where the addresses a client can reach the server at come from
  // (LocalAddresses; a test sets its own).
  std::function<std::vector<std::string>()> localAddresses = &TLanLink::LocalAddresses;
  std::vector<std::string> ServerAddresses() const;
  // The port a client should use: the one ss1 listens on, else lanPort.
  int ServerPort() const;

  // What a failed attempt reports, by the socket's error.
  static TLinkEventKind ConnectFailureKind(QAbstractSocket::SocketError error);

  // ---- Called by the screens ----
  void CloseLanSockets();
  void StartLanServer();
  void ConnectToServer(const std::string& address);

  // ---- ISender ----
  void SendToOpponent(const std::string& text) override;

  // Whether a socket carries the match (or waits for one to).
  bool Carries() const;

  // ---- ILinkControl ----
  bool IsServerCopy() const override;
  void CloseLinks() override;
  bool CarrierDetect() const override { return false; }
  // Resuming a dropped link: the server drops the dead connection and takes
  // the next client; the client closes its socket and later connects again
  // to the same address and port; the server closes a candidate unanswered.
  void AwaitReconnection() override;
  void Reconnect() override;
  void RefuseConnection() override;

 private:
  // Socket events.
  void cs1Connect();
  void cs1Read();
  void cs1Error(QAbstractSocket::SocketError error);
  void cs1Disconnect();
  void ss1ClientConnect();
  void ss1ClientRead();
  void ss1ClientError(QAbstractSocket::SocketError error);
  void ss1ClientDisconnect();
  // Timer handler.
  void ConnectLimitReached();

  void FailConnectionAttempt(TLinkEventKind kind);
  void ConnectionLost();
  void DropServerConnection();
  void ShowPortError(int errorCode);
  void CloseConnection(QTcpSocket* socket);

  TTimers& timers;
  int connectLimitMs;
  std::string host;
  int port;

  QTcpSocket* cs1 = nullptr;
  QTcpServer* ss1 = nullptr;
  // The one opponent of the server copy; gone when it disconnects.
  QPointer<QTcpSocket> ss1Connection;
  // The opponent of this listening session has connected: every further
  // client is turned away until ss1 listens anew.
  bool ss1Taken = false;
  bool attemptRunning = false;
  // cs1 was closed (or its attempt cancelled) by this copy.
  bool cs1ClosedByUs = false;

  // Both sockets feed one reader; only one of them carries a match.
  TTcpReader reader;
};

}  // namespace zervik

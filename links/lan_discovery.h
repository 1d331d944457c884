// Servers found on the LAN, over UDP (the datagrams are protocol/
// discovery.h's). A server that waits for its client answers the queries
// that reach its discovery port; the address screen asks every two seconds
// and lists who answered. Neither needs a service of the system: both are
// sockets of the program, on its event loop, and neither touches the TCP
// link of a match.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "protocol/discovery.h"

class QUdpSocket;

namespace zervik {

class TLanLink;
class TTimers;

// Where a query goes: an address (a broadcast address, ff02::1 with the
// interface as its scope, or any other) and a port.
struct TDiscoveryTarget {
  QHostAddress address;
  int port = kDiscoveryPort;
  bool operator==(const TDiscoveryTarget&) const = default;
};

// Answers the queries of the LAN while its server waits for a client.
class TServerAnswerer : public QObject {
  Q_OBJECT

 public:
  // `port` 0 takes any free port (a test reads it back with Port()).
  explicit TServerAnswerer(int port = kDiscoveryPort, QObject* parent = nullptr);
  ~TServerAnswerer() override;
  TServerAnswerer(const TServerAnswerer&) = delete;
  TServerAnswerer& operator=(const TServerAnswerer&) = delete;

  // What an answer says: the player's name and the TCP port the server
  // listens on (no answer while it is 0).
  std::function<std::string()> playerName;
  std::function<int()> serverPort;
  // A monotonic clock in milliseconds, for the limit of answers.
  std::function<std::int64_t()> clockMs;

  // Answers while `lan` waits for its opponent: from the moment it listens
  // until the opponent connects or the listening stops. The port answered
  // with is the one `lan` listens on.
  void Follow(TLanLink& lan);

  // Binds the port (shared with other copies on this machine) and answers.
  // False when the port cannot be bound: the server then waits unseen.
  bool Start();
  void Stop();
  bool Answering() const;
  // The bound port while answering, else 0.
  int Port() const;

  // Answers sent and datagrams left unanswered (no query, or over the
  // limit) since the answerer was made.
  int answersSent = 0;
  int datagramsIgnored = 0;

 private:
  void ReadQueries();

  int port;
  QUdpSocket* socket;
  TAnswerLimit limit;
  std::uint64_t instance = 0;
  QPointer<TLanLink> followed;
};

// Asks the LAN for waiting servers while the address screen is open.
class TServerSearch : public QObject {
  Q_OBJECT

 public:
  // The timers must outlive the search. `port` is where the queries go
  // when no targets are given.
  explicit TServerSearch(TTimers& timers, int port = kDiscoveryPort, QObject* parent = nullptr);
  ~TServerSearch() override;
  TServerSearch(const TServerSearch&) = delete;
  TServerSearch& operator=(const TServerSearch&) = delete;

  // Where the queries go; empty: DefaultTargets(port), found anew for every
  // round (interfaces come and go).
  std::vector<TDiscoveryTarget> targets;
  // The list of servers changed (a new one, another address, one gone).
  std::function<void()> onChanged;

  // Asks at once and then every kServerSearchMs; a server not heard for
  // TFoundServers::kKeptRounds rounds is forgotten.
  void Start();
  // Stops asking and forgets the list.
  void Stop();
  bool Searching() const { return searching; }
  std::vector<TFoundServer> Servers() const { return found.Servers(); }

  // IPv4: the limited broadcast 255.255.255.255, each interface's own
  // broadcast address and the loopback address (a server on this machine
  // without a network); IPv6: the all-nodes group ff02::1 on each interface
  // that can multicast.
  static std::vector<TDiscoveryTarget> DefaultTargets(int port);
  // How a sender's address is shown and typed: IPv4 as IPv4 even when it
  // came through an IPv6 socket, link-local IPv6 with its interface.
  static std::string HostText(const QHostAddress& address);

  // Datagrams read since the search was made, answers or not.
  int datagramsRead = 0;

 private:
  void Round();
  void SendQueries();
  void ReadAnswers(QUdpSocket* from);

  TTimers& timers;
  int port;
  QUdpSocket* v4;
  QUdpSocket* v6;
  TFoundServers found;
  bool searching = false;
};

}  // namespace zervik

// What the match and the screens ask of the link layer, and what the links
// report back. The links never choose a text or touch a screen: they raise
// a TLinkEvent, and the screen flow turns it into words and colours.
#pragma once

#include <string>
#include <vector>

namespace zervik {

class ILinkControl {
 public:
  virtual ~ILinkControl() = default;
  // The copy that tosses the coin: its listening socket ss1 is active, or
  // on a modem link it answered the call.
  virtual bool IsServerCopy() const = 0;
  // ss1.Active := false and cs1.Active := false. The serial port is left
  // open (the main menu's opening action closes it).
  virtual void CloseLinks() = 0;
  // The modem's carrier-detect line (RLSD). Asked only on a modem link.
  virtual bool CarrierDetect() const = 0;

  // ---- Resuming a dropped LAN link (only when both copies announced it) ----
  // The match's connection is dead and the match waits for it to come back:
  // the server copy drops the dead connection and goes on listening, taking
  // the next client as a candidate; the client copy closes its socket.
  virtual void AwaitReconnection() {}
  // The client copy connects again to the same address and port.
  virtual void Reconnect() {}
  // The server copy closes the candidate's connection unanswered and waits
  // for the next one.
  virtual void RefuseConnection() {}
};

// What a link has to say outside the match itself.
enum TLinkEventKind {
  // A connection attempt failed, each way its own ...
  leHostNotFound,        // the name was looked up and does not exist
  leConnectionRefused,   // the machine answered, nobody listens on the port
  leConnectTimeout,      // no answer within the attempt's time limit
  leNetworkUnreachable,  // no route to the machine or its network
  leBadAddress,          // the typed address cannot be read
  leConnectFailed,       // ... and every other way
  // The program at the other end sent no version in time: no Zervik. The
  // match has closed the link.
  leNotZervik,
  lePortTaken,        // the listening port is in use
  lePortUnavailable,  // the listening port cannot be used for another reason
  lePortNotFound,     // the serial port does not open
  leRinging,          // a call comes in and is answered
  leCallerHungUp,     // the caller went before the modems connected
  leBusy,
  leInitFailed,  // the modem did not take its initialisation
  leNoCarrier,
  leNoDialTone,
  leModemError,
  leVoice,
  leNoAnswer,
};

// Whether `kind` is the end of a failed connection attempt.
inline bool IsConnectFailure(TLinkEventKind kind) {
  switch (kind) {
    case leHostNotFound:
    case leConnectionRefused:
    case leConnectTimeout:
    case leNetworkUnreachable:
    case leBadAddress:
    case leConnectFailed:
      return true;
    default:
      return false;
  }
}

struct TLinkEvent {
  TLinkEventKind kind = leConnectFailed;
  int port = 0;          // lePortTaken, lePortUnavailable
  std::string portName;  // lePortNotFound ("COM3")
};

// The operations of the link screens. The window's links carry them out;
// a copy without a window implements what it needs and leaves the rest.
class ILinkActions {
 public:
  virtual ~ILinkActions() = default;
  virtual void CloseLanSockets() {}
  // The LAN sockets and the serial port.
  virtual void CloseAllLinks() { CloseLanSockets(); }
  virtual void StartLanServer() {}
  // `address` as typed: a host, "host:port" or "[IPv6]:port".
  virtual void ConnectToServer(const std::string& /*address*/) {}
  // Where a client reaches this copy's server: the addresses of this
  // machine that another can use (no loopback, no link-local), and the
  // port the server listens on, or will listen on (0: not known yet).
  virtual std::vector<std::string> ServerAddresses() const { return {}; }
  virtual int ServerPort() const { return 0; }
  // The servers waiting on the LAN, for the address screen: the search
  // runs while the screen is open, and what it finds comes back to the
  // screen flow (TScreenFlow::ShowFoundServers).
  virtual void StartServerSearch() {}
  virtual void StopServerSearch() {}
  // Probes the usual modem port and stores the choice in the settings.
  virtual void ChooseDefaultModemPort() {}
  virtual void StartAnswerMode() {}
  virtual void StartDialling(const std::string& /*number*/) {}
  virtual void CancelModemCommand() {}
};

}  // namespace zervik

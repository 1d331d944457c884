// What the match and the screens ask of the link layer, and what the links
// report back. The links never choose a text or touch a screen: they raise
// a TLinkEvent, and the screen flow turns it into words and colours.
#pragma once

#include <string>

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
};

// What a link has to say outside the match itself.
enum TLinkEventKind {
  leConnectFailed,    // a connection attempt failed (refused, no such host, time limit)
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
  virtual void ConnectToServer(const std::string& /*address*/) {}
  // Probes the usual modem port and stores the choice in the settings.
  virtual void ChooseDefaultModemPort() {}
  virtual void StartAnswerMode() {}
  virtual void StartDialling(const std::string& /*number*/) {}
  virtual void CancelModemCommand() {}
};

}  // namespace zervik

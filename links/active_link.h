// The one link the rest of the program talks to. It sends over whichever
// link carries the match (the LAN sockets while one listens or is
// connected, else the serial line), answers for the match's side of the
// link, and carries out the link screens' operations on the LAN and the
// modem link. The game, the match and the chat hold it as their sender.
#pragma once

#include "core/services.h"
#include "protocol/link_control.h"

namespace zervik {

class TLanLink;
class TModemLink;
class TServerSearch;

class TActiveLink final : public ISender, public ILinkControl, public ILinkActions {
 public:
  // Both links must outlive this object.
  TActiveLink(TLanLink& lan, TModemLink& modem);
  // The same, with what goes out on the serial line handed to `serialLine`
  // instead of the modem link's port.
  TActiveLink(TLanLink& lan, TModemLink& modem, ISender& serialLine)
      : lan(lan), modem(modem), serialLine(serialLine) {}

  // The search for servers on the LAN that the address screen runs; none:
  // the screen lists nothing. It must outlive this object.
  void SetServerSearch(TServerSearch* value) { search = value; }

  // ---- ISender ----
  void SendToOpponent(const std::string& text) override;
  // ---- ILinkControl ----
  bool IsServerCopy() const override;
  void CloseLinks() override;
  bool CarrierDetect() const override;
  void AwaitReconnection() override;
  void Reconnect() override;
  void RefuseConnection() override;
  // ---- ILinkActions ----
  void CloseLanSockets() override;
  void CloseAllLinks() override;
  void StartLanServer() override;
  void ConnectToServer(const std::string& address) override;
  std::vector<std::string> ServerAddresses() const override;
  int ServerPort() const override;
  void StartServerSearch() override;
  void StopServerSearch() override;
  void ChooseDefaultModemPort() override;
  void StartAnswerMode() override;
  void StartDialling(const std::string& number) override;
  void CancelModemCommand() override;

 private:
  TLanLink& lan;
  TModemLink& modem;
  ISender& serialLine;
  TServerSearch* search = nullptr;
};

}  // namespace zervik

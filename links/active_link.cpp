/*
 * Each operation is handed to the LAN link, the modem link or the server search. Sending picks its
 * link anew for every message, and the modem starts close the LAN sockets first.
 */
#include "links/active_link.h"

#include "links/lan_discovery.h"
#include "links/lan_link.h"
#include "links/modem_link.h"

namespace zervik {

// Delegates with the modem link itself as the sender for the serial line.
TActiveLink::TActiveLink(TLanLink& lan, TModemLink& modem) : TActiveLink(lan, modem, modem) {}

void TActiveLink::SendToOpponent(const std::string& text) {
  // Checked on every message, so once the LAN stops carrying, the next message goes out on the
  // serial line.
  if (lan.Carries())
    lan.SendToOpponent(text);
  else
    serialLine.SendToOpponent(text);
}

// Either link may make this copy the server.
bool TActiveLink::IsServerCopy() const { return lan.IsServerCopy() || modem.IsServerCopy(); }

// The serial port stays open: the main menu's opening action closes it.
void TActiveLink::CloseLinks() { lan.CloseLinks(); }

bool TActiveLink::CarrierDetect() const { return modem.CarrierDetect(); }

// Only a LAN link is ever resumed.
void TActiveLink::AwaitReconnection() { lan.AwaitReconnection(); }
void TActiveLink::Reconnect() { lan.Reconnect(); }
void TActiveLink::RefuseConnection() { lan.RefuseConnection(); }

void TActiveLink::CloseLanSockets() { lan.CloseLanSockets(); }

void TActiveLink::CloseAllLinks() {
  lan.CloseLanSockets();  // the LAN sockets first, then the serial port
  modem.CloseAllLinks();
}

void TActiveLink::StartLanServer() { lan.StartLanServer(); }

void TActiveLink::ConnectToServer(const std::string& address) { lan.ConnectToServer(address); }

std::vector<std::string> TActiveLink::ServerAddresses() const { return lan.ServerAddresses(); }

int TActiveLink::ServerPort() const { return lan.ServerPort(); }

void TActiveLink::StartServerSearch() {
  // With no search set, starting and stopping do nothing.
  if (search) search->Start();
}

void TActiveLink::StopServerSearch() {
  if (search) search->Stop();
}

void TActiveLink::ChooseDefaultModemPort() { modem.ChooseDefaultModemPort(); }

void TActiveLink::StartAnswerMode() {
  // The LAN sockets close before the modem answers, so no LAN listen or connection runs beside the
  // modem game.
  lan.CloseLanSockets();
  modem.StartAnswerMode();
}

void TActiveLink::StartDialling(const std::string& number) {
  lan.CloseLanSockets();
  modem.StartDialling(number);
}

void TActiveLink::CancelModemCommand() { modem.CancelModemCommand(); }

}  // namespace zervik

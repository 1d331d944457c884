// The whole program as one object: the main window with its game and screen
// data, the LAN and modem links behind the one active link, the screen
// flow with the panel's view, the banner queue with its view, the match,
// the chat and the menu bar, wired to each other through the window's
// seams and the game's services. Two programs can live in one process (a
// test plays one against the other).
#pragma once

#include <memory>

#include "flow/banner_queue.h"
#include "flow/game_archive.h"
#include "flow/screen_flow.h"
#include "links/active_link.h"
#include "links/lan_discovery.h"
#include "links/lan_link.h"
#include "links/modem_link.h"
#include "platform/qt/cursor_blink.h"
#include "platform/qt/qt_sound.h"
#include "protocol/chat.h"
#include "protocol/match.h"
#include "screens/banners.h"
#include "screens/dialog_panel.h"
#include "screens/menu_bar.h"
#include "shell/form1.h"

namespace zervik {

struct TProgramOptions {
  TForm1Options form;
  // The timers every part runs on; empty means the window's own Qt timers.
  // Tests hand in a virtual clock.
  TTimers* timers = nullptr;
  // The LAN port; negative means the settings' lanPort (0 lets the server
  // take any free port).
  int lanPort = -1;
  // The file every ended game is appended to; empty: games are not kept
  // (the program's entry names DefaultGamesPath()).
  std::string gamesPath;
  // Finding servers on the LAN over UDP: the waiting server answers, the
  // address screen lists who answered. Off unless asked for (the program's
  // entry asks for it, a test only when it tests it).
  bool discovery = false;
  // The UDP port answered on and asked at; 0 lets the answerer take any
  // free port (read back from `answerer`).
  int discoveryPort = kDiscoveryPort;
  // Where the address screen's queries go; empty: the broadcast addresses
  // and ff02::1 of every interface, at `discoveryPort`.
  std::vector<TDiscoveryTarget> discoveryTargets;
};

class TProgram {
 public:
  explicit TProgram(TProgramOptions options = {});
  // Frees every timer of the program before its parts go.
  ~TProgram();
  TProgram(const TProgram&) = delete;  // the parts point at each other
  TProgram& operator=(const TProgram&) = delete;

 private:
  // The chat entry `echat`, its sound and the record panel's enabling, as
  // the chat asks for them.
  class TChatControls final : public IChatEntry, public IChatSound, public IRecordPanelSwitch {
   public:
    explicit TChatControls(TForm1& form) : form(form) {}
    std::vector<std::string> Lines() const override;
    void Clear() override;
    bool Enabled() const override;
    void SetEnabled(bool enabled) override;
    void Focus() override;
    void PlayChatSound() override;
    void SetRecordPanelEnabled(bool enabled) override;

   private:
    TForm1& form;
    TSoundPlayer chatSound;
  };

 public:
  TForm1 form1;
  TTimers& timers;
  TLanLink lan;
  TModemLink modem;
  // The only sender and link control the game, the match and the chat see.
  TActiveLink link;
  TDialogPanelView panelView;
  TScreenFlow panel;
  TBannerView bannerView;
  TBannerQueue banners;
  TMatch match;

 private:
  TChatControls chatControls;

 public:
  TChat chat;
  TMenuBar menu;
  // Every game kept as PGN.
  TGameArchive archive;
  // Discovery on the LAN: the waiting server's answers, the address
  // screen's search (wired only when the options ask for discovery).
  TServerAnswerer answerer;
  TServerSearch serverSearch;
  // The text cursor of the chat entry and the screens' field blinks only
  // while the player is active, so that a game waiting for a move rests.
  TCursorBlink cursorBlink;
};

}  // namespace zervik

/*
 * Builds the whole program from its options and wires its parts together, and adapts the chat
 * entry `echat` and the record panel `mchat` to the chat's interfaces. The constructor's
 * initializer list builds each part from parts declared before it. The body then fills in the
 * pointers that could not be passed yet: the match's chat, the game's services and the panel's
 * links. After that it routes link events to the panel and the match, and hooks up discovery only
 * when asked. Last come the window's seams and two Qt signals. The destructor ends a running game
 * and saves the player's name before any part is destroyed.
 */
#include "app/program.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>

#include "platform/base/timers.h"
#include "protocol/server_address.h"

namespace zervik {

// The entry holds one line, so the result always has one element, an empty string when the field
// is blank.
std::vector<std::string> TProgram::TChatControls::Lines() const {
  return {form.echat->text().toStdString()};
}
void TProgram::TChatControls::Clear() { form.echat->clear(); }
bool TProgram::TChatControls::Enabled() const { return form.echat->isEnabled(); }
void TProgram::TChatControls::SetEnabled(bool enabled) { form.echat->setEnabled(enabled); }
void TProgram::TChatControls::Focus() { form.echat->setFocus(); }
void TProgram::TChatControls::PlayChatSound() {
  // The name's size is passed explicitly, so the constant need not end in a terminator; the skins
  // then resolve it to a file path.
  const QString file =
      QString::fromLatin1(kChatSoundFile.data(), static_cast<qsizetype>(kChatSoundFile.size()));
  chatSound.Play(form.skins.Locate(file).toStdString());
}
void TProgram::TChatControls::SetRecordPanelEnabled(bool enabled) {
  form.mchat->setEnabled(enabled);
}

// Members are built in their declaration order in program.h, not in this list's order: `form1`
// comes first, so `timers` may fall back to its Qt timers, and `lan`, `modem` and the rest can
// take `timers`.
TProgram::TProgram(TProgramOptions options)
    : form1(std::move(options.form)),
      timers(options.timers ? *options.timers : static_cast<TTimers&>(form1.timers)),
      lan(timers, options.lanPort >= 0 ? options.lanPort : form1.settings.lanPort),
      modem(form1.settings, timers),
      link(lan, modem),
      panelView(form1),
      panel(form1.game, form1.screen, form1.settings, timers, panelView),
      bannerView(form1),
      banners(form1.game, form1.screen, timers, panel, bannerView),
      match(form1.game, form1.screen,
            TMatchServices{&link, &link, &panel, &banners, &form1, &timers, nullptr}),
      chatControls(form1),
      chat(form1.game, match.playerName,
           TChatServices{&chatControls, &form1, &link, &chatControls, &chatControls}),
      menu(form1, match, panel, &lan),
      answerer(options.discoveryPort),
      serverSearch(timers, options.discoveryPort),
      cursorBlink(timers) {
  // `chat` is declared after `match` and reads `match.playerName`, so the match was built with a
  // null chat and gets it only here.
  match.services.chat = &chat;
  match.playerName = form1.settings.playerName;
  match.SeedCoinToss(form1.tossSeed);
  lan.serverAddress = form1.settings.serverAddress;

  TGameServices& services = form1.game.services;
  services.sender = &link;
  services.banners = &banners;
  services.record = &form1;
  services.view = &form1;
  services.timers = &timers;
  services.btnDraw = &form1.screen.screenButtons[btnDraw];
  services.archive = &archive;
  // An empty games path turns saving off and leaves the archive without a path.
  archive.saving = !options.gamesPath.empty();
  if (archive.saving) archive.SetPath(options.gamesPath);
  // Evaluated at each call, so a saved game names whichever link is up at that moment.
  archive.linkKind = [this] { return std::string(match.modemLinkUp ? "Modem" : "LAN"); };
  form1.seams.gamePgn = [this] { return archive.GamePgn(form1.game); };

  panelView.SetFlow(panel);
  panel.SetMatch(&match);
  panel.SetLinks(&link);
  panel.buttonWidth = form1.buttonWidth;
  panel.buttonHeight = form1.buttonHeight;
  panel.suggestedPlayerName = TDialogPanelView::SystemUserName();

  // The links report; the screens speak.
  lan.onEvent = [this](const TLinkEvent& event) { panel.LinkEvent(event); };
  modem.onEvent = [this](const TLinkEvent& event) { panel.LinkEvent(event); };
  lan.onLinkEstablished = [this] { match.LinkEstablished(); };
  lan.onLinkLost = [this] { match.LinkLost(); };
  lan.onOpponentMessage = [this](const std::string& message) {
    match.HandleOpponentMessage(message);
  };
  modem.SetMatch(&match);
  modem.onLinkEstablished = [this] { match.LinkEstablished(); };
  modem.onOpponentMessage = [this](const std::string& message) {
    match.HandleOpponentMessage(message);
  };

  // Without discovery, `answerer` and `serverSearch` are still built but never followed or wired
  // to the panel.
  if (options.discovery) {
    answerer.Follow(lan);
    // The name the player used last, else the one the name screen offers.
    answerer.playerName = [this] {
      // A name of only blanks counts as none, so the suggested system user name is answered
      // instead.
      return IsBlankText(match.playerName) ? panel.suggestedPlayerName : match.playerName;
    };
    serverSearch.targets = options.discoveryTargets;
    serverSearch.onChanged = [this] { panel.ShowFoundServers(serverSearch.Servers()); };
    link.SetServerSearch(&serverSearch);
  }

  form1.seams.dialogPanel = &panel;
  form1.seams.mouse = &menu;
  form1.seams.coloursChosen = [this] { return match.coloursChosen; };
  form1.seams.closeLanSockets = [this] { lan.CloseLanSockets(); };
  form1.seams.layoutMoved = [this](int dx) { panel.LayoutMoved(dx); };
  form1.seams.boardReloaded = [this] { panelView.BoardReloaded(); };

  // Enter in the chat entry sends the line (Enter in the field of the
  // screens is the panel view's: "ОК").
  QObject::connect(form1.echat, &QLineEdit::returnPressed, &form1,
                   [this] { chat.echatKeyDown(kEnterKey); });
  QObject::connect(form1.ccomport, &QComboBox::currentIndexChanged, &form1,
                   [this](int index) { panel.ccomportChange(index); });
}

TProgram::~TProgram() {
  // A game still running when the program ends is kept as cut short.
  form1.game.AbandonGame();
  form1.settings.playerName = match.playerName;
  for (int tag : kProgramTimerTags) timers.FreeTimers(tag);
}

}  // namespace zervik

// The set-up screens as the window and the headless copy both run them, on
// the virtual clock with a link that records what the screens ask of it:
// the address field's "ОК" and Enter, the name screen's colours and the
// name it offers, the waiting server's lines, and the way back when the
// program at the other end sends no version.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "flow/headless_copy.h"
#include "platform/base/virtual_timers.h"
#include "protocol/screen_texts.h"

namespace zervik::testing {
namespace {

constexpr int kWhite = 0;
constexpr int kBlack = 1;

// A fake link that records each call in a list or a counter instead of connecting. It reports a
// client copy whose carrier is always present.
class TScreensLink final : public ISender, public ILinkControl, public ILinkActions {
 public:
  // ---- ISender, ILinkControl ----
  void SendToOpponent(const std::string& text) override { sent.push_back(text); }
  bool IsServerCopy() const override { return false; }
  void CloseLinks() override { ++closes; }
  bool CarrierDetect() const override { return true; }
  // ---- ILinkActions ----
  void CloseLanSockets() override { ++lanCloses; }
  void CloseAllLinks() override { ++allCloses; }
  // Counts the listen, then runs onListen while still inside the call. This lets a test set the
  // port or send a link event at the moment the server starts listening.
  void StartLanServer() override {
    ++listens;
    if (onListen) onListen();
  }
  void ConnectToServer(const std::string& address) override { attempts.push_back(address); }
  std::vector<std::string> ServerAddresses() const override { return addresses; }
  int ServerPort() const override { return port; }
  void StartAnswerMode() override { ++answers; }
  void StartDialling(const std::string& number) override { dialled.push_back(number); }

  bool Sent(const std::string& text) const {
    return std::find(sent.begin(), sent.end(), text) != sent.end();
  }

  std::vector<std::string> sent, attempts, dialled, addresses;
  int port = 0;
  // Empty unless a test sets it, in which case StartLanServer does nothing more than count.
  std::function<void()> onListen;
  int closes = 0, lanCloses = 0, allCloses = 0, listens = 0, answers = 0;
};

class SetupScreens : public ::testing::Test {
 protected:
  // The link actions are handed over before any test step, so every screen action reaches the
  // fake.
  SetupScreens() { copy.SetLinkActions(&link); }

  TScreenButton& Button(int index) { return copy.screen.screenButtons[index]; }
  // Runs the clock until the panel rests.
  void Settle() {
    // Advances one virtual millisecond at a time, at most 100 * kPanelTickMs steps, and stops as
    // soon as the panel rests. The assertion fails when the panel is still moving at the end.
    for (int i = 0; i < 100 * kPanelTickMs && copy.screen.panelInTransition; ++i) clock.Advance(1);
    ASSERT_FALSE(copy.screen.panelInTransition) << "the panel never came to rest";
  }
  void Open(int state) {
    // Settling first means the screen state is never changed while a panel is still moving.
    Settle();
    copy.screen.screenState = state;
    copy.flow.OpenDialogPanel();
    Settle();
  }
  // The player's typing in the text field.
  void Type(const std::string& text) {
    // Sets the field and then tells the flow, as the window does. Tests that write nameField
    // directly model a driver that does not tell the flow.
    copy.nameField = text;
    copy.flow.FieldTextChanged();
  }

  TScreensLink link;
  TVirtualTimers clock;
  // Declared after link and clock because members are built in declaration order, and this
  // constructor takes references to both.
  THeadlessCopy copy{link, link, clock};
};

// ---------------------------------------------------------------------------
// The address screen

TEST_F(SetupScreens, OkShowsOnlyWhileTheAddressFieldHoldsText) {
  Open(ssLanEnterHost);
  EXPECT_EQ(copy.nameField, "");
  EXPECT_FALSE(Button(btnPanelMid).visible) << "an empty field offers no ОК";
  EXPECT_TRUE(Button(btnPanelLow).visible) << "Назад";
  // A field holding only spaces or a tab counts as empty and hides ОК. Any other text shows it,
  // and typing alone never starts an attempt.
  const struct {
    const char* typed;
    bool ok;
  } steps[] = {{"1", true},   {"192.0.2.7", true},  {"   ", false},
               {"\t", false}, {"[::1]:2805", true}, {"", false}};
  for (const auto& step : steps) {
    Type(step.typed);
    EXPECT_EQ(Button(btnPanelMid).visible, step.ok) << '"' << step.typed << '"';
    EXPECT_TRUE(Button(btnPanelLow).visible);
  }
  EXPECT_TRUE(link.attempts.empty());

  // The last address, offered when the screen opens again, brings ОК along.
  copy.settings.serverAddress = "chess-box";
  Open(ssLanMenu);
  Open(ssLanEnterHost);
  EXPECT_EQ(copy.nameField, "chess-box");
  EXPECT_TRUE(Button(btnPanelMid).visible);
}

TEST_F(SetupScreens, EnterIsOkAndOneAttemptRunsAtATime) {
  Open(ssLanEnterHost);
  Type("chess-box:3000");
  copy.flow.FieldEntered();
  EXPECT_EQ(link.attempts, std::vector<std::string>{"chess-box:3000"});
  // The address is stored before any answer comes, port included, exactly as typed.
  EXPECT_EQ(copy.settings.serverAddress, "chess-box:3000") << "kept as typed";
  EXPECT_FALSE(Button(btnPanelMid).visible);

  // Editing during the attempt brings no ОК back, and Enter starts nothing.
  Type("192.0.2.7");
  EXPECT_FALSE(Button(btnPanelMid).visible);
  copy.flow.FieldEntered();
  EXPECT_EQ(link.attempts.size(), 1u);

  // The attempt fails: its reason in red, then the prompt and ОК for the
  // corrected address.
  copy.flow.LinkEvent(TLinkEvent{leConnectionRefused, 0, {}});
  EXPECT_EQ(copy.screen.promptText, kConnectionRefusedText);
  EXPECT_EQ(copy.screen.promptColour, clRed);
  clock.Advance(kRestorePromptMs);
  EXPECT_EQ(copy.screen.promptText, kHostPromptText);
  EXPECT_EQ(copy.screen.promptColour, clBlack);
  EXPECT_TRUE(Button(btnPanelMid).visible);
  copy.flow.FieldEntered();
  EXPECT_EQ(link.attempts, (std::vector<std::string>{"chess-box:3000", "192.0.2.7"}));
}

TEST_F(SetupScreens, AFailureWithTheFieldEmptiedBringsNoOkBack) {
  Open(ssLanEnterHost);
  Type("chess-box");
  copy.flow.PanelButtonClicked(btnPanelMid);
  ASSERT_EQ(link.attempts.size(), 1u);
  // The field is emptied during the attempt, so when the failure notice gives way to the prompt
  // there is no text to offer ОК for.
  Type("");
  copy.flow.LinkEvent(TLinkEvent{leHostNotFound, 0, {}});
  EXPECT_EQ(copy.screen.promptText, kHostNotFoundText);
  clock.Advance(kRestorePromptMs);
  EXPECT_EQ(copy.screen.promptText, kHostPromptText);
  EXPECT_FALSE(Button(btnPanelMid).visible);
  Type("chess-box");
  EXPECT_TRUE(Button(btnPanelMid).visible);
}

TEST_F(SetupScreens, EnterDoesNothingWhileThePanelMovesOrWhereThereIsNoOk) {
  copy.settings.serverAddress = "chess-box";
  Settle();
  copy.screen.screenState = ssLanEnterHost;
  copy.flow.OpenDialogPanel();
  // Five panel ticks leave the panel still moving, which the assertion confirms before Enter is
  // tried.
  clock.Advance(5 * kPanelTickMs);
  ASSERT_TRUE(copy.screen.panelInTransition);
  copy.flow.FieldEntered();
  EXPECT_TRUE(link.attempts.empty()) << "Enter during the panel's course";

  // On screens without ОК, Enter with a filled field neither changes the screen nor starts a panel
  // move.
  for (int state : {ssMainMenu, ssLanMenu, ssLanWaitClient, ssModemMenu}) {
    Open(state);
    copy.nameField = "chess-box";
    copy.flow.FieldEntered();
    EXPECT_EQ(copy.screen.screenState, state);
    EXPECT_FALSE(copy.screen.panelInTransition) << state;
  }
  EXPECT_TRUE(link.attempts.empty());
  EXPECT_TRUE(link.dialled.empty());
}

TEST_F(SetupScreens, EnterOnTheNumberScreenDials) {
  // The stored number fills the field, and Enter dials it and keeps it.
  copy.settings.phoneNumber = "5551234";
  Open(ssModemEnterNumber);
  copy.flow.FieldEntered();
  EXPECT_EQ(copy.settings.phoneNumber, "5551234");
  Settle();
  EXPECT_EQ(copy.screen.screenState, ssModemDialling);
  EXPECT_EQ(link.dialled, std::vector<std::string>{"5551234"});
}

// ---------------------------------------------------------------------------
// The name screen

struct TOfferedNameRow {
  const char* name;
  // A blank name here counts as no name, so the suggested one is offered instead.
  const char* usedName;   // the name of the settings (the last one used)
  const char* suggested;  // the system user's
  const char* offered;
  bool colours;
};

void PrintTo(const TOfferedNameRow& row, std::ostream* out) { *out << row.name; }

class OfferedName : public SetupScreens, public ::testing::WithParamInterface<TOfferedNameRow> {};

TEST_P(OfferedName, TheFieldOffersTheLastNameElseTheSystemUsers) {
  const TOfferedNameRow& row = GetParam();
  copy.match.playerName = row.usedName;
  copy.flow.suggestedPlayerName = row.suggested;
  // A new link opens the name screen, and the field is filled when that screen opens.
  copy.LinkEstablished();
  Settle();
  ASSERT_EQ(copy.screen.screenState, ssPlayerSetup);
  EXPECT_EQ(copy.nameField, row.offered);
  EXPECT_EQ(Button(btnPanelLow).visible, row.colours) << "Черные";
  EXPECT_EQ(Button(btnPanelMid).visible, row.colours) << "Белые";
  // Only a pick makes a name the player's own.
  EXPECT_EQ(copy.match.playerName, row.usedName);
}

// The last name used wins over the system user's. A blank used name falls back to the suggestion,
// and with neither there is no colour to pick.
INSTANTIATE_TEST_SUITE_P(
    Names, OfferedName,
    ::testing::Values(TOfferedNameRow{"NoNameUsedYet", "", "ivan", "ivan", true},
                      TOfferedNameRow{"LastNameUsed", "Алиса", "ivan", "Алиса", true},
                      TOfferedNameRow{"BlankNameUsed", "  ", "ivan", "ivan", true},
                      TOfferedNameRow{"NoNameAnywhere", "", "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupScreens, NoColourWithoutAName) {
  copy.match.playerName = "Алиса";
  copy.LinkEstablished();
  Settle();
  Type("  ");
  EXPECT_FALSE(Button(btnPanelLow).visible);
  EXPECT_FALSE(Button(btnPanelMid).visible);
  const std::size_t sentBefore = link.sent.size();
  // Refused because the field holds only spaces, and nothing is sent.
  EXPECT_EQ(copy.PickColour(kWhite), prRefused);
  // A driver that does not tell the flow what it typed is refused all the
  // same.
  copy.nameField = "\t";
  EXPECT_EQ(copy.PickColour(kBlack), prRefused);
  EXPECT_EQ(link.sent.size(), sentBefore) << "no colour goes out without a name";

  Type(" Борис ");
  EXPECT_TRUE(Button(btnPanelLow).visible);
  EXPECT_TRUE(Button(btnPanelMid).visible);
  EXPECT_EQ(copy.PickColour(kWhite), prWaitingForOpponent);
  // The message is the tag followed by the trimmed name, and that trimmed name becomes the
  // player's own.
  EXPECT_TRUE(link.Sent("whiБорис")) << "the name goes out without the spaces around it";
  EXPECT_EQ(copy.match.playerName, "Борис");
  // Waiting for the other player: the colours stay away whatever the field
  // is told.
  Type("Борис");
  EXPECT_FALSE(Button(btnPanelLow).visible);
  EXPECT_FALSE(Button(btnPanelMid).visible);
}

TEST_F(SetupScreens, TheOpponentsColourStaysTakenWhileTheNameIsRetyped) {
  copy.match.playerName = "Алиса";
  copy.LinkEstablished();
  Settle();
  // The opponent's pick puts its name on the button for that colour.
  copy.Receive("whiПир");
  ASSERT_EQ(Button(btnPanelMid).caption, "Пир");
  Type("");
  EXPECT_FALSE(Button(btnPanelMid).visible);
  // Retyping a name brings the button back, but it stays disabled, keeps the opponent's name, and
  // picking that colour is refused while the other starts the game.
  Type("Алиса");
  EXPECT_TRUE(Button(btnPanelMid).visible);
  EXPECT_FALSE(Button(btnPanelMid).enabled) << "white is the opponent's";
  EXPECT_EQ(Button(btnPanelMid).caption, "Пир");
  EXPECT_EQ(copy.PickColour(kWhite), prRefused);
  EXPECT_EQ(copy.PickColour(kBlack), prGameStarts);
}

// ---------------------------------------------------------------------------
// The waiting server's lines

struct TServerLinesRow {
  const char* name;
  std::vector<std::string> addresses;
  int port;
  std::vector<std::string> lines;
};

void PrintTo(const TServerLinesRow& row, std::ostream* out) { *out << row.name; }

class ServerLines : public SetupScreens, public ::testing::WithParamInterface<TServerLinesRow> {};

TEST_P(ServerLines, TheWaitingScreenSaysWhereToConnect) {
  const TServerLinesRow& row = GetParam();
  link.addresses = row.addresses;
  link.port = row.port;
  // Opening the screen starts listening once and fills infoLines from the fake's addresses and
  // port.
  Open(ssLanWaitClient);
  EXPECT_EQ(link.listens, 1);
  EXPECT_EQ(copy.screen.promptText, kWaitingForCallText);
  EXPECT_EQ(copy.flow.infoLines, row.lines);

  // Every line inside the panel, between the prompt and "Назад".
  const TRect panel = copy.flow.CurrentPanelRect();
  const int th = 13;  // the headless view's text height
  // Each line takes the text height plus the flow's gap. The lines must lie between the prompt's
  // bottom and the back button's top.
  const int step = th + TScreenFlow::kInfoLineGap;
  const int n = static_cast<int>(row.lines.size());
  if (n > 0) {
    EXPECT_GE(copy.flow.infoTop, copy.flow.promptTop + th);
    EXPECT_LE(copy.flow.infoTop + n * step, Button(btnPanelLow).top);
  }
  // Needs at least 10 px above and below the block of lines. With two lines, for example, the gap
  // must be 2 * step + 20.
  EXPECT_GE(Button(btnPanelLow).top - (copy.flow.promptTop + th), n * step + 2 * 10)
      << "room around the lines";
  EXPECT_LE(Button(btnPanelLow).top + kButtonHeight, panel.bottom);
  for (const std::string& line : row.lines) {
    const int width = 6 * static_cast<int>(std::count_if(
                              line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    EXPECT_GE(copy.flow.CentreX() - width / 2, panel.left) << line;
    EXPECT_LE(copy.flow.CentreX() + width / 2, panel.right) << line;
  }
}

// IPv4 addresses come first and three at most are shown, so with three IPv4 addresses none of the
// IPv6 ones appears. IPv6 is written in brackets before the port. The heading is singular for one
// line, the port alone is shown without addresses, and with no port and no address there are no
// lines.
INSTANTIATE_TEST_SUITE_P(
    Machines, ServerLines,
    ::testing::Values(
        TServerLinesRow{
            "OneAddress", {"192.0.2.7"}, 2804, {"Адрес для подключения:", "192.0.2.7:2804"}},
        TServerLinesRow{
            "IPv4FirstAndThreeAtMost",
            {"2001:db8::7", "192.0.2.7", "fd00::7", "198.51.100.1", "203.0.113.9"},
            2804,
            {"Адреса для подключения:", "192.0.2.7:2804", "198.51.100.1:2804", "203.0.113.9:2804"}},
        TServerLinesRow{"IPv6InBrackets",
                        {"2001:db8:1234:5678:9abc:def0:1234:5678", "fd00::7"},
                        2805,
                        {"Адреса для подключения:", "[2001:db8:1234:5678:9abc:def0:1234:5678]:2805",
                         "[fd00::7]:2805"}},
        TServerLinesRow{"NoAddressOnlyThePort", {}, 2804, {"Порт 2804"}},
        TServerLinesRow{"NothingKnown", {}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupScreens, ThePortTheServerGotIsShownOnceItListens) {
  link.addresses = {"192.0.2.7"};
  // Port 0 until listening; the hook sets the real port during StartLanServer, and the lines must
  // show it, so they are built after the listen.
  link.port = 0;  // any free port: known only once listening
  link.onListen = [this] { link.port = 41234; };
  Open(ssLanWaitClient);
  EXPECT_EQ(copy.flow.infoLines,
            (std::vector<std::string>{"Адрес для подключения:", "192.0.2.7:41234"}));
}

TEST_F(SetupScreens, APortThatCannotBeListenedOnTakesTheLinesAway) {
  link.addresses = {"192.0.2.7"};
  link.port = 2804;
  // The port failure arrives during the listen call itself. It turns the prompt red and removes
  // the lines built for that port.
  link.onListen = [this] { copy.flow.LinkEvent(TLinkEvent{lePortTaken, 2804, {}}); };
  Open(ssLanWaitClient);
  EXPECT_EQ(copy.screen.promptText, PortTakenText(2804));
  EXPECT_EQ(copy.screen.promptColour, clRed);
  EXPECT_TRUE(copy.flow.infoLines.empty());
}

// ---------------------------------------------------------------------------
// A program at the other end that is no Zervik

struct TNoZervikRow {
  const char* name;
  // ssMainMenu here means no screen is opened before the link is made.
  int linkScreen;  // where the link was made (ssMainMenu: none)
  int back;        // where the screens go back to
  const char* prompt;
};

void PrintTo(const TNoZervikRow& row, std::ostream* out) { *out << row.name; }

class NoZervik : public SetupScreens, public ::testing::WithParamInterface<TNoZervikRow> {};

TEST_P(NoZervik, NoVersionInTenSecondsClosesTheLinkAndGoesBack) {
  const TNoZervikRow& row = GetParam();
  copy.settings.serverAddress = "chess-box";
  copy.match.playerName = "Алиса";
  if (row.linkScreen != ssMainMenu) Open(row.linkScreen);
  const int listensBefore = link.listens;
  const std::int64_t upAt = clock.Now();
  copy.LinkEstablished();
  Settle();
  ASSERT_EQ(copy.screen.screenState, ssPlayerSetup);
  // A message that is not a version does not stop the watch.
  copy.Receive("rbw1");  // what a peer sends means nothing without a version

  // The watch counts from upAt, so the time already used by settling is subtracted. One
  // millisecond before the deadline the link is still up, and the next millisecond closes it.
  clock.Advance(upAt + kVersionWatchMs - 1 - clock.Now());
  EXPECT_TRUE(copy.match.linkUp);
  EXPECT_EQ(link.closes, 0);
  clock.Advance(1);
  EXPECT_FALSE(copy.match.linkUp);
  EXPECT_EQ(copy.match.endReason, meNotZervik);
  EXPECT_GE(link.closes, 1);
  EXPECT_FALSE(copy.ChatEntryEnabled());
  EXPECT_FALSE(Button(btnNewGame).enabled);
  // The end is shown on the screen gone back to, not as a banner.
  EXPECT_TRUE(copy.BannersRequested().empty()) << "the screen says it, no banner";
  Settle();
  EXPECT_EQ(copy.screen.screenState, row.back);
  if (row.back == ssLanWaitClient) {
    // A LAN server goes back to its waiting screen and listens again.
    EXPECT_EQ(link.listens, listensBefore + 1) << "listening anew";
  }
}

// The notice on the screen gone back to, and its own prompt after it (the
// main menu has no prompt to say it in).
TEST_P(NoZervik, TheScreenGoneBackToNamesIt) {
  const TNoZervikRow& row = GetParam();
  copy.settings.serverAddress = "chess-box";
  copy.match.playerName = "Алиса";
  Open(row.linkScreen);
  const std::int64_t upAt = clock.Now();
  copy.LinkEstablished();
  Settle();
  // Advances to exactly the deadline, the first moment at which the watch acts.
  clock.Advance(upAt + kVersionWatchMs - clock.Now());
  Settle();
  ASSERT_EQ(copy.match.endReason, meNotZervik);
  ASSERT_EQ(copy.screen.screenState, row.back);
  if (row.back == ssMainMenu) {
    EXPECT_FALSE(copy.flow.promptVisible) << "no text over the main menu's buttons";
    return;
  }
  EXPECT_TRUE(copy.flow.promptVisible);
  EXPECT_EQ(copy.screen.promptText, kNotZervikText);
  EXPECT_EQ(copy.screen.promptColour, clRed);
  if (row.back == ssLanEnterHost) {
    // While the red notice shows, ОК stays hidden; the field keeps the stored address.
    EXPECT_FALSE(Button(btnPanelMid).visible) << "ОК comes back with the prompt";
    EXPECT_EQ(copy.nameField, "chess-box");
  }
  // After kReturnNoticeMs the screen's own black prompt replaces the notice, and on the address
  // screen ОК returns with it.
  clock.Advance(kReturnNoticeMs);
  EXPECT_EQ(copy.screen.promptText, row.prompt);
  EXPECT_EQ(copy.screen.promptColour, clBlack);
  if (row.back == ssLanEnterHost) {
    EXPECT_TRUE(Button(btnPanelMid).visible);
  }
}

// The LAN screens go back to themselves. The modem caller goes back to number entry and the
// answerer to the modem menu. With no link screen the match returns to the main menu, with no
// prompt.
INSTANTIATE_TEST_SUITE_P(
    Links, NoZervik,
    ::testing::Values(
        TNoZervikRow{"LanClient", ssLanEnterHost, ssLanEnterHost, kHostPromptText},
        TNoZervikRow{"LanServer", ssLanWaitClient, ssLanWaitClient, kWaitingForCallText},
        TNoZervikRow{"ModemCaller", ssModemDialling, ssModemEnterNumber, kPhonePromptText},
        TNoZervikRow{"ModemAnswerer", ssModemWaitCall, ssModemMenu, kModemPortPromptText},
        TNoZervikRow{"NoLinkScreen", ssMainMenu, ssMainMenu, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupScreens, AVersionInTimeKeepsTheMatch) {
  Open(ssLanEnterHost);
  copy.LinkEstablished();
  // The version arrives 1 ms before the deadline. A further full watch period then passes, and the
  // link stays up.
  clock.Advance(kVersionWatchMs - 1);
  copy.Receive("ver100");
  clock.Advance(kVersionWatchMs);
  EXPECT_TRUE(copy.match.linkUp);
  EXPECT_EQ(copy.match.endReason, meNone);
  EXPECT_EQ(copy.screen.screenState, ssPlayerSetup);
  EXPECT_EQ(link.closes, 0);
}

// A version of another number is a Zervik all the same: the mismatch ends
// the match with its banner, and no watch speaks afterwards.
TEST_F(SetupScreens, AnotherVersionIsNoStranger) {
  Open(ssLanEnterHost);
  copy.LinkEstablished();
  // The mismatch ends the match at once, and the watch running out later neither changes the end
  // reason nor shows the no-Zervik prompt.
  copy.Receive("ver101");
  EXPECT_EQ(copy.match.endReason, meVersionMismatch);
  clock.Advance(2 * kVersionWatchMs);
  EXPECT_EQ(copy.match.endReason, meVersionMismatch);
  EXPECT_NE(copy.screen.promptText, kNotZervikText);
}

// A match that ended otherwise before the watch ran out stays ended so.
TEST_F(SetupScreens, AMatchEndedBeforeTheWatchIsNotRenamed) {
  Open(ssLanEnterHost);
  copy.LinkEstablished();
  // This message ends the match at once as the opponent leaving. The later deadline renames
  // nothing, and the banner has led to the main menu.
  copy.Receive("ext");
  ASSERT_EQ(copy.match.endReason, meOpponentLeft);
  clock.Advance(2 * kVersionWatchMs);
  EXPECT_EQ(copy.match.endReason, meOpponentLeft);
  EXPECT_EQ(copy.screen.screenState, ssMainMenu) << "the banner led to the main menu";
  EXPECT_NE(copy.screen.promptText, kNotZervikText);
}

}  // namespace
}  // namespace zervik::testing

// The dialog panel's course and the screens it carries.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>

#include "program_fixture.h"
#include "protocol/screen_texts.h"

namespace zervik::test {
namespace {

// A serial device that no machine has.
constexpr const char* kMissingDevice = "/nonexistent/zervik-tty";

// Edges count as inside, so a frame equal to the panel itself passes.
bool Inside(const TRect& inner, const TRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

int Width(const TRect& r) { return r.right - r.left; }
int Height(const TRect& r) { return r.bottom - r.top; }

using PanelTest = ProgramTest;

// The first course has no old panel to shrink. The 0 x 0 panel closes on the first tick, which
// only lays out the menu, and the nine frames that follow grow it to its full size.
TEST_F(PanelTest, FirstPanelGrowsFromNothingWithoutAClosingPhase) {
  std::vector<TRect> frames;
  panelView().frameDrawn = [&](const TRect& frame) { frames.push_back(frame); };
  Tick();  // the 0 x 0 panel has closed at once: lay-out, nothing drawn
  EXPECT_TRUE(frames.empty());
  FinishTransition();
  // There are nine opening frames, from 20 % to 100 %. The first is 20 % of 240 x 100, which is 48
  // x 20, and the last is the panel itself.
  ASSERT_EQ(frames.size(), 9u);
  EXPECT_EQ(Width(frames.front()), 48);   // 20 % of 240
  EXPECT_EQ(Height(frames.front()), 20);  // 20 % of 100
  EXPECT_EQ(frames.back(), panel().panelRect);
  EXPECT_EQ(screen().screenState, ssMainMenu);
  EXPECT_TRUE(button(btnPanelTop).visible && button(btnPanelTop).enabled);
  EXPECT_EQ(button(btnPanelTop).caption, "Игра по локальной сети");
  EXPECT_EQ(button(btnPanelMid).caption, "Игра по модему");
}

// Main menu -> LAN menu -> "Сервер": the old 240 x 100 panel shrinks over
// ten ticks, the 240 x 110 waiting screen (of a machine without an address
// to show) is laid out on the eleventh, grows over nine, and only on the
// twenty-first does its opening action (listening) run.
TEST_F(PanelTest, TransitionRunsTwentyOneTicksAndNoFrameExceedsThePanel) {
  // Without local addresses, the waiting screen has no address line to show, which gives it the
  // 110-pixel height checked below.
  program->lan.localAddresses = nullptr;
  OpenScreen(ssLanMenu);
  const TRect oldRect = panel().panelRect;
  std::vector<std::pair<int, TRect>> frames;  // (tick, frame)
  int tick = 0;
  panelView().frameDrawn = [&](const TRect& frame) { frames.emplace_back(tick, frame); };
  ClickButton(btnPanelTop);  // "Сервер"
  ASSERT_EQ(screen().screenState, ssLanWaitClient);
  // Before the last tick the panel is still moving, and the server must not be listening yet.
  for (tick = 1; tick < kPanelCourseTicks; ++tick) {
    Tick();
    ASSERT_TRUE(screen().panelInTransition) << "tick " << tick;
    ASSERT_FALSE(program->lan.ServerActive()) << "listening before the panel opened, tick " << tick;
  }
  // `tick` is set before the last `Tick()` so that the frame callback files any frame it draws
  // under that tick's number.
  tick = kPanelCourseTicks;
  Tick();
  EXPECT_FALSE(screen().panelInTransition);
  EXPECT_TRUE(program->lan.ServerActive());
  EXPECT_NE(program->lan.ListeningPort(), 0);
  const TRect newRect = panel().panelRect;
  EXPECT_EQ(Width(newRect), 240);
  EXPECT_EQ(Height(newRect), 110);

  // There are ten closing frames (ticks 1 to 10) and nine opening frames (ticks 12 to 20). Tick 11
  // lays out and draws nothing, and the last tick only opens.
  ASSERT_EQ(frames.size(), 19u);
  for (const auto& [t, frame] : frames) {
    // Closing frames must fit in the old panel and opening frames in the new one.
    const TRect& bound = t <= 10 ? oldRect : newRect;
    EXPECT_TRUE(Inside(frame, bound)) << "tick " << t;
    EXPECT_NE(t, 11) << "the lay-out tick draws nothing";
  }
  // 90 %, 80 %, ... 0 % of the old panel, then 20 % ... 100 % of the new.
  for (int k = 1; k <= 10; ++k) {
    // For example, tick 3 draws 240 * 7 / 10 = 168 by 100 * 7 / 10 = 70, and tick 10 draws 0 x 0.
    EXPECT_EQ(frames[k - 1].first, k);
    EXPECT_EQ(Width(frames[k - 1].second), 240 * (10 - k) / 10) << "closing tick " << k;
    EXPECT_EQ(Height(frames[k - 1].second), 100 * (10 - k) / 10) << "closing tick " << k;
  }
  for (int k = 12; k <= 20; ++k) {
    // The index is `k - 2` because tick 11 drew no frame, so tick 12's frame sits at index 10.
    const auto& [t, frame] = frames[k - 2];
    EXPECT_EQ(t, k);
    // For example, tick 15 is 240 * 5 / 10 = 120 wide and 110 * 5 / 10 = 55 high. The height is
    // truncated to an int.
    EXPECT_EQ(Width(frame), 240 * (k - 10) / 10) << "opening tick " << k;
    EXPECT_EQ(Height(frame), static_cast<int>(110.0f * (k - 10) / 10)) << "opening tick " << k;
  }
}

// Five of the ten closing ticks leave a half-size frame, so the old panel's corner lies outside
// it. A repaint must restore the board there.
TEST_F(PanelTest, RepaintDuringTheClosingPhaseDrawsNoOldPanel) {
  OpenScreen(ssLanMenu);
  const TRect old = panel().panelRect;
  ClickButton(btnPanelLow);  // "Назад"
  Tick(5);                   // half closed
  panel().PaintDialogPanel(true);
  // The corner of the old panel lies outside the half-size frame: it must
  // show the board again, not the old panel's outline or face.
  const QPoint corner(old.left + 2, old.top + 2);
  // The board canvas at that point must match the plain background canvas.
  EXPECT_EQ(form().boardCanvas.pixel(corner), form().backgroundCanvas.pixel(corner));
}

// At tick 15 the LAN menu's buttons already carry their captions, but hover and clicks are ignored
// until the course ends. Once it ends, no server has been started.
TEST_F(PanelTest, ClicksAndHoverAreIgnoredDuringATransition) {
  FinishTransition();
  ClickButton(btnPanelTop);  // to ssLanMenu
  Tick(15);                  // opening: the new buttons are laid out but not usable
  ASSERT_TRUE(screen().panelInTransition);
  const TScreenButton server = button(btnPanelTop);
  ASSERT_EQ(server.caption, "Сервер");
  Move(server.left + 100, server.top + 12);
  EXPECT_EQ(button(btnPanelTop).textColour, clBlack) << "hover coloured a button mid-animation";
  ClickButton(btnPanelTop);
  EXPECT_EQ(screen().screenState, ssLanMenu);
  FinishTransition();
  EXPECT_EQ(screen().screenState, ssLanMenu);
  EXPECT_FALSE(program->lan.ServerActive());
  // Once open, the same hover turns the caption blue and leaving turns it black.
  Move(server.left + 100, server.top + 12);
  EXPECT_EQ(button(btnPanelTop).textColour, clBlue);
  Move(2, 2);
  EXPECT_EQ(button(btnPanelTop).textColour, clBlack);
}

// "blaAnna" arrives on tick 14 of the setup screen's opening, while the panel is still moving. It
// is held in `deferredClaim` and applied once the panel opens. The claimed colour's button then
// shows the opponent's name, greyed and unusable, while the other colour stays usable.
TEST_F(PanelTest, ColourClaimDuringTheOpeningAppearsGreyedOnceOpen) {
  FinishTransition();
  program->match.LinkEstablished();  // opens ssPlayerSetup
  ASSERT_EQ(screen().screenState, ssPlayerSetup);
  Tick(14);
  ASSERT_TRUE(screen().panelInTransition);
  program->match.HandleOpponentMessage("blaAnna");
  EXPECT_TRUE(screen().deferredClaim);
  EXPECT_NE(button(btnPanelLow).caption, "Anna");
  FinishTransition();
  EXPECT_FALSE(screen().deferredClaim);
  EXPECT_EQ(button(btnPanelLow).caption, "Anna");
  EXPECT_FALSE(button(btnPanelLow).enabled);
  EXPECT_EQ(button(btnPanelLow).textColour, clSilver);
  EXPECT_TRUE(button(btnPanelMid).enabled);
  EXPECT_EQ(game().localColour, 0) << "the opponent took black";
  EXPECT_TRUE(form().eip->isVisibleTo(&form()));
  // A press on the greyed colour does nothing.
  ClickButton(btnPanelLow);
  EXPECT_FALSE(sender.AnyStartingWith("bla"));
}

// ---- The button table ----

struct TButtonRow {
  // The row's name becomes the parameterised test's name.
  const char* name;
  // This is the screen opened before the click.
  int from;
  // This is the panel button that is clicked.
  int index;
  // This is the caption the button must carry on that screen.
  const char* caption;
  // This is the screen expected both right after the click and after the panel's course.
  int to;
};

class ButtonTableTest : public ProgramTest, public ::testing::WithParamInterface<TButtonRow> {};

// The state changes on the click itself, before the animation, and must still hold once the course
// ends.
TEST_P(ButtonTableTest, LeadsToItsScreen) {
  const TButtonRow& row = GetParam();
  OpenScreen(row.from);
  ASSERT_EQ(screen().screenState, row.from);
  ASSERT_TRUE(button(row.index).visible);
  ASSERT_EQ(button(row.index).caption, row.caption);
  ClickButton(row.index);
  EXPECT_EQ(screen().screenState, row.to);
  FinishTransition();
  EXPECT_EQ(screen().screenState, row.to);
}

const TButtonRow kButtonRows[] = {
    {"MainMenu_Modem", ssMainMenu, btnPanelMid, "Игра по модему", ssModemMenu},
    {"MainMenu_Lan", ssMainMenu, btnPanelTop, "Игра по локальной сети", ssLanMenu},
    {"LanMenu_Back", ssLanMenu, btnPanelLow, "Назад", ssMainMenu},
    {"LanMenu_Connect", ssLanMenu, btnPanelMid, "Подключиться", ssLanEnterHost},
    {"LanMenu_Server", ssLanMenu, btnPanelTop, "Сервер", ssLanWaitClient},
    {"LanWaitClient_Back", ssLanWaitClient, btnPanelLow, "Назад", ssLanMenu},
    {"LanEnterHost_Back", ssLanEnterHost, btnPanelLow, "Назад", ssLanMenu},
    {"ModemMenu_Back", ssModemMenu, btnPanelLow, "Назад", ssMainMenu},
    {"ModemMenu_Connect", ssModemMenu, btnPanelMid, "Подключиться", ssModemEnterNumber},
    {"ModemMenu_Wait", ssModemMenu, btnPanelTop, "Ожидание подключения", ssModemWaitCall},
    {"ModemWaitCall_Back", ssModemWaitCall, btnPanelLow, "Назад", ssModemMenu},
    {"ModemEnterNumber_Back", ssModemEnterNumber, btnPanelLow, "Назад", ssModemMenu},
    {"ModemEnterNumber_Ok", ssModemEnterNumber, btnPanelMid, "ОК", ssModemDialling},
    {"ModemDialling_Back", ssModemDialling, btnPanelLow, "Назад", ssModemEnterNumber},
    {"NewGameQuery_No", ssNewGameQuery, btnPanelLow, "Нет", ssBoardOnly},
    {"NewGameQuery_Yes", ssNewGameQuery, btnPanelMid, "Да", ssPlayerSetup},
};

INSTANTIATE_TEST_SUITE_P(Screens, ButtonTableTest, ::testing::ValuesIn(kButtonRows),
                         [](const auto& info) { return std::string(info.param.name); });

// "Нет" sends "reg" once, hides the panel and re-enables the new-game button. "Да" sends "acc".
TEST_F(PanelTest, NewGameQueryAnswersReachTheOpponent) {
  OpenScreen(ssNewGameQuery);
  ClickButton(btnPanelLow);  // "Нет"
  EXPECT_EQ(sender.Count("reg"), 1);
  FinishTransition();
  EXPECT_FALSE(screen().panelShown);
  EXPECT_TRUE(button(btnNewGame).enabled);
  OpenScreen(ssNewGameQuery);
  ClickButton(btnPanelMid);  // "Да"
  EXPECT_EQ(sender.Count("acc"), 1);
}

// An empty address starts no connection and hides "ОК", but "Назад" still leads back to the LAN
// menu.
TEST_F(PanelTest, OkWithAnEmptyAddressStartsNothingAndHidesOk) {
  OpenScreen(ssLanEnterHost);
  EXPECT_TRUE(form().eip->isVisibleTo(&form()));
  form().eip->setText(QString());
  ClickButton(btnPanelMid);
  EXPECT_FALSE(program->lan.ClientConnecting());
  EXPECT_FALSE(button(btnPanelMid).visible);
  EXPECT_EQ(screen().screenState, ssLanEnterHost);
  ClickButton(btnPanelLow);  // "Назад" still works
  EXPECT_EQ(screen().screenState, ssLanMenu);
}

// The field is filled from the saved server address. Its width is the width of the host prompt's
// text in the window font.
TEST_F(PanelTest, TheAddressFieldOffersTheLastAddress) {
  form().settings.serverAddress = "192.0.2.7";
  OpenScreen(ssLanEnterHost);
  EXPECT_EQ(form().eip->text().toStdString(), "192.0.2.7");
  EXPECT_EQ(form().eip->width(), TextWidth(form().windowFont, QString::fromUtf8(kHostPromptText)));
}

// With every device missing and no port chosen, the probe finds nothing and falls back to COM1.
// Dialling then fails on the dialling screen with a red prompt naming the port, and "Назад" brings
// back the black number prompt.
TEST_F(PanelTest, DiallingWithoutAPortShowsThePortErrorAndBackRestoresTheScreen) {
  for (std::string& device : form().settings.comPortDevices) device = kMissingDevice;
  form().settings.modemPort = 0;
  OpenScreen(ssModemMenu);
  EXPECT_EQ(form().settings.modemPort, 1) << "COM3 cannot be opened: COM1 is preselected";
  OpenScreen(ssModemEnterNumber);
  form().eip->setText(QStringLiteral("5551234"));
  ClickButton(btnPanelMid);  // "ОК"
  EXPECT_EQ(form().settings.phoneNumber, "5551234");
  FinishTransition();
  EXPECT_EQ(screen().screenState, ssModemDialling);
  EXPECT_EQ(screen().promptText, "Порт COM1 не найден");
  EXPECT_EQ(screen().promptColour, clRed);
  ClickButton(btnPanelLow);
  FinishTransition();
  EXPECT_EQ(screen().screenState, ssModemEnterNumber);
  EXPECT_EQ(screen().promptColour, clBlack);
  EXPECT_EQ(screen().promptText, "Введите телефонный номер:");
}

// `grantpt` and `unlockpt` make the pseudo-terminal's slave side openable. `ptsname` gives its
// path, which is put at index 2 (COM3). The probe then chooses port 3, shown at box index 2.
TEST_F(PanelTest, ModemMenuPreselectsComThreeWhenItOpens) {
  // COM3 is one end of a pseudo-terminal, which opens like a serial port.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  for (std::string& device : form().settings.comPortDevices) device = kMissingDevice;
  form().settings.comPortDevices[2] = ptsname(master);
  form().settings.modemPort = 0;
  OpenScreen(ssModemMenu);
  EXPECT_EQ(form().settings.modemPort, 3);
  EXPECT_EQ(form().ccomport->currentIndex(), 2);
  // With a port chosen no probe runs and that port is preselected.
  form().settings.modemPort = 5;
  OpenScreen(ssMainMenu);
  OpenScreen(ssModemMenu);
  EXPECT_EQ(form().settings.modemPort, 5);
  EXPECT_EQ(form().ccomport->currentIndex(), 4);
  close(master);
}

// The error names the chosen port by its 1-based number, so port 2 reads "COM2".
TEST_F(PanelTest, WaitingForACallOnAMissingPortShowsThePortError) {
  for (std::string& device : form().settings.comPortDevices) device = kMissingDevice;
  form().settings.modemPort = 2;
  OpenScreen(ssModemMenu);
  ClickButton(btnPanelTop);  // "Ожидание подключения"
  FinishTransition();
  EXPECT_EQ(screen().screenState, ssModemWaitCall);
  EXPECT_EQ(screen().promptText, "Порт COM2 не найден");
  EXPECT_EQ(screen().promptColour, clRed);
}

// ---- The tone/pulse switch ----

struct TSwitchRow {
  // The row's name becomes the parameterised test's name.
  const char* name;
  // A negative value lies left of the text, over the glyph before it.
  int dx;  // from the left edge of the switch text
  // Row 0 is the text's top edge.
  int dy;  // from its top
  // This says whether the press switches tone to pulse.
  bool toggles;
};

class DialModeTest : public ProgramTest, public ::testing::WithParamInterface<TSwitchRow> {};

// Tone dialling is set first, so a hit shows "Импульсный" and a miss keeps "Тоновый". Per the rows
// below, the hit area reaches 12 pixels left of the text, but not 13, and starts below the top
// row.
TEST_P(DialModeTest, HitBand) {
  const TSwitchRow& row = GetParam();
  form().settings.pulseDialling = false;
  OpenScreen(ssModemEnterNumber);
  ASSERT_TRUE(panel().dialModeVisible);
  ASSERT_EQ(panel().dialModeText, "Тоновый");
  const int X = panel().dialModeLeft + row.dx;
  const int Y = panel().dialModeTop + row.dy;
  Press(X, Y);
  Release(X, Y);
  EXPECT_EQ(form().settings.pulseDialling, row.toggles);
  EXPECT_EQ(panel().dialModeText, row.toggles ? "Импульсный" : "Тоновый");
}

const TSwitchRow kSwitchRows[] = {
    {"OnTheText", 5, 3, true},
    {"TwelveLeftOnTheGlyph", -12, 3, true},
    {"ThirteenLeft", -13, 3, false},
    {"TopEdgeRow", 5, 0, false},
    {"LastColumnOfTheText", 40, 3, true},
};

INSTANTIATE_TEST_SUITE_P(Screens, DialModeTest, ::testing::ValuesIn(kSwitchRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Starting from pulse, two presses switch to tone and then back to pulse.
TEST_F(PanelTest, TheSwitchTogglesBackAndForth) {
  form().settings.pulseDialling = true;
  OpenScreen(ssModemEnterNumber);
  ASSERT_EQ(panel().dialModeText, "Импульсный");
  for (bool expected : {false, true}) {
    const int X = panel().dialModeLeft + 2;
    const int Y = panel().dialModeTop + 2;
    Press(X, Y);
    Release(X, Y);
    EXPECT_EQ(form().settings.pulseDialling, expected);
  }
}

// ---- The colour pick ----

TEST_F(PanelTest, PickingFirstWaitsForTheOtherPlayerWithTheNameSent) {
  // The name is sent right after the colour prefix. The prompt is centred vertically: its top is
  // the panel's centre minus half the text height.
  FinishTransition();
  program->match.LinkEstablished();
  FinishTransition();
  form().eip->setText(QStringLiteral("Борис"));
  ClickButton(btnPanelMid);  // "Белые"
  EXPECT_EQ(sender.Count("whiБорис"), 1);
  EXPECT_EQ(screen().promptText, "Ожидание другого игрока");
  EXPECT_FALSE(form().eip->isVisibleTo(&form()));
  EXPECT_FALSE(button(btnPanelLow).visible);
  EXPECT_FALSE(button(btnPanelMid).visible);
  EXPECT_EQ(panel().promptTop, panel().CentreY() - TextHeight(form().windowFont) / 2);
  // The opponent's pick answers: the game starts when the panel has closed.
  program->match.HandleOpponentMessage("blaAnna");
  program->match.HandleOpponentMessage("vrzy");
  FinishTransition();
  EXPECT_FALSE(screen().panelShown);
  EXPECT_TRUE(game().myTurn);
  EXPECT_EQ(program->match.playerName, "Борис");
}

// A "reg" answer to the new-game request shows the opponent's refusal in red. After
// `kRefusalNoticeMs` the panel closes and the new-game button is usable again.
TEST_F(PanelTest, RefusalShowsInRedThenReturnsToTheBoard) {
  StartGameAsWhite();
  ClickButton(btnNewGame);
  FinishTransition();
  EXPECT_EQ(screen().promptText, "Ожидание подтверждения");
  EXPECT_EQ(sender.Count("new"), 1);
  program->match.opponentName = "Anna";
  program->match.HandleOpponentMessage("reg");
  EXPECT_EQ(screen().promptColour, clRed);
  EXPECT_EQ(screen().promptText, "Anna отказался начинать новую игру");
  clock.Advance(kRefusalNoticeMs);
  FinishTransition();
  EXPECT_FALSE(screen().panelShown);
  EXPECT_TRUE(button(btnNewGame).enabled);
}

}  // namespace
}  // namespace zervik::test

// Two whole programs joined by two simulated modems on pseudo-terminals,
// through their modem screens: one waits for the call, the other types the
// number and dials; then names and colours and the first moves.
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QThread>

#include "program_fixture.h"

namespace zervik::test {
namespace {

// Every wait in this file, from the simulator's start to each screen change, gives up after 20
// seconds.
constexpr int kWaitLimitMs = 20000;

// Polls `done` until it holds. Between checks it pumps Qt events in 10 ms slices and sleeps 2 ms,
// so both programs' real timers and serial notifiers run on this one thread. It returns false once
// more than `limitMs` has passed, and true at once if `done` already holds.
template <typename TCondition>
bool WaitUntil(TCondition done, int limitMs = kWaitLimitMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

// zervik-modem-sim with fast rings; its two ports are printed as "A path"
// and "B path".
class TModemSim {
 public:
  // Ring and connect delays are short so the call completes quickly. `started` is true only if the
  // process started and both port lines were parsed within the limit. Output is gathered across
  // polls because a line may arrive in pieces.
  TModemSim() {
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QString::fromUtf8(ZERVIK_MODEM_SIM), {"--ring-ms", "150", "--connect-ms", "100"});
    started = process.waitForStarted(kWaitLimitMs) && WaitUntil([this] {
                output += process.readAllStandardOutput().toStdString();
                return Paths();
              });
  }
  // The simulator is asked to quit on stdin and is killed if it has not finished within 5 seconds.
  ~TModemSim() {
    if (process.state() == QProcess::NotRunning) return;
    process.write("quit\n");
    if (!process.waitForFinished(5000)) process.kill();
    process.waitForFinished();
  }
  bool started = false;
  std::string a, b;

 private:
  // Succeeds only once the output starts with "A " and holds a whole "\nB ..." line. For "A p1\nB
  // p2\n", bAt is 4 and a is "p1" (from index 2, length 2). bEnd is 9, so b is "p2" (from index 7,
  // length 2). A partial line returns false, and the caller reads more.
  bool Paths() {
    const std::size_t bAt = output.find("\nB ");
    if (output.rfind("A ", 0) != 0 || bAt == std::string::npos) return false;
    const std::size_t bEnd = output.find('\n', bAt + 1);
    if (bEnd == std::string::npos) return false;
    a = output.substr(2, bAt - 2);
    b = output.substr(bAt + 3, bEnd - bAt - 3);
    return true;
  }
  QProcess process;
  std::string output;
};

// A program on the real Qt timers whose COM1 is `device`.
class TModemCopy {
 public:
  // Each copy keeps its ini file in its own folder, so the two copies share no settings. An error
  // box becomes a test failure instead of blocking the event loop.
  TModemCopy(const QString& folder, const std::string& device) {
    TProgramOptions options;
    options.form.iniPath = (folder + QStringLiteral("/zervik.INI")).toStdString();
    options.form.skinRoot = QStringLiteral(ZERVIK_SKIN_DIR);
    options.form.showError = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
    options.lanPort = 0;
    program = std::make_unique<TProgram>(std::move(options));
    for (std::string& other : program->form1.settings.comPortDevices)
      other = "/nonexistent/zervik-tty";
    program->form1.settings.comPortDevices[0] = device;
    program->form1.settings.modemPort = 1;
    // The exit question is answered "no", so an exit click never closes the program.
    program->menu.askExitQuestion = [] { return false; };
    program->form1.show();
  }
  TScreenData& screen() { return program->form1.screen; }
  TScreenButton& button(int i) { return screen().screenButtons[static_cast<std::size_t>(i)]; }
  // A screen counts as usable only when it is shown and its panel has finished moving, because
  // clicks are ignored during a transition.
  bool Open(int state) { return screen().screenState == state && !screen().panelInTransition; }
  // The press and release go straight to the menu handlers at the button's centre, not through Qt
  // events.
  void ClickButton(int i) {
    const int X = button(i).left + kButtonWidth / 2;
    const int Y = button(i).top + kButtonHeight / 2;
    program->menu.FormMouseDown(Qt::LeftButton, X, Y);
    program->menu.FormMouseUp(Qt::LeftButton, X, Y);
  }
  // Squares are board coordinates. The press lands 30 pixels inside the start square and is
  // dropped after a single move.
  void Drag(int fx, int fy, int tx, int ty) {
    TGame& g = program->form1.game;
    program->menu.FormMouseDown(Qt::LeftButton, g.SquareLeft(fx) + 30, g.SquareTop(fy) + 30);
    program->menu.FormMouseMove(g.SquareLeft(tx) + 30, g.SquareTop(ty) + 30);
    program->menu.FormMouseUp(Qt::LeftButton, g.SquareLeft(tx) + 30, g.SquareTop(ty) + 30);
  }
  std::vector<std::string> Record() {
    std::vector<std::string> lines;
    for (int i = 0; i < program->form1.LineCount(); ++i) lines.push_back(program->form1.Line(i));
    return lines;
  }
  std::unique_ptr<TProgram> program;
};

TEST(ModemGameTest, CallThroughTheScreensThenPlay) {
  TestApp();
  TModemSim sim;
  ASSERT_TRUE(sim.started) << "zervik-modem-sim did not start";
  QTemporaryDir folderA, folderB;
  // The answerer gets end B and the dialler end A, so each program talks to one side of the
  // simulated line.
  TModemCopy answerer(folderA.path(), sim.b);
  TModemCopy dialler(folderB.path(), sim.a);
  ASSERT_TRUE(WaitUntil([&] { return answerer.Open(ssMainMenu) && dialler.Open(ssMainMenu); }));

  for (TModemCopy* copy : {&answerer, &dialler}) {
    copy->ClickButton(btnPanelMid);  // "Игра по модему"
    ASSERT_TRUE(WaitUntil([&] { return copy->Open(ssModemMenu); }));
    // Index 0 in the port box matches `modemPort` 1, the preselected COM1.
    EXPECT_EQ(copy->program->form1.ccomport->currentIndex(), 0);
  }
  answerer.ClickButton(btnPanelTop);  // "Ожидание подключения"
  ASSERT_TRUE(WaitUntil([&] { return answerer.Open(ssModemWaitCall); }));
  // A black prompt means the port opened; a missing port would show its error in red.
  EXPECT_EQ(answerer.screen().promptColour, clBlack) << answerer.screen().promptText;

  dialler.ClickButton(btnPanelMid);  // "Подключиться"
  ASSERT_TRUE(WaitUntil([&] { return dialler.Open(ssModemEnterNumber); }));
  dialler.program->form1.eip->setText(QStringLiteral("5551234"));
  dialler.ClickButton(btnPanelMid);  // "ОК"
  // Both copies reach player setup only after the call connects. On a timeout, both prompts are
  // printed.
  ASSERT_TRUE(WaitUntil([&] {
    return answerer.Open(ssPlayerSetup) && dialler.Open(ssPlayerSetup);
  })) << "answerer: "
      << answerer.screen().promptText << " / dialler: " << dialler.screen().promptText;
  EXPECT_EQ(dialler.program->form1.settings.phoneNumber, "5551234");
  EXPECT_TRUE(answerer.program->match.modemLinkUp);
  EXPECT_TRUE(dialler.program->match.modemLinkUp);
  EXPECT_TRUE(answerer.program->link.IsServerCopy()) << "the answering copy tosses the coin";

  answerer.program->form1.eip->setText(QStringLiteral("Ответчик"));
  answerer.ClickButton(btnPanelMid);  // "Белые"
  // The answerer's claim of white reaches the dialler, which greys its own "Белые" button.
  ASSERT_TRUE(WaitUntil([&] { return !dialler.button(btnPanelMid).enabled; }));
  dialler.program->form1.eip->setText(QStringLiteral("Звонящий"));
  dialler.ClickButton(btnPanelLow);  // "Черные"
  // The game starts when both panels have closed. White, the answerer, has the first turn.
  ASSERT_TRUE(WaitUntil([&] {
    return answerer.program->form1.game.myTurn && !answerer.screen().panelShown &&
           !dialler.screen().panelShown;
  }));

  answerer.Drag(5, 2, 5, 4);  // e2-e4
  ASSERT_TRUE(WaitUntil([&] { return dialler.program->form1.game.myTurn; }));
  dialler.Drag(4, 2, 4, 4);  // e7-e5 in black's view
  ASSERT_TRUE(WaitUntil([&] { return answerer.program->form1.game.myTurn; }));
  // Both copies must hold the same move record, line for line.
  EXPECT_EQ(answerer.Record(), dialler.Record());
  EXPECT_EQ(answerer.Record().back(), "1. e5");

  // On a modem link "Выход" asks first.
  int asked = 0;
  // On a modem link, exit asks first. Counting the asks shows the question came exactly once, and
  // answering "no" keeps the program open.
  dialler.program->menu.askExitQuestion = [&] {
    ++asked;
    return false;
  };
  dialler.ClickButton(btnExit);
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace zervik::test

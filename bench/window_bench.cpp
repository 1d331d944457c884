// Time of the window's own work on whole programs, shown on the platform
// of QT_QPA_PLATFORM (offscreen unless set: run it under Xvfb with
// QT_QPA_PLATFORM=xcb to include the X server's part):
//
// BM_GlideTick: one tick of the opponent's move gliding over the board,
// as Tag 50 runs it (`TGame::AnimateOpponentMove`, whose `RedrawPieces(0)`
// erases and draws the moving piece and copies the board area to the
// window), and the paint the window then gets. The glide is kept going:
// before it would land, the piece is put back to its start, untimed.
//
// BM_DropToOpponentBoard: two programs in this process joined over a
// loopback TCP connection through their screens, as two players join;
// from the release of the mouse that drops a piece on one window until the
// other program has the piece on its target square, with the event loop
// running as it does in the program (waiting for the sockets). The
// programs' timers run on virtual clocks, advanced untimed between the
// drops so that a glide, a banner or a panel takes no real time; the moves
// are the knights' dance, and when the position repeats a third time the
// game ends and a new one is agreed, untimed. The first move sound of each
// program, which loads the audio module, is played before the timing.
//
// drop_p50_us and the like give the share of the drop's own handling in
// the mover's window (the move made, drawn, recorded, sent, its sound
// started) before the event loop runs again.
//
// Beside the mean time, each reports the median, the 90th percentile and
// the slowest iteration (p50_us, p90_us, max_us): the machine is shared.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/game_constants.h"
#include "platform/base/virtual_timers.h"
#include "platform/qt/qt_canvas.h"

namespace zervik {
namespace {

using TClock = std::chrono::steady_clock;

// Per-iteration times in microseconds, reported as counters beside the
// mean: the median, the 90th percentile and the slowest.
class TSpread {
 public:
  void Add(double seconds) { micros_.push_back(seconds * 1e6); }
  void Report(benchmark::State& state, const std::string& prefix = {}) {
    if (micros_.empty()) return;
    std::sort(micros_.begin(), micros_.end());
    const auto at = [&](double q) { return micros_[static_cast<std::size_t>(q * (micros_.size() - 1))]; };
    state.counters[prefix + "p50_us"] = at(0.5);
    state.counters[prefix + "p90_us"] = at(0.9);
    state.counters[prefix + "max_us"] = micros_.back();
  }

 private:
  std::vector<double> micros_;
};

// Counts the paint events a widget gets.
class TPaintCounter final : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A whole program on a virtual clock, its settings in a folder of its own,
// its window shown.
class TCopy {
 public:
  explicit TCopy(int lanPort = 0) {
    TProgramOptions options;
    options.form.iniPath = folder.filePath(QStringLiteral("zervik.INI")).toStdString();
    options.form.skinRoot = QStringLiteral(ZERVIK_SKIN_DIR);
    options.form.showError = [this](const QString& message) { error = message.toStdString(); };
    options.timers = &clock;
    options.lanPort = lanPort;
    program = std::make_unique<TProgram>(std::move(options));
    program->menu.askExitQuestion = [] { return true; };
    program->menu.closeWindow = [this] { program->form1.hide(); };
    program->form1.show();
  }
  ~TCopy() { program.reset(); }

  TForm1& form() { return program->form1; }
  TScreenData& screen() { return program->form1.screen; }
  TGame& game() { return program->form1.game; }
  bool Open(int state) {
    return screen().screenState == state && !screen().panelInTransition;
  }
  bool Quiet() {
    return !form().bannerActive && !clock.HasTimer(tagAnimation) && !screen().panelInTransition;
  }

  void Mouse(QEvent::Type type, int X, int Y) {
    const QPointF at(X, Y);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, form().mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&form(), &event);
  }
  void ClickButton(int index) {
    const TScreenButton& b = screen().screenButtons[static_cast<std::size_t>(index)];
    Mouse(QEvent::MouseButtonPress, b.left + kButtonWidth / 2, b.top + kButtonHeight / 2);
    Mouse(QEvent::MouseButtonRelease, b.left + kButtonWidth / 2, b.top + kButtonHeight / 2);
  }
  int CentreX(int x) { return game().SquareLeft(x) + game().squareWidth / 2; }
  int CentreY(int y) { return game().SquareTop(y) + game().squareHeight / 2; }

  QTemporaryDir folder;
  TVirtualTimers clock;
  std::unique_ptr<TProgram> program;
  std::string error;
};

// ---- One tick of a glide ----

void BM_GlideTick(benchmark::State& state) {
  TCopy copy;
  TPaintCounter counter;
  copy.form().installEventFilter(&counter);
  TGame& game = copy.game();
  // The game with the panel gone, the local player black: white's e2-e4
  // arrives and glides.
  for (int i = 0; i < 200 && copy.screen().panelInTransition; ++i) copy.clock.Advance(kPanelTickMs);
  game.localColour = 1;
  copy.screen().screenState = ssStartGame;
  copy.program->panel.OpenDialogPanel();
  for (int i = 0; i < 200 && copy.screen().panelInTransition; ++i) copy.clock.Advance(kPanelTickMs);
  if (copy.screen().panelShown || !copy.error.empty()) {
    state.SkipWithError("the game did not start");
    return;
  }
  if (!game.ApplyOpponentMove("52.54") || !copy.clock.HasTimer(tagAnimation)) {
    state.SkipWithError("the move was not taken");
    return;
  }
  QCoreApplication::processEvents();

  int paints = 0;
  TSpread spread;
  for (auto _ : state) {
    if (game.animTicks >= kAnimationTicks - 1) {
      // Back to the start before the landing (which would end the glide).
      game.animTicks = 0;
      game.animPosX = static_cast<float>(game.animStartX);
      game.animPosY = static_cast<float>(game.animStartY);
      game.spriteX[game.animSprite] = game.animStartX;
      game.spriteY[game.animSprite] = game.animStartY;
      copy.form().RedrawPieces(0);
      QCoreApplication::processEvents();
    }
    const int paintsBefore = counter.paints;
    const auto start = TClock::now();
    copy.clock.Advance(kAnimationTickMs);
    QCoreApplication::processEvents();
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    state.SetIterationTime(seconds);
    spread.Add(seconds);
    paints += counter.paints - paintsBefore;
  }
  // One paint a tick shows that the copy to the window was painted too.
  state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
  spread.Report(state);
  copy.form().removeEventFilter(&counter);
}
BENCHMARK(BM_GlideTick)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- A drop shown on the other board ----

class TPair {
 public:
  TPair() : a(std::make_unique<TCopy>()), b(std::make_unique<TCopy>()) {}

  // Lets the sockets work and both clocks run, 15 ms a step, until `done`.
  template <typename TCondition>
  bool PumpUntil(TCondition done, int maxSteps = 4000) {
    for (int i = 0; i < maxSteps; ++i) {
      if (done()) return true;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      a->clock.Advance(kPanelTickMs);
      b->clock.Advance(kPanelTickMs);
    }
    return done();
  }
  bool Settle() { return PumpUntil([&] { return a->Quiet() && b->Quiet(); }); }

  // A serves, B connects to it; A takes white, B black.
  std::string Join() {
    if (!PumpUntil([&] { return a->Open(ssMainMenu) && b->Open(ssMainMenu); })) return "no main menu";
    a->ClickButton(btnPanelTop);  // "Игра по локальной сети"
    if (!PumpUntil([&] { return a->Open(ssLanMenu); })) return "no LAN screen";
    a->ClickButton(btnPanelTop);  // "Сервер"
    if (!PumpUntil([&] { return a->Open(ssLanWaitClient); })) return "the server does not wait";
    b->ClickButton(btnPanelTop);
    if (!PumpUntil([&] { return b->Open(ssLanMenu); })) return "no LAN screen";
    b->ClickButton(btnPanelMid);  // "Подключиться"
    if (!PumpUntil([&] { return b->Open(ssLanEnterHost); })) return "no address screen";
    b->program->lan.SetPort(a->program->lan.ListeningPort());
    b->form().eip->setText(QStringLiteral("127.0.0.1"));
    b->ClickButton(btnPanelMid);  // "ОК"
    if (!PumpUntil([&] { return a->Open(ssPlayerSetup) && b->Open(ssPlayerSetup); }))
      return "the link did not come up";
    return PickColours();
  }

  std::string PickColours() {
    a->form().eip->setText(QStringLiteral("Алиса"));
    a->ClickButton(btnPanelMid);  // "Белые"
    if (!PumpUntil([&] {
          return b->screen().screenButtons[btnPanelMid].caption == "Алиса" && b->Open(ssPlayerSetup);
        }))
      return "the colour did not reach the other copy";
    b->form().eip->setText(QStringLiteral("Борис"));
    b->ClickButton(btnPanelLow);  // "Черные"
    if (!PumpUntil([&] { return !a->screen().panelShown && !b->screen().panelShown; }))
      return "the game did not start";
    if (!Settle()) return "the copies did not settle";
    if (!a->game().myTurn) return "white does not have the move";
    return {};
  }

  // "Новая игра" on A, "Да" on B, the colours again.
  std::string NewGame() {
    if (!Settle()) return "the copies did not settle";
    a->ClickButton(btnNewGame);
    if (!PumpUntil([&] { return b->Open(ssNewGameQuery); })) return "no new-game question";
    b->ClickButton(btnPanelMid);  // "Да"
    if (!PumpUntil([&] {
          return a->Open(ssPlayerSetup) && b->Open(ssPlayerSetup) && a->form().eip->isVisibleTo(&a->form());
        }))
      return "no colour screens";
    return PickColours();
  }

  std::unique_ptr<TCopy> a, b;
};

// A move as files and ranks of the board (1-8), white's view.
struct TSquareMove {
  int fromFile, fromRank, toFile, toRank;
};
// The knights out and back: the starting position comes again every four
// moves, so the eighth ends the game by repetition.
constexpr std::array<TSquareMove, 4> kKnightDance = {
    TSquareMove{7, 1, 6, 3}, TSquareMove{7, 8, 6, 6}, TSquareMove{6, 3, 7, 1}, TSquareMove{6, 6, 7, 8}};

void BM_DropToOpponentBoard(benchmark::State& state) {
  TPair pair;
  if (const std::string failure = pair.Join(); !failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  // The first sound loads the audio module; that happens here, so that
  // every drop is timed as a later move of a game is.
  pair.a->form().PlayMoveSound();
  pair.b->form().PlayMoveSound();
  // Wakes the event loop should the move never arrive.
  QTimer guard;
  guard.setSingleShot(true);
  std::size_t next = 0;
  int newGames = 0;
  TSpread spread, dropSpread;
  for (auto _ : state) {
    if (pair.a->game().gameOver || pair.b->game().gameOver) {
      if (const std::string failure = pair.NewGame(); !failure.empty()) {
        state.SkipWithError(failure.c_str());
        break;
      }
      next = 0;
      ++newGames;
    }
    const TSquareMove& move = kKnightDance[next % kKnightDance.size()];
    const bool white = next % 2 == 0;
    TCopy& mover = white ? *pair.a : *pair.b;
    TCopy& other = white ? *pair.b : *pair.a;
    // Squares in each copy's own view: black sees the board turned.
    const auto view = [](const TCopy& copy, int file, int rank) {
      return copy.program->form1.game.localColour == 0 ? std::array<int, 2>{file, rank}
                                                       : std::array<int, 2>{9 - file, 9 - rank};
    };
    const auto from = view(mover, move.fromFile, move.fromRank);
    const auto to = view(mover, move.toFile, move.toRank);
    const auto there = view(other, move.toFile, move.toRank);
    if (!mover.game().myTurn) {
      state.SkipWithError("the mover does not have the turn");
      break;
    }
    mover.Mouse(QEvent::MouseButtonPress, mover.CentreX(from[0]), mover.CentreY(from[1]));
    mover.Mouse(QEvent::MouseMove, mover.CentreX(to[0]), mover.CentreY(to[1]));

    const auto arrived = [&] { return other.game().board[there[0]][there[1]] < 0; };
    guard.start(5000);
    const auto start = TClock::now();
    mover.Mouse(QEvent::MouseButtonRelease, mover.CentreX(to[0]), mover.CentreY(to[1]));
    dropSpread.Add(std::chrono::duration<double>(TClock::now() - start).count());
    while (!arrived() && guard.isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto end = TClock::now();
    guard.stop();
    if (!arrived()) {
      state.SkipWithError("the move did not arrive");
      break;
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    spread.Add(seconds);
    ++next;
    // The glide lands and the receiver gets the turn.
    if (!pair.Settle()) {
      state.SkipWithError("the copies did not settle");
      break;
    }
  }
  state.counters["new_games"] = newGames;
  spread.Report(state);
  dropSpread.Report(state, "drop_");
}
BENCHMARK(BM_DropToOpponentBoard)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zervik

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  zervik::LoadWindowFonts();
  QApplication::setFont(zervik::WindowFont());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

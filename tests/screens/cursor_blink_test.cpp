// The text cursor of a whole program: it blinks while the player types or
// clicks, holds still (shown) after the idle time on the program's clock,
// blinks again at the next input, and the player's own flash time is what
// comes back.
#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleHints>
#include <QTextEdit>
#include <QWheelEvent>
#include <functional>
#include <vector>

#include "tests/screens/program_fixture.h"

namespace zervik::test {
namespace {

QStyleHints& Hints() { return *QGuiApplication::styleHints(); }

// The Qt timers running on a line edit and the objects inside it: while the
// field has the keyboard its cursor's blink is one of them.
struct TRunningTimer {
  QObject* owner;
  int id;
  int intervalMs;
};
std::vector<TRunningTimer> TimersIn(QLineEdit& edit) {
  std::vector<TRunningTimer> found;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  QList<QObject*> owners = edit.findChildren<QObject*>();
  owners.prepend(&edit);
  for (QObject* owner : owners)
    for (const QAbstractEventDispatcher::TimerInfo& timer : dispatcher->registeredTimers(owner))
      found.push_back({owner, timer.timerId, timer.interval});
  return found;
}

// Whether the field shows its cursor: a dark upright line inside the border
// (the field is empty, so nothing else inside it is dark).
bool CursorShown(QLineEdit& edit) {
  const QImage picture = edit.grab().toImage();
  for (int x = 2; x < picture.width() - 2; ++x) {
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y) dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
    if (dark > picture.height() / 3) return true;
  }
  return false;
}

class CursorBlinkTest : public ProgramTest {
 protected:
  void SetUp() override {
    TestApp();
    userFlashTime = Hints().cursorFlashTime();
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    // The player's own setting, which no program default matches.
    Hints().setCursorFlashTime(kPlayersFlashTime);
    StartGameAsWhite();
    program->chat.EnableChat();
    form().activateWindow();
    QApplication::processEvents();
    form().echat->setFocus();
    ASSERT_TRUE(form().echat->hasFocus()) << "the chat entry needs the keyboard to blink";
    // The player's last input: the idle time starts here.
    ClickRecord();
  }
  void TearDown() override {
    ProgramTest::TearDown();
    Hints().setCursorFlashTime(userFlashTime);
  }

  QLineEdit& entry() { return *form().echat; }
  bool Blinks() { return !TimersIn(entry()).empty(); }
  // The time since the last input, on the program's clock.
  void Idle(int ms) { clock.Advance(ms); }
  void TypeKey() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&entry(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&entry(), &release);
  }

  // A click into the record panel, which changes nothing.
  void ClickRecord() {
    QWidget& record = *form().mchat->viewport();
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, record.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&record, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, record.mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&record, &release);
  }

  static constexpr int kPlayersFlashTime = 1234;
  int userFlashTime = 0;
};

TEST_F(CursorBlinkTest, BlinksUntilTheIdleTimeThenHoldsStillShownAndTypingWakesIt) {
  Idle(kCursorIdleMs - 1);
  EXPECT_EQ(Hints().cursorFlashTime(), kPlayersFlashTime);
  ASSERT_TRUE(Blinks());
  EXPECT_EQ(TimersIn(entry()).front().intervalMs, kPlayersFlashTime / 2);

  // Caught in the half of the blink where the cursor is hidden.
  const TRunningTimer blink = TimersIn(entry()).front();
  QTimerEvent toggle(blink.id);
  QApplication::sendEvent(blink.owner, &toggle);
  ASSERT_FALSE(CursorShown(entry()));

  Idle(1);
  EXPECT_EQ(Hints().cursorFlashTime(), 0);
  EXPECT_FALSE(Blinks()) << "an idle field must not wake the program";
  EXPECT_TRUE(CursorShown(entry())) << "a resting cursor stays in sight";
  EXPECT_FALSE(clock.HasTimer(tagCursorIdle)) << "nothing more to wait for while resting";

  TypeKey();
  EXPECT_EQ(entry().text(), QStringLiteral("a"));
  EXPECT_EQ(Hints().cursorFlashTime(), kPlayersFlashTime);
  ASSERT_TRUE(Blinks());
  EXPECT_EQ(TimersIn(entry()).front().intervalMs, kPlayersFlashTime / 2);

  // The idle time starts again from that key.
  Idle(kCursorIdleMs - 1);
  EXPECT_TRUE(Blinks());
  Idle(1);
  EXPECT_FALSE(Blinks());
  EXPECT_TRUE(CursorShown(entry()));
}

TEST_F(CursorBlinkTest, EveryInputMovesTheEndOfTheIdleTime) {
  Idle(kCursorIdleMs - 1000);
  TypeKey();
  Idle(kCursorIdleMs - 1);
  EXPECT_EQ(Hints().cursorFlashTime(), kPlayersFlashTime) << "rested before the idle time ran out";
  Idle(1);
  EXPECT_EQ(Hints().cursorFlashTime(), 0);
}

// What wakes a resting cursor and what does not, each sent where Qt would
// deliver it.
TEST_F(CursorBlinkTest, KeysButtonsAndTheWheelWakeTheCursorAPassingPointerDoesNot) {
  QWidget& record = *form().mchat->viewport();
  const QPointF at(5, 5);
  const QPointF global = record.mapToGlobal(at);
  struct TCase {
    const char* input;
    std::function<void()> send;
    bool wakes;
  };
  const TCase cases[] = {
      {"key press", [&] { TypeKey(); }, true},
      {"mouse button", [&] { ClickRecord(); }, true},
      {"wheel",
       [&] {
         QWheelEvent wheel(at, global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
         QApplication::sendEvent(&record, &wheel);
       },
       true},
      {"pointer moving over the window",
       [&] {
         QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
         QApplication::sendEvent(&record, &move);
       },
       false},
      {"key released alone",
       [&] {
         QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
         QApplication::sendEvent(&entry(), &release);
       },
       false},
  };
  for (const TCase& input : cases) {
    SCOPED_TRACE(input.input);
    entry().setFocus();
    Idle(kCursorIdleMs);
    ASSERT_FALSE(Blinks());
    input.send();
    EXPECT_EQ(Blinks(), input.wakes);
    EXPECT_EQ(Hints().cursorFlashTime(), input.wakes ? kPlayersFlashTime : 0);
    TypeKey();  // the next case starts from a blinking cursor
  }
}

TEST_F(CursorBlinkTest, TheProgramGoingWhileTheCursorRestsGivesThePlayersFlashTimeBack) {
  Idle(kCursorIdleMs);
  ASSERT_EQ(Hints().cursorFlashTime(), 0);
  program.reset();
  EXPECT_EQ(Hints().cursorFlashTime(), kPlayersFlashTime);
}

TEST_F(CursorBlinkTest, APlayerWhoseCursorNeverBlinksKeepsItSo) {
  Hints().setCursorFlashTime(0);
  Idle(kCursorIdleMs);
  TypeKey();
  EXPECT_EQ(Hints().cursorFlashTime(), 0);
  EXPECT_FALSE(Blinks());
  program.reset();
  EXPECT_EQ(Hints().cursorFlashTime(), 0);
}

}  // namespace
}  // namespace zervik::test

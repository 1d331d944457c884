#include "platform/qt/cursor_blink.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace zervik {

TCursorBlink::TCursorBlink(TTimers& timers, int idleMs) : timers_(timers), idleMs_(idleMs) {
  QCoreApplication::instance()->installEventFilter(this);
  Activity();
}

TCursorBlink::~TCursorBlink() {
  timers_.FreeTimers(tagCursorIdle);
  if (Resting()) QGuiApplication::styleHints()->setCursorFlashTime(restingFlashTime_);
}

bool TCursorBlink::eventFilter(QObject* watched, QEvent* event) {
  // One press may pass here several times (the window, the widget, its
  // parents); each only moves the end of the idle time.
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::InputMethod:
      Activity();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void TCursorBlink::Activity() {
  if (Resting()) {
    QGuiApplication::styleHints()->setCursorFlashTime(restingFlashTime_);
    restingFlashTime_ = 0;
  }
  timers_.FreeTimers(tagCursorIdle);
  timers_.CreateTimer(tagCursorIdle, idleMs_, [this] { Rest(); });
}

void TCursorBlink::Rest() {
  timers_.FreeTimers(tagCursorIdle);
  QStyleHints* hints = QGuiApplication::styleHints();
  // A flash time of 0 (the player wants no blink, or another window of
  // this process already rests) leaves nothing to stop or give back.
  const int flashTime = hints->cursorFlashTime();
  if (flashTime <= 0) return;
  restingFlashTime_ = flashTime;
  hints->setCursorFlashTime(0);
}

}  // namespace zervik

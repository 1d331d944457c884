// The text cursor blinks while the player is at the keyboard or the mouse
// and holds still, shown, once they have been away for a while (as GNOME's
// gtk-cursor-blink-timeout does). A blinking cursor repaints its field twice
// a second for as long as the field has the keyboard, which in a game is the
// chat entry: without this the program would never rest while it waits.
//
// Qt's line edits blink at the application's cursor flash time and follow a
// change of it at once; a flash time of 0 stops the blink with the cursor
// shown. So the idle cursor is the flash time set to 0 and the player's own
// flash time given back at the next key press, mouse button or wheel turn
// anywhere in the application, and when this object goes.
#pragma once

#include <QObject>

#include "platform/base/timers.h"

namespace zervik {

class TCursorBlink final : public QObject {
 public:
  // Watches the input of the whole application from now on; the idle time
  // runs on `timers` (tagCursorIdle).
  explicit TCursorBlink(TTimers& timers, int idleMs = kCursorIdleMs);
  ~TCursorBlink() override;
  TCursorBlink(const TCursorBlink&) = delete;
  TCursorBlink& operator=(const TCursorBlink&) = delete;

  // Whether the cursor is held still because the player is away.
  bool Resting() const { return restingFlashTime_ > 0; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Input: the blink as the player has it, and the idle time from now.
  void Activity();
  // The idle time has passed.
  void Rest();

  TTimers& timers_;
  int idleMs_;
  // The player's flash time while the cursor rests; 0 while it blinks.
  int restingFlashTime_ = 0;
};

}  // namespace zervik

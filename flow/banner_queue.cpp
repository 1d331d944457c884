/*
 * Runs the banner notices one at a time on timers. ShowBanner starts a notice at once or parks it
 * in the first free queue slot, and Start measures it and opens the grow timer. The grow, hold and
 * shrink handlers hand over to one another by creating the next timer and freeing their own. Each
 * grow tick adds a tenth of the full size and moves the corner back half a step, so the box stays
 * centred on the board; the shrink tick reverses this. When the box is gone the end effects run
 * and the head of the queue starts.
 */
#include "flow/banner_queue.h"

#include <algorithm>

#include "core/game.h"
#include "platform/base/timers.h"
#include "protocol/screen_state.h"

namespace zervik {

namespace {

int Trunc(float value) { return static_cast<int>(value); }

}  // namespace

TBannerQueue::TBannerQueue(TGame& game, TScreenData& screen, TTimers& timers, IDialogPanel& panel,
                           IBannerView& view)
    : game(game), screen(screen), timers(timers), panel(panel), view(view) {}

TBannerQueue::~TBannerQueue() {
  // The handlers capture this, so all three tags are freed before the queue goes; a pending tick
  // would otherwise call into a destroyed object.
  timers.FreeTimers(tagBannerGrow);
  timers.FreeTimers(tagBannerHold);
  timers.FreeTimers(tagBannerShrink);
}

int TBannerQueue::Pending() const {
  return static_cast<int>(
      std::count_if(bannerQueue.begin(), bannerQueue.end(),
                    [](const TBannerNotice& slot) { return !slot.text.empty(); }));
}

void TBannerQueue::ShowBanner(const std::string& text, int holdMs, TColor textColour,
                              bool turnValue, bool setTurnOnClose, bool mainMenuOnClose) {
  const TBannerNotice notice{text, holdMs, textColour, turnValue, setTurnOnClose, mainMenuOnClose};
  if (noticeAsked) noticeAsked(notice);
  if (bannerActive) {
    const auto free = std::find_if(bannerQueue.begin(), bannerQueue.end(),
                                   [](const TBannerNotice& slot) { return slot.text.empty(); });
    // A notice that finds every slot taken is dropped: it may not be kept
    // anywhere but in the queue.
    if (free == bannerQueue.end()) {
      ++dropped;
      return;
    }
    *free = notice;
    return;
  }
  Start(notice);
}

void TBannerQueue::DropEndEffects() {
  banner.setTurnOnClose = false;
  banner.mainMenuOnClose = false;
  for (TBannerNotice& slot : bannerQueue) {
    slot.setTurnOnClose = false;
    slot.mainMenuOnClose = false;
  }
}

void TBannerQueue::Start(const TBannerNotice& notice) {
  banner = notice;
  // The full-size picture: the text in bold with a margin around it.
  fullWidth = view.BoldTextWidth(notice.text) + kBannerTextMarginX;
  fullHeight = view.BoldTextHeight() + kBannerTextMarginY;
  view.BannerStarted(notice, fullWidth, fullHeight);
  // Example: a text 100 wide gives fullWidth 140 and a step of 14 per tick.
  bannerStepX = 0.1f * static_cast<float>(fullWidth);
  bannerStepY = 0.1f * static_cast<float>(fullHeight);
  bannerCurWidth = 0;
  bannerCurHeight = 0;

  const int cx = game.boardLeft + game.boardWidth / 2;
  const int cy = game.boardTop + game.boardHeight / 2;
  game.spriteX[kBannerSlot] = cx;
  game.spriteY[kBannerSlot] = cy;
  bannerPosX = static_cast<float>(cx);
  bannerPosY = static_cast<float>(cy);

  bannerActive = true;
  timers.CreateTimer(tagBannerGrow, kBannerTickMs, [this] { BannerGrowTick(); });
}

int TBannerQueue::ShownWidth() const {
  const int w = Trunc(bannerCurWidth);
  const int h = Trunc(bannerCurHeight);
  // Both truncated sides must be positive, so a frame is drawn with both sides or not at all (0 x
  // 0).
  return w > 0 && h > 0 ? w : 0;
}

void TBannerQueue::ShowFrame() {
  game.spriteX[kBannerSlot] = Trunc(bannerPosX);
  game.spriteY[kBannerSlot] = Trunc(bannerPosY);
  const int w = ShownWidth();
  view.BannerFrame(w, w > 0 ? Trunc(bannerCurHeight) : 0);
}

void TBannerQueue::BannerGrowTick() {
  // With a step of 14 and a full width of 140 the frame shows 14, 28, … 126; the tick that finds
  // 126, within one step of 140, starts the hold instead of growing. A hold of 0 or less still
  // waits 1 ms.
  if (static_cast<float>(ShownWidth()) >= static_cast<float>(fullWidth) - bannerStepX) {
    timers.CreateTimer(tagBannerHold, std::max(banner.holdMs, 1), [this] { BannerHoldEnd(); });
    timers.FreeTimers(tagBannerGrow);
    return;
  }
  bannerCurWidth += bannerStepX;
  bannerCurHeight += bannerStepY;
  bannerPosX -= bannerStepX / 2;
  bannerPosY -= bannerStepY / 2;
  ShowFrame();
}

void TBannerQueue::BannerHoldEnd() {
  timers.CreateTimer(tagBannerShrink, kBannerTickMs, [this] { BannerShrinkTick(); });
  timers.FreeTimers(tagBannerHold);
}

void TBannerQueue::BannerShrinkTick() {
  // From 126 the frame shrinks by 14 a tick down to 0, and only the tick that finds it at 0 ends
  // the banner.
  if (ShownWidth() >= 1) {
    bannerCurWidth -= bannerStepX;
    bannerCurHeight -= bannerStepY;
    bannerPosX += bannerStepX / 2;
    bannerPosY += bannerStepY / 2;
    ShowFrame();
    return;
  }
  // The banner ends: its last frame is erased with the corner parked off
  // the canvas, then its end effects run.
  game.spriteX[kBannerSlot] = kBannerParkedXY;
  game.spriteY[kBannerSlot] = kBannerParkedXY;
  view.BannerEnded();
  if (banner.setTurnOnClose) game.SetTurnFromNotice(banner.turnValue);
  // Cleared before the main menu opens and before the next notice starts, so a notice asked for in
  // between starts at once instead of being queued; Start sets it again.
  bannerActive = false;
  if (banner.mainMenuOnClose) {
    screen.screenState = ssMainMenu;
    panel.OpenDialogPanel();
  }
  // The shrink timer must stop before the next notice starts, or it would keep ticking on the new
  // banner.
  timers.FreeTimers(tagBannerShrink);
  // Slots fill from the front and shift down as one leaves, so a free first slot means nothing
  // waits.
  if (!bannerQueue[0].text.empty()) {
    const TBannerNotice next = bannerQueue[0];
    std::move(bannerQueue.begin() + 1, bannerQueue.end(), bannerQueue.begin());
    bannerQueue[kBannerQueueSize - 1] = TBannerNotice{};
    Start(next);
  }
}

}  // namespace zervik

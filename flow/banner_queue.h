// The banner notices without their pixels: one line of bold text in a box
// that grows out of the board centre (Tag 40), stays for its hold time
// (Tag 41) and shrinks back (Tag 42). One banner is on the board at a time;
// the rest wait in a queue of twenty slots. When a banner has shrunk, its
// end effects run: the turn value it carries, the main menu.
//
// The window and the headless copy run this same queue: the window's view
// draws each frame as sprite slot 33, the headless view draws nothing.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/services.h"

namespace zervik {

class TGame;
class TTimers;
class IDialogPanel;
struct TScreenData;

inline constexpr int kBannerQueueSize = 20;
// Where the corner of a banner that has ended is parked: off the canvas.
inline constexpr int kBannerParkedXY = 1000;
inline constexpr int kBannerTextMarginX = 40;  // picture width = text width + 40
inline constexpr int kBannerTextMarginY = 10;

// What the queue asks of whatever shows the banners.
class IBannerView {
 public:
  virtual ~IBannerView() = default;
  // The size of `text` in the banners' bold font.
  virtual int BoldTextWidth(const std::string& text) const = 0;
  virtual int BoldTextHeight() const = 0;
  // A banner starts: its full-size picture, `width` x `height`.
  virtual void BannerStarted(const TBannerNotice& notice, int width, int height) = 0;
  // The banner's frame is now `width` x `height` (0 x 0: nothing shown)
  // with its corner at the game's slot 33; the pieces are redrawn.
  virtual void BannerFrame(int width, int height) = 0;
  // The banner has gone: its last frame is erased.
  virtual void BannerEnded() = 0;
};

class TBannerQueue final : public IBanners {
 public:
  // Everything must outlive the queue.
  TBannerQueue(TGame& game, TScreenData& screen, TTimers& timers, IDialogPanel& panel,
               IBannerView& view);
  ~TBannerQueue() override;
  TBannerQueue(const TBannerQueue&) = delete;  // the timers' handlers point here
  TBannerQueue& operator=(const TBannerQueue&) = delete;

  void ShowBanner(const std::string& text, int holdMs, TColor textColour, bool turnValue,
                  bool setTurnOnClose, bool mainMenuOnClose) override;

  void DropEndEffects() override;

  void BannerGrowTick();
  void BannerHoldEnd();
  void BannerShrinkTick();

  // Notices waiting behind the one shown.
  int Pending() const;
  // Notices dropped because all twenty slots were taken.
  int dropped = 0;
  // Every notice in the order it was asked for (shown, queued or dropped).
  std::function<void(const TBannerNotice& notice)> noticeAsked;

  bool bannerActive = false;
  std::array<TBannerNotice, kBannerQueueSize> bannerQueue{};  // empty text: a free slot
  // The notice being shown.
  TBannerNotice banner;
  int fullWidth = 0, fullHeight = 0;
  float bannerPosX = 0, bannerPosY = 0;
  float bannerCurWidth = 0, bannerCurHeight = 0;
  float bannerStepX = 0, bannerStepY = 0;

 private:
  void Start(const TBannerNotice& notice);
  // The size of the frame as drawn now.
  int ShownWidth() const;
  void ShowFrame();

  TGame& game;
  TScreenData& screen;
  TTimers& timers;
  IDialogPanel& panel;
  IBannerView& view;
};

}  // namespace zervik

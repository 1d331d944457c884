// Timers created and freed by tag. Every timer repeats at its interval until
// it is freed; a "one-shot" timer is one whose handler frees its own tag.
// Freeing is safe from inside the handler of the timer being freed.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>

namespace zervik {

// Tags of the program's timers. Each tag belongs to one timer's task: two
// tasks sharing a tag would free each other's timers.
enum TTimerTag : int {
  tagDialogPanel = 34,    // 15 ms, DialogPanelTick
  tagRestorePrompt = 35,  // 1500 ms, RestoreHostPrompt
  tagConnectLimit = 36,   // 15000 ms, ConnectLimitReached
  tagVersionWatch = 37,   // 10000 ms, VersionWatchExpired
  tagServerSearch = 38,   // 2000 ms, the next round of the LAN server search
  tagBannerGrow = 40,     // 15 ms, BannerGrowTick
  tagBannerHold = 41,     // hold time, BannerHoldEnd
  tagBannerShrink = 42,   // 15 ms, BannerShrinkTick
  tagAnimation = 50,      // 15 ms, AnimateOpponentMove
  tagRefusalNotice = 55,  // 3000 ms, EndRefusalNotice
  tagResumeWait = 56,     // 120000 ms, ResumeWaitExpired
  tagReconnect = 57,      // 3000 ms, ReconnectTick (the client's next attempt)
  tagResumeAnswer = 58,   // 5000 ms, ResumeAnswerMissing
  tagCursorIdle = 60,     // 10000 ms, the text cursor stops blinking
  tagLinkWatch = 99,      // 20000 ms, LinkWatchTick
  tagKeepAlive = 100,     // 8000 ms, KeepAliveTimeout
  // The modem layer's; a modem adds its tag offset to each.
  tagModemCommand = 200,  // CommandTimeout of Init
  tagModemDial = 201,     // DialTimeout of Dial
  tagModemAnswer = 202,   // AnswerTimeout of an answered ring
  tagModemPause = 203,    // a "~" inside a command
};

// Every tag above, for freeing every timer of the program when it shuts
// down (their handlers point into objects that are going).
inline constexpr TTimerTag kProgramTimerTags[] = {
    tagDialogPanel,   tagRestorePrompt, tagConnectLimit, tagVersionWatch, tagServerSearch,
    tagBannerGrow,    tagBannerHold,    tagBannerShrink, tagAnimation,    tagRefusalNotice,
    tagResumeWait,    tagReconnect,     tagResumeAnswer, tagCursorIdle,
    tagLinkWatch,     tagKeepAlive,     tagModemCommand, tagModemDial,    tagModemAnswer,
    tagModemPause};

static_assert(
    [] {
      for (std::size_t i = 0; i < std::size(kProgramTimerTags); ++i)
        for (std::size_t j = 0; j < i; ++j)
          if (kProgramTimerTags[i] == kProgramTimerTags[j]) return false;
      return true;
    }(),
    "two timers' tasks share a tag");

inline constexpr int kAnimationTickMs = 15;
inline constexpr int kPanelTickMs = 15;
inline constexpr int kBannerTickMs = 15;
inline constexpr int kRestorePromptMs = 1500;
// A notice on a screen the match went back to stays a little longer: the
// player has just seen the panel change.
inline constexpr int kReturnNoticeMs = 4000;
// A peer that has not sent its version this long after link-up is no Zervik.
inline constexpr int kVersionWatchMs = 10000;
inline constexpr int kRefusalNoticeMs = 3000;
inline constexpr int kLinkWatchMs = 20000;
inline constexpr int kKeepAliveMs = 8000;
// A dropped LAN link is waited for this long; the client tries again this
// often, and a connection that has not proved itself (or answered) in the
// last time is closed.
inline constexpr int kResumeWaitMs = 120000;
inline constexpr int kReconnectMs = 3000;
inline constexpr int kResumeAnswerMs = 5000;
// The address screen asks for servers on the LAN this often.
inline constexpr int kServerSearchMs = 2000;
// The text cursor stops blinking this long after the last key press or
// mouse button (GNOME's default blink timeout).
inline constexpr int kCursorIdleMs = 10000;

class TTimers {
 public:
  using THandler = std::function<void()>;
  virtual ~TTimers() = default;
  // Creates a timer carrying `tag` and starts it. Several timers may carry
  // the same tag; each runs its own handler.
  virtual void CreateTimer(int tag, int intervalMs, THandler onTimer) = 0;
  // Frees every timer carrying `tag`. A handler that is running finishes;
  // a freed timer never fires again.
  virtual void FreeTimers(int tag) = 0;
  // Whether at least one timer carries `tag`.
  virtual bool HasTimer(int tag) const = 0;
};

}  // namespace zervik

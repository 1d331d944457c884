// What the LAN tests share: one QCoreApplication for the process, a wait
// that runs the event loop until a condition holds (the limit only turns a
// hang into a failure; nothing is timed), and whole copies of the program
// joined by a real LAN link.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <functional>
#include <string>

#include "links/lan_link.h"
#include "platform/qt/qt_timers.h"
#include "flow/headless_copy.h"
#include "tests/platform/qt_test_app.h"
#include "protocol/screen_state.h"

namespace zervik::test {

// The application, ProcessUntil and ProcessFor are the Qt platform tests'.
inline QCoreApplication& LanTestApp() { return TestApp(); }

// The screens a link reports to: the program's screen flow with a view that
// draws nothing and counts what it is asked.
struct TLinkScreens {
  class TCountingView final : public IPanelView {
   public:
    int TextWidth(const std::string& text) const override { return 6 * static_cast<int>(text.size()); }
    int TextHeight() const override { return 13; }
    bool CanDraw() const override { return true; }
    void KeepClosingPicture(const TRect&) override {}
    void KeepOpeningPicture(const TRect&, bool) override {}
    void DrawPanelFrame(const TRect&, const TRect&) override {}
    void PaintPanel(bool) override { ++paints; }
    void ClearPanel() override {}
    void CopyBoardToWindow() override {}
    // Every re-centring of the texts places the fields anew.
    void FieldsChanged() override { ++centres; }
    std::string FieldText() const override { return fieldText; }
    void SetFieldText(const std::string& text) override { fieldText = text; }
    std::string fieldText;
    int paints = 0, centres = 0;
  };

  explicit TLinkScreens(TTimers& timers) : flow(game, screen, settings, timers, view) {}
  // The link's events go to the flow; failed attempts are counted.
  void Attach(TLanLink& link, int* failures = nullptr) {
    link.onEvent = [this, failures](const TLinkEvent& event) {
      if (failures && IsConnectFailure(event.kind)) ++*failures;
      flow.LinkEvent(event);
    };
  }

  TGame game;
  TScreenData screen;
  TSettings settings;
  TCountingView view;
  TScreenFlow flow;
};

// Runs the event loop until `copy` shows screen `state` opened: the panel's
// course has ended, so the screen's buttons (the colour picks) work.
inline bool WaitForScreen(const THeadlessCopy& copy, int state) {
  return ProcessUntil([&] {
    return copy.screen.screenState == state && !copy.screen.panelInTransition;
  });
}

// The program's timers run ten times faster, so banners and the link watch
// take a fraction of their real time.
inline constexpr double kCopyTimeScale = 0.1;

// One whole copy of the program without a window, on its own LAN link.
struct TLanCopy {
  explicit TLanCopy(const std::string& name, int port = 0, int connectLimitMs = kConnectLimitMs)
      : timers(kCopyTimeScale), link(timers, port, connectLimitMs), copy(link, link, timers) {
    link.onLinkEstablished = [this] {
      ++linkUps;
      copy.LinkEstablished();
    };
    link.onOpponentMessage = [this](const std::string& message) { copy.Receive(message); };
    link.onLinkLost = [this] { copy.match.LinkLost(); };
    link.onEvent = [this](const TLinkEvent& event) {
      if (IsConnectFailure(event.kind)) ++failures;
      copy.flow.LinkEvent(event);
    };
    copy.match.playerName = name;
    copy.nameField = name;
  }

  TQtTimers timers;
  TLanLink link;
  THeadlessCopy copy;
  int linkUps = 0;
  int failures = 0;
};

}  // namespace zervik::test

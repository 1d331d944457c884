// The address screen's list of the servers found on the LAN, as the window
// and the headless copy both run it, on the virtual clock with a link that
// records what the screen asks of it: the search runs exactly while the
// screen is open, the list lies between the field and "ОК" and keeps the
// panel's size, a click puts a server's address into the field, a double
// click connects as "ОК" does and only where "ОК" would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/headless_copy.h"
#include "platform/base/virtual_timers.h"
#include "protocol/screen_texts.h"
#include "protocol/server_address.h"

namespace zervik::testing {
namespace {

class TSearchingLink final : public ISender, public ILinkControl, public ILinkActions {
 public:
  void SendToOpponent(const std::string& text) override { sent.push_back(text); }
  bool IsServerCopy() const override { return false; }
  void CloseLinks() override {}
  bool CarrierDetect() const override { return true; }
  void ConnectToServer(const std::string& address) override { attempts.push_back(address); }
  void StartServerSearch() override {
    ++starts;
    searching = true;
  }
  void StopServerSearch() override {
    ++stops;
    searching = false;
  }

  std::vector<std::string> sent, attempts;
  int starts = 0, stops = 0;
  bool searching = false;
};

const std::vector<TFoundServer> kFive = {
    {"Вера", "192.0.2.7", 2804, 1},
    {"Пётр", "2001:db8::7", 3000, 2},
    {"Константин Константинович Константинопольский", "fe80::1%eth0", 2804, 3},
    {"", "192.0.2.9", 2804, 4},
    {"Пятый", "192.0.2.10", 2804, 5},
};

class FoundServers : public ::testing::Test {
 protected:
  FoundServers() { copy.SetLinkActions(&link); }

  TScreenFlow& Flow() { return copy.flow; }
  TScreenButton& Ok() { return copy.screen.screenButtons[btnPanelMid]; }
  void Settle() {
    for (int i = 0; i < 100 * kPanelTickMs && copy.screen.panelInTransition; ++i) clock.Advance(1);
    ASSERT_FALSE(copy.screen.panelInTransition) << "the panel never came to rest";
  }
  void Open(int state) {
    Settle();
    copy.screen.screenState = state;
    Flow().OpenDialogPanel();
    Settle();
  }
  void OpenWithFive() {
    copy.settings.serverAddress = "192.0.2.1";
    Open(ssLanEnterHost);
    Flow().ShowFoundServers(kFive);
  }
  // The centre of row `index`.
  std::pair<int, int> RowCentre(int index) {
    const TRect& band = Flow().serverListRect;
    return {(band.left + band.right) / 2,
            band.top + index * Flow().serverRowHeight + Flow().serverRowHeight / 2};
  }
  static int Chars(const std::string& text) {
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
  }

  TSearchingLink link;
  TVirtualTimers clock;
  THeadlessCopy copy{link, link, clock};
};

TEST_F(FoundServers, TheSearchRunsExactlyWhileTheAddressScreenIsOpen) {
  Open(ssLanMenu);
  EXPECT_EQ(link.starts, 0);
  Open(ssLanEnterHost);
  EXPECT_EQ(link.starts, 1) << "the search begins when the screen has opened";
  EXPECT_TRUE(link.searching);
  EXPECT_TRUE(Flow().serverListVisible);
  EXPECT_TRUE(Flow().serverRows.empty());
  EXPECT_EQ(Flow().serverListNote, kSearchingServersText);
  EXPECT_EQ(Flow().serverListCaption, kFoundServersCaption);

  Flow().PanelButtonClicked(btnPanelLow);  // "Назад"
  EXPECT_FALSE(link.searching) << "at the click, not when the next screen has opened";
  Settle();
  EXPECT_EQ(copy.screen.screenState, ssLanMenu);
  EXPECT_FALSE(Flow().serverListVisible);
  // A report of the search that has ended shows nowhere.
  Flow().ShowFoundServers(kFive);
  EXPECT_TRUE(Flow().foundServers.empty());

  // Open again, and this time a connection is made: the match's first
  // screen ends the search.
  Open(ssLanEnterHost);
  EXPECT_TRUE(link.searching);
  copy.LinkEstablished();
  EXPECT_FALSE(link.searching);
  Settle();
  EXPECT_EQ(copy.screen.screenState, ssPlayerSetup);
  EXPECT_EQ(link.starts, link.stops);
}

TEST_F(FoundServers, TheListLiesBetweenTheFieldAndOkAndKeepsThePanelsSize) {
  Open(ssLanEnterHost);
  const TRect panel = Flow().CurrentPanelRect();
  Flow().ShowFoundServers(kFive);
  EXPECT_EQ(Flow().CurrentPanelRect().bottom - Flow().CurrentPanelRect().top,
            panel.bottom - panel.top);
  ASSERT_EQ(Flow().serverRows.size(), static_cast<std::size_t>(kShownFoundServers));
  EXPECT_TRUE(Flow().serverListNote.empty());

  const TFieldPlace& field = Flow().fields[pfText];
  const TRect& band = Flow().serverListRect;
  EXPECT_GE(Flow().serverListTop, field.top + field.height);
  EXPECT_GT(band.top, Flow().serverListTop);
  EXPECT_LE(band.bottom, Ok().top);
  EXPECT_GT(band.left, panel.left);
  EXPECT_LT(band.right, panel.right);
  EXPECT_EQ(band.bottom - band.top, kShownFoundServers * Flow().serverRowHeight);

  const int th = 13;  // the headless copy's text height
  for (std::size_t i = 0; i < Flow().serverRows.size(); ++i) {
    const TScreenFlow::TServerRow& row = Flow().serverRows[i];
    EXPECT_EQ(row.address, FormatServerAddress(kFive[i].host, kFive[i].port));
    // Inside its own band of the list, the name left of the address.
    EXPECT_GE(row.top, band.top + static_cast<int>(i) * Flow().serverRowHeight);
    EXPECT_LE(row.top + th, band.top + static_cast<int>(i + 1) * Flow().serverRowHeight);
    EXPECT_GT(row.nameLeft, band.left);
    EXPECT_LE(row.nameLeft + 6 * Chars(row.name), row.addressLeft);
    EXPECT_LT(row.addressLeft + 6 * Chars(row.address), band.right);
  }
  EXPECT_EQ(Flow().serverRows[0].name, "Вера");
  EXPECT_EQ(Flow().serverRows[1].address, "[2001:db8::7]:3000");
  EXPECT_EQ(Flow().serverRows[2].address, "[fe80::1%eth0]:2804");
  // The long name is cut, with "…", short of its address.
  const std::string& cut = Flow().serverRows[2].name;
  ASSERT_GE(cut.size(), std::string("…").size());
  EXPECT_EQ(cut.substr(cut.size() - std::string("…").size()), "…");
  EXPECT_EQ(kFive[2].name.rfind(cut.substr(0, cut.size() - std::string("…").size()), 0), 0u);
}

TEST_F(FoundServers, AClickFillsTheFieldAndADoubleClickConnectsWhereOkWould) {
  OpenWithFive();
  ASSERT_TRUE(Ok().visible);
  const std::string second = Flow().serverRows[1].address;

  EXPECT_TRUE(Flow().ServerRowClicked(1, false));
  EXPECT_EQ(copy.nameField, second);
  EXPECT_TRUE(link.attempts.empty()) << "a single click only fills the field";
  EXPECT_TRUE(Ok().visible);

  // An empty field hides "ОК"; a click brings it back with the address.
  copy.nameField.clear();
  Flow().FieldTextChanged();
  ASSERT_FALSE(Ok().visible);
  EXPECT_TRUE(Flow().ServerRowClicked(0, false));
  EXPECT_TRUE(Ok().visible);

  EXPECT_TRUE(Flow().ServerRowClicked(1, true));
  EXPECT_EQ(link.attempts, std::vector<std::string>{second});
  EXPECT_EQ(copy.settings.serverAddress, second);
  EXPECT_FALSE(Ok().visible);

  // While that attempt runs, a double click fills the field but starts no
  // second attempt.
  EXPECT_TRUE(Flow().ServerRowClicked(0, true));
  EXPECT_EQ(copy.nameField, Flow().serverRows[0].address);
  EXPECT_EQ(link.attempts.size(), 1u);
  EXPECT_FALSE(Ok().visible);

  // The attempt fails: "ОК" comes back after the notice, and a double click
  // connects again.
  Flow().LinkEvent(TLinkEvent{leConnectionRefused, 0, {}});
  clock.Advance(kRestorePromptMs);
  ASSERT_TRUE(Ok().visible);
  EXPECT_TRUE(Flow().ServerRowClicked(3, true));
  EXPECT_EQ(link.attempts.back(), "192.0.2.9:2804");
}

TEST_F(FoundServers, RowsTakeClicksOnlyWhereTheyAreAndWhenTheScreenRests) {
  OpenWithFive();
  for (int i = 0; i < kShownFoundServers; ++i) {
    const auto [x, y] = RowCentre(i);
    EXPECT_EQ(Flow().ServerRowAt(x, y), i);
  }
  const TRect& band = Flow().serverListRect;
  EXPECT_EQ(Flow().ServerRowAt(band.left, band.top + 1), -1) << "the band's edge";
  EXPECT_EQ(Flow().ServerRowAt((band.left + band.right) / 2, band.bottom), -1);
  EXPECT_EQ(Flow().ServerRowAt((band.left + band.right) / 2, band.top - 1), -1);
  EXPECT_FALSE(Flow().ServerRowClicked(kShownFoundServers, false)) << "the fifth is not shown";

  // Two servers: the empty rows of the band take nothing.
  Flow().ShowFoundServers({kFive[0], kFive[1]});
  const auto [x, y] = RowCentre(2);
  EXPECT_EQ(Flow().ServerRowAt(x, y), -1);

  // During a change of screen the rows take no clicks.
  copy.screen.screenState = ssLanMenu;
  Flow().OpenDialogPanel();
  const std::string before = copy.nameField;
  EXPECT_FALSE(Flow().ServerRowClicked(0, true));
  EXPECT_EQ(copy.nameField, before);
  EXPECT_TRUE(link.attempts.empty());
}

TEST_F(FoundServers, TheRowUnderTheMouseTurnsBlue) {
  OpenWithFive();
  const auto [x, y] = RowCentre(1);
  EXPECT_TRUE(Flow().HoverServerRows(x, y));
  EXPECT_EQ(Flow().serverRows[1].colour, clBlue);
  EXPECT_EQ(Flow().serverRows[0].colour, clBlack);
  EXPECT_FALSE(Flow().HoverServerRows(x + 1, y)) << "the same row: nothing to repaint";
  // A new report keeps the row blue where the mouse still is.
  Flow().ShowFoundServers(kFive);
  EXPECT_EQ(Flow().serverRows[1].colour, clBlue);
  EXPECT_TRUE(Flow().HoverServerRows(0, 0));
  EXPECT_EQ(Flow().serverRows[1].colour, clBlack);
}

TEST_F(FoundServers, TheListFollowsTheBoardWhenTheLayoutMovesIt) {
  OpenWithFive();
  const TScreenFlow::TServerRow before = Flow().serverRows[0];
  const TRect band = Flow().serverListRect;
  copy.game.boardLeft += 11;
  Flow().LayoutMoved(11);
  EXPECT_EQ(Flow().serverListRect.left, band.left + 11);
  EXPECT_EQ(Flow().serverRows[0].nameLeft, before.nameLeft + 11);
  EXPECT_EQ(Flow().serverRows[0].addressLeft, before.addressLeft + 11);
  EXPECT_EQ(Flow().serverRows[0].top, before.top);
}

}  // namespace
}  // namespace zervik::testing

// The operator panel: counters, prices, report time, inputs, the ad button, the status bar.
#include "src/ads/VipPanel.h"

#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/prefs/PrefsStore.h"
#include "src/services/NetManager.h"
#include "src/standins/statusbar/AndroidStatusBar.h"
#include "tests/ads/AdShellFixture.h"

namespace {

using Engine::PrefsStore;

// Shows the operator panel on the headless runtime and compares its texts with stored preferences,
// the mode's flags and the device clock. Show builds everything in one mode and steps once, so
// preferences meant for set-up are written before it, while later changes need UpdateUI, a refresh
// event or another step. The facade's flags decide whether prices and inputs appear, and the ad
// manager supplies local counts and the countdown.
class PanelTest : public AdShellFixture {
  protected:
    // The panel shown and set up, in mode `mode`.
    void Show(int mode = 8) {
        BuildAll(true, true, mode);
        rt->Step(1);
    }
    [[nodiscard]] std::string Text(const char* path) const { return PanelText(path)->text(); }
};

TEST_F(PanelTest, ServerCountsAboveOneTenthArePreferredToTheLocalCount) {
    struct Case {
        const char* label;
        std::optional<float> server;
        const char* expected;
    } cases[] = {{"absent", std::nullopt, "今日视频：3"},
                 {"0.05", 0.05f, "今日视频：3"},
                 {"0.1", 0.1f, "今日视频：3"},
                 {"0", 0.0f, "今日视频：3"},
                 {"7", 7.0f, "今日视频：7"},
                 {"12.5", 12.5f, "今日视频：12.5"}};
    Show();
    // The keys end in the day and the month of the fixture's clock, giving 3 for today and 40 for
    // the month.
    PrefsStore::SetInt("PlayAdCount20240131", 3);
    PrefsStore::SetInt("PlayAdCount202401", 40);
    manager->ReLoadAdCount();
    for (const auto& c : cases) {
        // The values of the row before are removed, otherwise the "absent" state could not be told
        // from a leftover one.
        PrefsStore::DeleteKey("TodayVideo");
        PrefsStore::DeleteKey("MonthVideo");
        if (c.server) {
            PrefsStore::SetFloat("TodayVideo", *c.server);
            PrefsStore::SetFloat("MonthVideo", *c.server);
        }
        panel->UpdateUI();
        EXPECT_EQ(Text("List/adCountText"), c.expected) << c.label;
        const bool server = c.server && *c.server > 0.1f;
        // Skips the label by its length in bytes and puts the month label before the rest, so
        // "今日视频：12.5" becomes "本月视频：12.5". Without a server value the month falls back to its own
        // local count of 40, not to the 3 of the day.
        EXPECT_EQ(Text("List/adCountMonthText"),
                  server
                      ? std::string("本月视频：") + (c.expected + std::string("今日视频：").size())
                      : std::string("本月视频：40"))
            << c.label;
    }
}

TEST_F(PanelTest, TheFinishTimeLineEndsAfterItsBreakWithoutAReport) {
    Show();
    panel->UpdateUI();  // the first showing's refresh came before the widgets were looked up
    // The label and its line break stay even when no time is stored, so the text keeps its two
    // lines.
    EXPECT_EQ(Text("List/finishTimeText"), "完成时间：\n");
    PrefsStore::SetString("FinishTime", "2024-01-31 09:59:58");
    panel->UpdateUI();
    EXPECT_EQ(Text("List/finishTimeText"), "完成时间：\n2024-01-31 09:59:58");
    EXPECT_TRUE(log->Has("完成时间：2024-01-31 09:59:58,Wednesday, 31 January 2024"));
}

TEST_F(PanelTest, EveryPriceLogLineNamesWhatItShows) {
    Show();
    panel->ShowEcpm(12.5, 30.25);
    EXPECT_TRUE(log->Has("ShowEcpm ecpm 12.5"));
    for (const std::string& line : log->Texts()) {
        // True for a line made up of digits, points and minus signs alone, which would not tell a
        // reader which price it is.
        const bool bare =
            !line.empty() && line.find_first_not_of("0123456789.-") == std::string::npos;
        EXPECT_FALSE(bare) << "a bare number in the log: " << line;
    }
}

TEST_F(PanelTest, PricesAreHiddenWithoutPriceDisplay) {
    PrefsStore::SetString("lastEcpmKey", "12.50");
    // Mode 4 has isShowEcpm off, so both price texts stay empty although a last price is stored.
    Show(4);
    EXPECT_EQ(Text("List/ecpmText"), "");
    EXPECT_EQ(Text("List/ecpmTotalText"), "");
}

TEST_F(PanelTest, TheServersMonthTotalIsShownWithTwoDecimals) {
    // The server's total is a float and is rounded for display, 19.754 to 19.75. The last price is
    // stored as text and shown as it is.
    PrefsStore::SetFloat("MonthTotal", 19.754f);
    PrefsStore::SetString("lastEcpmKey", "7.25");
    Show();
    EXPECT_EQ(Text("List/ecpmText"), "当前单价：7.25");
    EXPECT_EQ(Text("List/ecpmTotalText"), "本月总价：19.75");
}

TEST_F(PanelTest, WithoutTheServersTotalTheLocalMonthSumIsShown) {
    PrefsStore::SetString("MonthEcpmKey202401", "250.26");
    Show();
    EXPECT_EQ(Text("List/ecpmTotalText"), "本月总价：250.26");
    // No last price is stored here, so the panel shows 0.00 instead of an empty value.
    EXPECT_EQ(Text("List/ecpmText"), "当前单价：0.00");
}

TEST_F(PanelTest, InStoreModeThePanelHidesItselfAndLeavesTheInputsUnwired) {
    // Mode 1 sets isTapTap. The panel's set-up ends by hiding the object, and neither input gets a
    // listener.
    Show(1);
    EXPECT_FALSE(panelObject->activeSelf());
    EXPECT_EQ(panel->adInput->onEndEdit.RuntimeListenerCount(), 0);
    EXPECT_EQ(panel->channelInput->onEndEdit.RuntimeListenerCount(), 0);
}

TEST_F(PanelTest, WithSlotEditingTheInputsAreShownAndStartWithTheStoredChannel) {
    // Written before Show because the input takes its first text during set-up.
    PrefsStore::SetString("channel", "shop-7");
    Show(8);
    EXPECT_TRUE(panel->adInput->gameObject()->activeSelf());
    EXPECT_TRUE(panel->channelInput->gameObject()->activeSelf());
    EXPECT_EQ(panel->channelInput->text(), "shop-7");
    // One listener, so one finished edit is handled once.
    EXPECT_EQ(panel->adInput->onEndEdit.RuntimeListenerCount(), 1);
}

TEST_F(PanelTest, WithoutSlotEditingTheInputsAreHidden) {
    // Mode 4 shows the panel but has isEditAdid off, which hides both inputs.
    Show(4);
    EXPECT_FALSE(panel->adInput->gameObject()->activeSelf());
    EXPECT_FALSE(panel->channelInput->gameObject()->activeSelf());
}

TEST_F(PanelTest, TheDeviceLineHoldsTheIdAndTheModel) {
    Show();
    EXPECT_EQ(Text("userIdText"), "device-0001 \n Pixel Test");
}

TEST_F(PanelTest, TheAdButtonStartsAView) {
    Show();
    rt->RunFor(2);
    // With an ad ready the click leads straight to a show instead of a load.
    ads->ready = true;
    panel->adButton->Click();
    EXPECT_EQ(ads->shows, 1);
    // Code listeners are replaced at set-up, so one click is one request.
    EXPECT_EQ(panel->adButton->onClick.RuntimeListenerCount(), 1);
}

TEST_F(PanelTest, TheCurrentTimeFollowsTheDeviceClock) {
    Show();
    Engine::DeviceClock::SetVirtualNow(LocalTime(2024, 1, 31, 21, 5, 9));
    rt->Step(1);
    // The first 19 characters hold date and time, 10 + 1 + 8; what follows them is not compared.
    EXPECT_EQ(Text("List/currentTimeText").substr(0, 19), "2024-01-31 21:05:09");
}

TEST_F(PanelTest, HidingThePanelDoesNotStopTheCountdown) {
    Show();
    manager->TryLoadAd(90);
    // The countdown must not depend on the panel's object being active: its status text still has
    // to change after this line.
    panelObject->SetActive(false);
    const std::string before = Status();
    rt->RunFor(5);
    EXPECT_NE(Status(), before);
}

TEST_F(PanelTest, ShowingThePanelAgainRestartsTheLoopWithTheTimeLeft) {
    Show();
    rt->RunFor(2);
    Engine::PrefsStore::SetString("SavedTime", "20240131100100");  // 10:01:00, a minute away
    panelObject->SetActive(false);
    panelObject->SetActive(true);
    // Less than a minute is left, so hours and minutes are 00. The seconds are not compared
    // because they depend on the time already run.
    EXPECT_EQ(Status().substr(0, 6), "00:00:");
}

TEST_F(PanelTest, TheReportingClientsAnswerRefreshesTheCounters) {
    Show();
    PrefsStore::SetFloat("TodayVideo", 9);
    // Stands for the answer of the reporting client: the panel listens to this static event and
    // reads the preferences again, without a call to UpdateUI.
    Assets::Scripts::NetManager::PanelRefresh.Invoke();
    EXPECT_EQ(Text("List/adCountText"), "今日视频：9");
}

TEST_F(PanelTest, OnAndroidTheStatusBarIsTranslucentWhileThePanelIsShown) {
    Engine::Application::SetIsAndroid(true);
    // Set to true first, so that the false below proves the panel cleared it.
    AndroidStatusBar::SetDimmed(true);
    Show();
    EXPECT_EQ(AndroidStatusBar::statusBarState(), AndroidStatusBar::States::TranslucentOverContent);
    EXPECT_FALSE(AndroidStatusBar::dimmed());
    panelObject->SetActive(false);
    EXPECT_EQ(AndroidStatusBar::statusBarState(), AndroidStatusBar::States::Hidden);
    // The platform flag is static, so it is put back for the tests that follow.
    Engine::Application::SetIsAndroid(false);
}

TEST_F(PanelTest, OffAndroidTheStatusBarIsLeftAlone) {
    Show();
    panelObject->SetActive(false);
    // Neither showing nor hiding touches the bar, so it keeps the state it had before the panel
    // existed.
    EXPECT_EQ(AndroidStatusBar::statusBarState(), AndroidStatusBar::States::Unknown);
}

TEST_F(PanelTest, ShowEcpmWritesBothPricesInOperatorModeOnly) {
    Show(8);
    // Both prices are rounded to two decimals: 12.345 gives 12.35, and 99.999 carries over to
    // 100.00.
    panel->ShowEcpm(12.345, 99.999);
    EXPECT_EQ(Text("List/ecpmText"), "当前单价：12.35");
    EXPECT_EQ(Text("List/ecpmTotalText"), "本月总价：100.00");
    facade->isShowEcpm = false;
    panel->ShowEcpm(1, 2);
    // With price display off the call returns without writing, so the old text stays and is
    // neither replaced by 1.00 nor cleared.
    EXPECT_EQ(Text("List/ecpmText"), "当前单价：12.35");
}

TEST_F(PanelTest, UpdateAdTextShowsTheCurrentSlot) {
    Show();
    panel->UpdateAdText();
    EXPECT_EQ(Text("adIndexText"), kSlot);
}

// Built without the shell fixture, so there is no ad manager and no facade. Showing the panel must
// still register it as the instance, while the counters are not refreshed.
TEST(PanelAlone, WithoutTheLoopShowingThePanelDoesNothing) {
    Engine::HeadlessRuntime rt;
    Engine::LogCapture log;
    auto object = Engine::GameObject::Create("VipPanel");
    auto panel = object->AddComponent<VipPanel>();
    rt.Step(2);
    EXPECT_EQ(VipPanel::instance(), panel);
    EXPECT_FALSE(log.HasFragment("今日视频："));
}

}  // namespace

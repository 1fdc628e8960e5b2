#pragma once
// The ad shell's pieces in a headless runtime, with an ad SDK double instead of the mediation
// adapter so that every load, show and close is in the test's hands:
//   facade (SimpleSdkManager + FakeAds on one object; its start step runs at the first frame
//   unless held), AdManager, and an operator panel built with the child paths the panel looks
//   up. The device clock starts at 2024-01-31 10:00:00 local time; the settings store is the
//   in-memory one, empty.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/log/Log.h"
#include "engine/time/DeviceClock.h"
#include "engine/ui/UiElements.h"
#include "src/ads/AdManager.h"
#include "src/ads/AdsSDKBase.h"
#include "src/ads/SimpleSdkManager.h"
#include "src/ads/VipPanel.h"

// An ad SDK that records what it is asked and shows nothing by itself.
class FakeAds : public AdsSDKBase {
  public:
    int plainInits = 0;
    int configInits = 0;
    std::shared_ptr<AdConfig> initWith;
    int loads = 0;
    int shows = 0;
    int bannerLoads = 0;
    int bannerShows = 0;
    bool ready = false;
    bool bannerReady = false;
    AdCallback lastCallback;

    void Init() override { ++plainInits; }
    void Init(std::shared_ptr<AdConfig> adConfig) override {
        ++configInits;
        initWith = adConfig;
        AdsSDKBase::Init(std::move(adConfig));
    }
    bool IsRewardAdReady() override { return ready; }
    void LoadRewardAd() override { ++loads; }
    void ShowRewardAd(std::string) override {
        ++shows;
        ready = false;
    }
    void ShowRewardAd(std::string pos, AdCallback callBack) override {
        lastCallback = std::move(callBack);
        ShowRewardAd(std::move(pos));
    }
    bool IsBannerAdReady() override { return bannerReady; }
    void LoadBannerAd() override { ++bannerLoads; }
    void ShowBannerAd(std::string) override { ++bannerShows; }
    // The view's end as the adapter reports it: the callback, then the facade's close report.
    void Close(bool isReward, double ecpm, const std::string& network = "chuanshanjia",
               const std::string& adid = "957381264");
};

// A local time of the test calendar.
[[nodiscard]] Engine::DeviceClock::TimePoint LocalTime(int year, int month, int day, int hour,
                                                       int minute, int second);

class AdShellFixture : public ::testing::Test {
  protected:
    static constexpr const char* kSlot = "102715096";

    void SetUp() override;
    void TearDown() override;

    // The three objects; the facade's start step is held back when `holdFacadeStart`, and its
    // flags are then those of `mode` (operator mode with slot editing and prices by default).
    void BuildAll(bool holdFacadeStart = true, bool panelShown = true, int mode = 8);
    // The facade object with FakeAds (first) and the facade.
    void BuildFacade(bool holdStart);
    void BuildManager();
    // The panel object with every widget at its child path (created shown: its creation and
    // enable steps run at once); `shown` false hides it right after.
    void BuildPanel(bool shown = true);
    // An ad configuration asset with one row for the running package in mode `sdkConfig`.
    void UseConfigRow(int sdkConfig, const std::string& channelName = "vip_default");

    [[nodiscard]] std::string Status() const { return panel->adStatusText->text(); }
    [[nodiscard]] Engine::Ref<Engine::Text> PanelText(const std::string& path) const;

    std::unique_ptr<Engine::HeadlessRuntime> rt;
    std::unique_ptr<Engine::LogCapture> log;
    Engine::Ref<Engine::GameObject> facadeObject;
    Engine::Ref<FakeAds> ads;
    Engine::Ref<SimpleSdkManager> facade;
    Engine::Ref<AdManager> manager;
    Engine::Ref<Engine::GameObject> panelObject;
    Engine::Ref<VipPanel> panel;
};

#include "tests/ads/AdShellFixture.h"

#include "engine/app/Application.h"
#include "engine/prefs/PrefsStore.h"
#include "src/ads/DecimalText.h"
#include "src/services/AndroidToast.h"
#include "src/services/NetManager.h"
#include "src/standins/stats/UsageStatsSdk.h"
#include "src/standins/statusbar/AndroidStatusBar.h"

void FakeAds::Close(bool isReward, double ecpm, const std::string& network,
                    const std::string& adid) {
    if (lastCallback) lastCallback(isReward);
    if (auto sdk = SimpleSdkManager::instance())
        sdk->OnAdsCloseCallBack(isReward, ecpm, network, adid);
}

Engine::DeviceClock::TimePoint LocalTime(int year, int month, int day, int hour, int minute,
                                         int second) {
    return Engine::DeviceClock::FromLocal({year, month, day, hour, minute, second, 0});
}

void AdShellFixture::SetUp() {
    if (Engine::PrefsStore::IsOpen()) Engine::PrefsStore::Close();
    Engine::PrefsStore::DeleteAll();
    DecimalText::SetDecimalSeparator(".");
    Standins::Stats::UsageStatsSdk::Reset();
    AndroidStatusBar::ResetForTesting();
    Assets::Scripts::Tools::AndroidToast::ResetForTesting();
    Engine::Application::SetIdentifier("com.example.match3.vip");
    Engine::Application::SetDeviceUniqueIdentifier("device-0001");
    Engine::Application::SetDeviceModel("Pixel Test");
    // No report leaves the machine: a closed local port.
    Assets::Scripts::NetManager::Configure(
        Assets::Scripts::NetManager::Settings{"http://127.0.0.1:9", "test-token"});
    log = std::make_unique<Engine::LogCapture>();
    rt = std::make_unique<Engine::HeadlessRuntime>(Engine::HeadlessOptions{
        .step = 0.1, .seed = 7, .startTime = LocalTime(2024, 1, 31, 10, 0, 0)});
}

void AdShellFixture::TearDown() {
    rt.reset();
    log.reset();
    DecimalText::SetDecimalSeparator("");
    Engine::PrefsStore::DeleteAll();
    AndroidStatusBar::ResetForTesting();
    Engine::Application::SetDeviceUniqueIdentifier("");
    Engine::Application::SetDeviceModel("");
}

void AdShellFixture::BuildAll(bool holdFacadeStart, bool panelShown, int mode) {
    BuildFacade(holdFacadeStart);
    if (holdFacadeStart) SimpleSdkManager::ChangeTalvexConfig(facade, mode);
    BuildManager();
    BuildPanel(panelShown);
}

void AdShellFixture::BuildFacade(bool holdStart) {
    facadeObject = Engine::GameObject::Create("SdkManager");
    ads = facadeObject->AddComponent<FakeAds>();
    ads->RewardedAdid = kSlot;
    facade = facadeObject->AddComponent<SimpleSdkManager>();
    facade->adsSdk = ads;
    if (holdStart) facade->SetEnabled(false);
}

void AdShellFixture::BuildManager() {
    manager = Engine::GameObject::Create("AdManager")->AddComponent<AdManager>();
}

namespace {

template <class T>
Engine::Ref<T> Widget(const Engine::Ref<Engine::GameObject>& parent, const std::string& name) {
    return Engine::GameObject::Create(name, parent)->AddComponent<T>();
}

}  // namespace

void AdShellFixture::BuildPanel(bool shown) {
    panelObject = Engine::GameObject::Create("VipPanel");
    auto list = Engine::GameObject::Create("List", panelObject);
    for (const char* name : {"adCountText", "adCountMonthText", "ecpmText", "ecpmTotalText",
                             "finishTimeText", "currentTimeText"})
        (void)Widget<Engine::Text>(list, name);
    for (const char* name : {"userIdText", "adStatusText", "adMessageText", "adIndexText"})
        (void)Widget<Engine::Text>(panelObject, name);
    (void)Widget<Engine::InputField>(panelObject, "adInput");
    (void)Widget<Engine::InputField>(panelObject, "channelInput");
    (void)Widget<Engine::Button>(panelObject, "adButton");
    panel = panelObject->AddComponent<VipPanel>();
    if (!shown) panelObject->SetActive(false);
}

void AdShellFixture::UseConfigRow(int sdkConfig, const std::string& channelName) {
    auto slots = std::make_shared<AdSlotManager>();
    auto row = std::make_shared<AdConfig>();
    row->packageName = Engine::Application::identifier();
    row->channelName = channelName;
    row->AppID = "5318299";
    row->RewardedAdid = kSlot;
    row->sdkConfig = sdkConfig;
    slots->adSlots.push_back(row);
    facade->adSoltManager = slots;
}

Engine::Ref<Engine::Text> AdShellFixture::PanelText(const std::string& path) const {
    return panelObject->Find(path)->GetComponent<Engine::Text>();
}

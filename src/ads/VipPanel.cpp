/*
 * Turns the ad loop's counters, stored preference values and the facade's flags into the panel's
 * texts, and passes button clicks and finished edits back to AdManager. Figures kept in
 * preferences take precedence over the manager's own, which serve as the fallback. Methods fetch
 * the facade and the manager when they run and test for none, so the panel still works in part
 * without them. The first OnEnable comes before Start has looked up the widgets, so its UpdateUI
 * reaches only those set in the scene data; the others are filled by a later showing or
 * PanelRefresh.
 */
#include "src/ads/VipPanel.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "engine/app/Application.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/time/DeviceClock.h"
#include "src/ads/AdManager.h"
#include "src/ads/DecimalText.h"
#include "src/ads/SimpleSdkManager.h"
#include "src/match3/AdSeam.h"
#include "src/services/DeviceTool.h"
#include "src/services/LocalTimeText.h"
#include "src/services/NetManager.h"
#include "src/services/SaveTime.h"
#include "src/standins/statusbar/AndroidStatusBar.h"
#include "src/utilities/FormatText.h"

namespace {

using Engine::PrefsStore;

// The local date in the long date form of the device's (invariant) locale:
// "Wednesday, 31 January 2024".
std::string LongDate(const Engine::LocalDateTime& t) {
    // The weekday's c_encoding counts from Sunday as 0, so the table must start there: 31 January
    // 2024 gives 3, "Wednesday".
    static constexpr std::array<const char*, 7> kDays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
    static constexpr std::array<const char*, 12> kMonths{
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    const std::chrono::year_month_day ymd{std::chrono::year(t.year),
                                          std::chrono::month(static_cast<unsigned>(t.month)),
                                          std::chrono::day(static_cast<unsigned>(t.day))};
    const std::chrono::weekday weekday{std::chrono::sys_days(ymd)};
    char text[64];
    // Months count from 1 and the table from 0, hence the subtraction; at() throws on a month
    // outside 1 to 12. The longest result with a four-digit year, such as "Wednesday, 30 September
    // 2024", has 28 characters and fits the buffer.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d", kDays.at(weekday.c_encoding()), t.day,
                  kMonths.at(static_cast<std::size_t>(t.month - 1)), t.year);
    return text;
}

// The component T of the child at `path`, or none.
template <class T>
Engine::Ref<T> ChildComponent(const Engine::GameObject& root, std::string_view path) {
    Engine::Ref<Engine::GameObject> child = root.Find(path);
    return child ? child->GetComponent<T>() : Engine::Ref<T>();
}

template <class T>
void TakeIfEmpty(Engine::Ref<T>& field, const Engine::GameObject& root, std::string_view path) {
    // A widget set in the scene data is kept; a missing child leaves the field none, which
    // SetIfPresent later tolerates.
    if (!field) field = ChildComponent<T>(root, path);
}

void SetIfPresent(const Engine::Ref<Engine::Text>& text, std::string value) {
    if (text) text->SetText(std::move(value));
}

// A server count above 0.1 is shown instead of the local count.
std::string CountText(const char* label, const char* serverKey, std::int32_t localCount) {
    // A stored 0 counts as no server figure: with 9 local views it shows 9, while a stored 12
    // shows 12. The server figure wins even when the local count is larger.
    const float server = PrefsStore::GetFloat(serverKey, 0);
    if (PrefsStore::HasKey(serverKey) && server > 0.1f) return label + DecimalText::Plain(server);
    return label + std::to_string(localCount);
}

std::string Number(float value) {
    return Framework::FormatText("{0}", {value});
}

std::string Number(double value) {
    return Framework::FormatText("{0}", {value});
}

}  // namespace

// ---- lifecycle ----

void VipPanel::Awake() {
    _instance = Engine::RefTo(this);
    // The function asks for the instance at each call instead of capturing this panel, so it
    // follows a panel created later and returns none when there is none.
    AdSeam::vipPanel = [] {
        Engine::Ref<VipPanel> panel = instance();
        return panel ? panel->gameObject() : Engine::Ref<Engine::GameObject>();
    };
    // The subscription captures a plain this, so its connection is kept in refresh_ for OnDestroy
    // to give up, and the handler checks that the panel is alive before touching widgets.
    refresh_ = Assets::Scripts::NetManager::PanelRefresh.Subscribe([this] {
        if (IsAlive()) UpdateUI();
    });
}

void VipPanel::OnDestroy() {
    refresh_ = Engine::Connection();
}

void VipPanel::Start() {
    const Engine::GameObject& root = *gameObject();
    TakeIfEmpty(adButton, root, "adButton");
    if (adButton) {
        // Listeners already on the button are dropped first, so that one click asks for one ad.
        adButton->onClick.RemoveAllListeners();
        adButton->onClick.AddListener([this] { PlayAd(); });
    }
    LookUpWidgets();
    Engine::Ref<SimpleSdkManager> sdk = SimpleSdkManager::instance();
    // The facade's flags are final only after its own start step has applied the mode table, so
    // this test relies on that step having run. The return leaves the inputs unwired, the device
    // line unwritten and the server unasked.
    if (sdk && sdk->isTapTap) {
        gameObject()->SetActive(false);
        return;
    }
    WireInputs();
    SetIfPresent(userIdText,
                 DeviceTool::GetDeviceUniqueIdentifier() + " \n " + DeviceTool::GetDeviceModel());
    if (auto text = ChildComponent<Engine::Text>(root, "List/ecpmText")) ecpmText = text;
    if (auto text = ChildComponent<Engine::Text>(root, "List/ecpmTotalText")) ecpmTotalText = text;
    AskServerData();
    UpdateEcpmText();
}

void VipPanel::LookUpWidgets() {
    const Engine::GameObject& root = *gameObject();
    TakeIfEmpty(adStatusText, root, "adStatusText");
    TakeIfEmpty(adMessageText, root, "adMessageText");
    TakeIfEmpty(adIndexText, root, "adIndexText");
    TakeIfEmpty(userIdText, root, "userIdText");
    TakeIfEmpty(adInput, root, "adInput");
    TakeIfEmpty(channelInput, root, "channelInput");
    TakeIfEmpty(adCountText, root, "List/adCountText");
    TakeIfEmpty(currentTimeText, root, "List/currentTimeText");
    TakeIfEmpty(finishTimeText, root, "List/finishTimeText");
    TakeIfEmpty(adCountMonthText, root, "List/adCountMonthText");
}

void VipPanel::WireInputs() {
    Engine::Ref<SimpleSdkManager> sdk = SimpleSdkManager::instance();
    // A missing facade counts as not editable, so both inputs are hidden.
    const bool editable = sdk && sdk->isEditAdid;
    if (!editable) {
        if (adInput) adInput->gameObject()->SetActive(false);
        if (channelInput) channelInput->gameObject()->SetActive(false);
        return;
    }
    Engine::Ref<AdManager> manager = AdManager::instance();
    if (adInput) {
        adInput->gameObject()->SetActive(true);
        // The listener keeps the manager found during set-up; if there was none, the edit is
        // dropped. It runs when editing ends, so CommitAdIndex gets the whole text and not each
        // keystroke.
        adInput->onEndEdit.AddListener([manager](const std::string& text) {
            if (manager) manager->CommitAdIndex(text);
        });
    }
    if (channelInput) {
        channelInput->gameObject()->SetActive(true);
        channelInput->SetText(PrefsStore::GetString("channel", ""));
        channelInput->onEndEdit.AddListener([manager](const std::string& text) {
            if (manager) manager->CommitAdChannel(text);
        });
    }
}

void VipPanel::AskServerData() {
    Engine::Ref<SimpleSdkManager> sdk = SimpleSdkManager::instance();
    if (sdk && sdk->netManager) sdk->netManager->GetServerData();
}

void VipPanel::OnEnable() {
    Engine::Ref<AdManager> manager = AdManager::instance();
    if (!manager) return;
    // The counters must be reloaded before UpdateUI, which reads playAdCount and playAdMonthCount
    // from the manager.
    manager->ReLoadAdCount();
    UpdateUI();
    manager->TryLoadAd(SaveTime::LoadTime());
    Engine::Ref<SimpleSdkManager> sdk = SimpleSdkManager::instance();
    if (!sdk || !sdk->isVip) return;
    // Comes before the netManager test, so the status bar changes even when reporting is off.
    isOpenState(true);
    if (!sdk->netManager) return;
    Engine::Log::Info("lastEcpm " + Number(manager->lastEcpm));
    // For example, a last price of 35.5 with 0 views today asks the server; the same price with 3
    // views does not.
    if (manager->lastEcpm > 0 && manager->playAdCount == 0) sdk->netManager->GetServerData();
}

void VipPanel::OnDisable() {
    Engine::Ref<SimpleSdkManager> sdk = SimpleSdkManager::instance();
    if (sdk && sdk->isVip) isOpenState(false);
}

void VipPanel::Update() {
    SetIfPresent(currentTimeText, LocalNowText());
}

// ---- texts ----

void VipPanel::UpdateUI() {
    Engine::Ref<AdManager> manager = AdManager::instance();
    // Without a manager the local counts are 0, but CountText can still show stored server counts.
    const std::int32_t today = manager ? manager->playAdCount : 0;
    const std::int32_t month = manager ? manager->playAdMonthCount : 0;
    SetIfPresent(adCountText, CountText("今日视频：", "TodayVideo", today));
    SetIfPresent(adCountMonthText, CountText("本月视频：", "MonthVideo", month));
    const std::string finishTime = PrefsStore::GetString("FinishTime", "");
    SetIfPresent(finishTimeText, "完成时间：\n" + finishTime);
    // Each log line gives the stored server value first and the local count after the comma,
    // whichever of them the panel shows.
    Engine::Log::Info("今日视频：" + Number(PrefsStore::GetFloat("TodayVideo", 0)) + "," +
                      std::to_string(today));
    Engine::Log::Info("本月视频：" + Number(PrefsStore::GetFloat("MonthVideo", 0)) + "," +
                      std::to_string(month));
    Engine::Log::Info("完成时间：" + finishTime + "," + LongDate(Engine::DeviceClock::LocalNow()));
}

void VipPanel::UpdateEcpmText() {
    Engine::Ref<SimpleSdkManager> sdk = SimpleSdkManager::instance();
    if (!sdk || !sdk->isShowEcpm) {
        // The texts are emptied, not just left alone, so prices written earlier disappear.
        SetIfPresent(ecpmText, "");
        SetIfPresent(ecpmTotalText, "");
        return;
    }
    Engine::Ref<AdManager> manager = AdManager::instance();
    const std::string lastKey = manager ? manager->lastEcpmKey : std::string("lastEcpmKey");
    const double lastEcpm = manager ? manager->lastEcpm : 0;
    const double monthEcpm = manager ? manager->monthEcpm : 0;
    // A stored price is shown exactly as its text stands; only the manager's fallback is
    // formatted, so 35.5 becomes "35.50". The month's total below gets two decimals from either
    // source.
    SetIfPresent(ecpmText,
                 "当前单价：" + (PrefsStore::HasKey(lastKey) ? PrefsStore::GetString(lastKey)
                                                             : DecimalText::Fixed2(lastEcpm)));
    SetIfPresent(ecpmTotalText,
                 "本月总价：" + DecimalText::Fixed2(PrefsStore::HasKey("MonthTotal")
                                                        ? PrefsStore::GetFloat("MonthTotal", 0)
                                                        : monthEcpm));
    Engine::Log::Info("当前单价：" + Number(PrefsStore::GetFloat(lastKey, 0)) + "," +
                      DecimalText::Fixed2(lastEcpm));
    Engine::Log::Info("本月总价：" + Number(PrefsStore::GetFloat("MonthTotal", 0)) + "," +
                      Number(monthEcpm));
}

void VipPanel::UpdateAdText() {
    Engine::Ref<SimpleSdkManager> sdk = SimpleSdkManager::instance();
    if (sdk && sdk->adsSdk) SetIfPresent(adIndexText, sdk->adsSdk->RewardedAdid);
}

void VipPanel::ShowEcpm(double ecpm, double totalEcpm) {
    Engine::Log::Info("ShowEcpm ecpm " + Number(ecpm));
    Engine::Ref<SimpleSdkManager> sdk = SimpleSdkManager::instance();
    // Stricter than UpdateEcpmText, which does not ask for isVip. A missing ecpmText also stops
    // the total from being written. The prices come from the caller and are not stored here, so
    // the next UpdateEcpmText replaces them with its own figures.
    if (!sdk || !sdk->isVip || !sdk->isShowEcpm || !ecpmText) return;
    ecpmText->SetText("当前单价：" + DecimalText::Fixed2(ecpm));
    const std::string total = "本月总价：" + DecimalText::Fixed2(totalEcpm);
    SetIfPresent(ecpmTotalText, total);
    Engine::Log::Info(total);
}

void VipPanel::isOpenState(bool show) {
    // On other platforms the call does nothing, so OnEnable and OnDisable need no platform test of
    // their own.
    if (!Engine::Application::isAndroid()) return;
    if (show) {
        AndroidStatusBar::SetDimmed(false);
        AndroidStatusBar::SetStatusBarState(AndroidStatusBar::States::TranslucentOverContent);
    } else {
        AndroidStatusBar::SetStatusBarState(AndroidStatusBar::States::Hidden);
    }
}

void VipPanel::PlayAd() {
    Engine::Ref<AdManager> manager = AdManager::instance();
    // Without a manager the click only logs an error; the panel never asks the facade for an ad
    // directly.
    if (!manager) {
        Engine::Log::Error("VipPanel: no AdManager for the ad button");
        return;
    }
    manager->PlayVideoAd();
}

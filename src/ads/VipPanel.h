#pragma once
// The operator panel: today's and this month's views, the last ad's price and the month's
// total, the time of the last accepted report, the current time, the device's id and model,
// the reward-ad loop's status line, the ad button and, with the facade's isEditAdid, the inputs
// of the reward slot id and the channel.
//
// A behaviour on the panel's scene object; its creation step registers it as the one panel
// (the last one created wins). Widgets left empty in the scene data are looked up after
// creation by child path: "List/adCountText", "List/adCountMonthText" (optional), "userIdText",
// "List/ecpmText" and "List/ecpmTotalText" (taken whenever the child exists), "adStatusText",
// "adMessageText", "adIndexText", "List/finishTimeText", "List/currentTimeText", "adInput",
// "channelInput", "adButton". Every write to a missing widget is skipped.
//
// Lifecycle: the enable step (each showing, the first one before the set-up) refreshes the
// loop's counters, UpdateUI, restarts the loop with the rest of the waiting period and, in
// operator mode, makes the status bar translucent and fetches the server's data when a price
// is known but no view is counted today. The set-up (Start) wires the widgets; with the
// facade's isTapTap the panel hides itself. The disable step hides the status bar (operator
// mode). Every frame writes the current time. The reporting client's PanelRefresh refreshes
// the counters.
//
// Texts, exactly: "今日视频：" + count, "本月视频：" + count, "完成时间：\n" + time,
// "当前单价：" + price, "本月总价：" + price, the id line "<unique id> \n <model>".
// Threads: main loop only.

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/ui/UiElements.h"

class VipPanel : public Engine::Behaviour {
  public:
    // The one panel (none before its object was created or after it was destroyed).
    [[nodiscard]] static Engine::Ref<VipPanel> instance() noexcept { return _instance; }

    // ---- widgets (scene data, or looked up by child path) ----
    Engine::Ref<Engine::Text> adCountText;
    Engine::Ref<Engine::Text> adCountMonthText;
    Engine::Ref<Engine::Text> userIdText;
    Engine::Ref<Engine::Text> ecpmText;
    Engine::Ref<Engine::Text> ecpmTotalText;
    Engine::Ref<Engine::Text> adStatusText;
    Engine::Ref<Engine::Text> adMessageText;
    Engine::Ref<Engine::Text> adIndexText;
    Engine::Ref<Engine::Text> finishTimeText;
    Engine::Ref<Engine::Text> currentTimeText;
    Engine::Ref<Engine::InputField> adInput;
    Engine::Ref<Engine::InputField> channelInput;
    Engine::Ref<Engine::Button> adButton;

    // Today's and this month's views (server counts above 0.1 preferred) and the report time.
    void UpdateUI();
    // The prices, or empty texts when the facade's isShowEcpm is off.
    void UpdateEcpmText();
    // The slot text <- the SDK's current reward slot id.
    void UpdateAdText();
    // On Android only: true makes the status bar translucent and undimmed, false hides it.
    void isOpenState(bool isShowStatusBar);
    // Shows two prices (operator mode with prices only).
    void ShowEcpm(double ecpm, double totalEcpm);
    // The ad button: AdManager's PlayVideoAd.
    void PlayAd();
    // Does nothing.
    void Close() {}

  protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void LookUpWidgets();
    void WireInputs();
    void AskServerData();

    static inline Engine::Ref<VipPanel> _instance;

    // Kept with the data; nothing reads or writes them.
    bool isShowStatusBar = false;
    std::int32_t count = 0;
    Engine::Connection refresh_;
};

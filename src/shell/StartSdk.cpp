#include "src/shell/StartSdk.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "src/ads/SimpleSdkManager.h"
#include "src/ads/VipPanel.h"
#include "src/shell/SceneCtroller.h"

void StartSdk::Start() {
    if (SceneCtroller::InstanceNotAutoCreate() != nullptr) return;
    Engine::Log::Info("InstanceNotAutoCreate = null");
    SceneCtroller::Instance().Init();
}

void StartSdk::ShowPanel(bool show) {
    Engine::Ref<SimpleSdkManager> sdk = SimpleSdkManager::instance();
    if (!sdk || !sdk->isVip) return;
    Engine::Ref<VipPanel> panel = VipPanel::instance();
    if (!panel) return;
    panel->gameObject()->SetActive(show);
}

void StartSdk::StartGame() {
    ShowPanel(false);
}

void StartSdk::BackHome() {
    ShowPanel(true);
}

void StartSdk::OnEnable() {
    ShowPanel(true);
}

void StartSdk::OnDisable() {
    ShowPanel(false);
}

#include "src/shell/ShellSession.h"

#include "src/shell/AdShell.h"
#include "src/shell/ShellScenes.h"
#include "src/standins/mediation/MediationSdk.h"
#include "src/standins/stats/UsageStatsSdk.h"
#include "src/standins/statusbar/AndroidStatusBar.h"

ShellSession::ShellSession(const HeadlessSession::Settings& settings) {
    Standins::Mediation::MediationSdk::Reset();
    Standins::Stats::UsageStatsSdk::Reset();
    AndroidStatusBar::ResetForTesting();
    ShellScenes::RegisterKinds();
    session_ = std::make_unique<HeadlessSession>(settings);
    AdShell::RegisterAssets(settings.assetDir);
    ShellScenes::WrapGameScenes(settings.assetDir);
}

ShellSession::~ShellSession() = default;

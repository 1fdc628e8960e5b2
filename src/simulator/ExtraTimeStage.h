#pragma once
// The runtime of a game with the extra-time ad: the whole application (the puzzle with the ad
// shell: the package's ad configuration, the facade, the adapter, the reward-ad loop and the
// simulated mediation SDK with its scripted viewer), so the bot's "+120 s" press runs the real
// path.
//
// Before the first game, ConfigureServices hands the services' settings on with two changes
// for a simulated run: the network clock is not asked (every game reads the device clock,
// which starts at a fixed instant, so a seed plays the same games), and reports are posted only
// when a reporting server was configured (MATCH3_SERVER_URL or "serverUrl" in the settings
// file); otherwise the reporting client gets no address (its requests fail at once, without
// leaving the process) and the facade's reporting is switched off after every frame.

#include <memory>
#include <optional>
#include <string>

#include "src/match3/autoplay/Autoplay.h"
#include "src/shell/ShellSession.h"

class ExtraTimeStage final : public AutoplayStage {
  public:
    // Throws as ShellSession.
    explicit ExtraTimeStage(const HeadlessSession::Settings& settings);

    // Loads and hands on the settings; the error text when they are broken.
    [[nodiscard]] static std::optional<std::string> ConfigureServices();
    // Whether the views' reports are posted (set by ConfigureServices).
    [[nodiscard]] static bool ReportsPosted() noexcept { return reportsPosted_; }
    static void SetReportsPosted(bool posted) noexcept { reportsPosted_ = posted; }

    Engine::HeadlessRuntime& runtime() noexcept override { return shell_.runtime(); }
    void AfterFrame() override;
    bool RewardAdReady() override;

  private:
    ShellSession shell_;
    static inline bool reportsPosted_ = false;
};

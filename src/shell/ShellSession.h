#pragma once
// One headless run of the whole application: the game's session (runtime, store, the puzzle's
// assets and scenes) with the ad shell put in (the ad assets and the ad scene, StartSdk on the
// game scenes' home screens). The stand-ins' process state (mediation SDK, usage statistics,
// status bar) starts fresh. Only one may exist at a time.

#include <memory>

#include "src/match3/program/HeadlessSession.h"

class ShellSession {
  public:
    // Throws SceneDataError, GameDataError, AdConfigError, SimulationConfigError.
    explicit ShellSession(const HeadlessSession::Settings& settings);
    ~ShellSession();
    ShellSession(const ShellSession&) = delete;
    ShellSession& operator=(const ShellSession&) = delete;

    [[nodiscard]] HeadlessSession& session() noexcept { return *session_; }
    [[nodiscard]] Engine::HeadlessRuntime& runtime() noexcept { return session_->runtime(); }

  private:
    std::unique_ptr<HeadlessSession> session_;
};

#pragma once
// The home screen's link to the ad layer: its start step makes sure SceneCtroller exists (and
// so that the ad scene is loaded, once per process); in operator mode (the facade's isVip) the
// operator panel follows the home screen: shown when StartSdk is enabled or BackHome is
// called, hidden when it is disabled or StartGame is called. Without a facade, outside
// operator mode, or without a panel, the panel is left alone.
// Log line (info) when it creates the controller: "InstanceNotAutoCreate = null".
// Main thread only.

#include "engine/core/Behaviour.h"

class StartSdk : public Engine::Behaviour {
  public:
    // For the control that starts a game: hides the panel (operator mode).
    void StartGame();
    // For the control that returns home: shows the panel (operator mode).
    void BackHome();

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    static void ShowPanel(bool show);
};

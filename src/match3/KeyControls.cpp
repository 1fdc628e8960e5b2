#include "src/match3/KeyControls.h"

#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "src/match3/GamePause.h"
#include "src/match3/MuteSetting.h"

void KeyControls::Awake() {
    MuteSetting::Load();
}

void KeyControls::Update() {
    using Engine::Input;
    using Engine::KeyCode;
    if (Input::GetKeyDown(KeyCode::P) || Input::GetKeyDown(KeyCode::Space)) GamePause::Toggle();
    if (Input::GetKeyDown(KeyCode::M)) MuteSetting::Toggle();
    if (Input::GetKeyDown(KeyCode::Escape)) {
        if (GamePause::paused())
            GamePause::Resume();
        else if (GamePause::GameRunning())
            GamePause::Pause();
        else if (GamePause::HomeShown())
            Engine::Application::Quit();
    }
    // Until the next key press every step would do nothing: the press brings this one back in
    // its frame.
    PauseUpdates();
    Input::ResumeOnKey(*this);
}

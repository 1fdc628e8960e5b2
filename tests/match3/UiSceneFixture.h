#pragma once
// The UI controller and the sound controller on a small scene built from scene data: the two
// screens, the pulsed texts, a button with its label; a configuration asset holding the sounds.
// No game runs, so each operation can be watched alone.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/log/Log.h"
#include "engine/ui/UiElements.h"
#include "src/match3/GameData.h"
#include "src/match3/SoundController.h"
#include "src/match3/UIController.h"

namespace gameplay_test {

class UiSceneFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] static Engine::Ref<UIController> Ui() { return UIController::instance(); }
    [[nodiscard]] static Engine::Ref<SoundController> Sound() {
        return SoundController::instance();
    }
    // The state the animator of `obj` plays after the next frame.
    [[nodiscard]] std::string StateAfterAFrame(const Engine::Ref<Engine::GameObject>& obj);
    // The number of live sound emitters.
    [[nodiscard]] static int Emitters();
    [[nodiscard]] static Engine::Ref<Engine::GameObject> Find(const std::string& path);

    Engine::HeadlessRuntime rt{Engine::HeadlessOptions{.seed = 3}};
    Engine::LogCapture log;
    std::shared_ptr<GameData> data;
    Engine::Ref<Engine::AudioClip> click;
    Engine::Ref<Engine::AudioClip> bgm;
    Engine::Ref<Engine::AudioClip> jingle;
};

}  // namespace gameplay_test

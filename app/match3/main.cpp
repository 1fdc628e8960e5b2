// The match3 program. For now: the headless runtime with a trivial scene, which exits cleanly.
#include <cstdio>

#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/log/Log.h"

int main() {
    Engine::HeadlessRuntime runtime;
    Engine::SceneManager::Register("Empty", [](Engine::Scene&) {
        Engine::GameObject::Create("Main Camera")->SetTag("MainCamera");
    });
    Engine::SceneManager::LoadScene("Empty");
    runtime.Step(60);
    Engine::Log::Info("headless runtime ran 60 frames");
    return 0;
}

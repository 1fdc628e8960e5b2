#include "src/shell/Sdk.h"

#include "engine/core/GameObject.h"

void Sdk::Awake() {
    _instance = Engine::RefTo(this);
    gameObject()->DontDestroyOnLoad();
}

void Sdk::Start() {
    if (adsSdk) adsSdk->Init();
}

#include "src/shell/ShellScenes.h"

#include "engine/resources/Resources.h"
#include "engine/ui/UiElements.h"
#include "src/ads/AdManager.h"
#include "src/ads/AdSlotManager.h"
#include "src/ads/GroMoreAds.h"
#include "src/ads/SimpleSdkManager.h"
#include "src/ads/VipPanel.h"
#include "src/match3/scenes/Match3Scenes.h"
#include "src/match3/scenes/SceneBuild.h"
#include "src/match3/scenes/SceneComponents.h"
#include "src/match3/scenes/SceneFileCache.h"
#include "src/match3/scenes/SceneValues.h"
#include "src/services/NetManager.h"
#include "src/shell/Sdk.h"
#include "src/shell/StartSdk.h"

namespace {

using nlohmann::json;
using SceneValues::Read;
using Link = std::function<void()>;

template <class T>
ComponentKind Plain() {
    return {{}, [](Engine::GameObject& obj, const json&, SceneBuild&) -> Link {
                obj.AddComponent<T>();
                return {};
            }};
}

// The loaded AdSlotManager called `name`, or none.
std::shared_ptr<AdSlotManager> AdSlotAsset(const std::string& name) {
    for (const auto& asset : Engine::Resources::FindObjectsOfTypeAll<AdSlotManager>())
        if (asset->name() == name) return asset.shared();
    return nullptr;
}

void RegisterFacade() {
    SceneComponents::RegisterKind(
        "SimpleSdkManager",
        {{{"adSoltManager", FieldType::String, true},
          {"isDebug", FieldType::Bool},
          {"isTapTap", FieldType::Bool},
          {"isEditAdid", FieldType::Bool},
          {"isVip", FieldType::Bool},
          {"isShowEcpm", FieldType::Bool},
          {"isPost", FieldType::Bool},
          {"hasBanner", FieldType::Bool},
          {"statsAppKey", FieldType::String},
          {"LOG_TAG", FieldType::String}},
         [](Engine::GameObject& obj, const json& f, SceneBuild& build) -> Link {
             auto sdk = obj.AddComponent<SimpleSdkManager>();
             Read(f, "isDebug", sdk->isDebug);
             Read(f, "isTapTap", sdk->isTapTap);
             Read(f, "isEditAdid", sdk->isEditAdid);
             Read(f, "isVip", sdk->isVip);
             Read(f, "isShowEcpm", sdk->isShowEcpm);
             Read(f, "isPost", sdk->isPost);
             Read(f, "hasBanner", sdk->hasBanner);
             if (f.contains("statsAppKey")) sdk->statsAppKey = f["statsAppKey"].get<std::string>();
             Read(f, "LOG_TAG", sdk->LOG_TAG);
             sdk->adSoltManager = AdSlotAsset(f["adSoltManager"].get<std::string>());
             if (!sdk->adSoltManager)
                 build.Fail("adSoltManager", "no ad configuration asset \"" +
                                                 f["adSoltManager"].get<std::string>() +
                                                 "\" is loaded");
             return {};
         }});
    SceneComponents::RegisterKind("GroMoreAds",
                                  {{{"isDebug", FieldType::Bool},
                                    {"AppId", FieldType::String},
                                    {"RewardedAdid", FieldType::String}},
                                   [](Engine::GameObject& obj, const json& f, SceneBuild&) -> Link {
                                       auto ads = obj.AddComponent<GroMoreAds>();
                                       Read(f, "isDebug", ads->isDebug);
                                       Read(f, "AppId", ads->AppId);
                                       Read(f, "RewardedAdid", ads->RewardedAdid);
                                       return {};
                                   }});
    SceneComponents::RegisterKind("NetManager", Plain<Assets::Scripts::NetManager>());
}

void RegisterShellObjects() {
    SceneComponents::RegisterKind(
        "Sdk",
        {{{"adsSdk", FieldType::ObjectRef}},
         [](Engine::GameObject& obj, const json& f, SceneBuild& build) -> Link {
             auto sdk = obj.AddComponent<Sdk>();
             if (!f.contains("adsSdk")) return {};
             return [sdk, f, &build] {
                 sdk->adsSdk =
                     build.Object(f["adsSdk"].get<std::string>())->GetComponent<AdsSDKBase>();
                 if (!sdk->adsSdk) build.Fail("adsSdk", "the object holds no ad SDK");
             };
         }});
    SceneComponents::RegisterKind("StartSdk", Plain<StartSdk>());
    SceneComponents::RegisterKind(
        "AdManager",
        {{{"delayTime", FieldType::Number, false, "", 0}, {"lastEcpmKey", FieldType::String}},
         [](Engine::GameObject& obj, const json& f, SceneBuild&) -> Link {
             auto manager = obj.AddComponent<AdManager>();
             Read(f, "delayTime", manager->delayTime);
             Read(f, "lastEcpmKey", manager->lastEcpmKey);
             return {};
         }});
    SceneComponents::RegisterKind("VipPanel", Plain<VipPanel>());
}

void RegisterInputField() {
    if (SceneComponents::FindKind("InputField")) return;
    SceneComponents::RegisterKind("InputField",
                                  {{{"text", FieldType::String},
                                    {"characterLimit", FieldType::Integer, false, "", 0},
                                    {"interactable", FieldType::Bool}},
                                   [](Engine::GameObject& obj, const json& f, SceneBuild&) -> Link {
                                       auto input = obj.AddComponent<Engine::InputField>();
                                       if (f.contains("text"))
                                           input->SetText(f["text"].get<std::string>());
                                       Read(f, "characterLimit", input->characterLimit);
                                       Read(f, "interactable", input->interactable);
                                       return {};
                                   }});
}

template <void (StartSdk::*Method)()>
CallKind StartSdkCall() {
    return {"StartSdk", {}, [](Engine::Ref<Engine::GameObject> target, const json&) {
                Engine::Ref<StartSdk> c = target->GetComponent<StartSdk>();
                return std::function<void()>([c] { (*c.*Method)(); });
            }};
}

}  // namespace

void ShellScenes::RegisterKinds() {
    RegisterFacade();
    RegisterShellObjects();
    RegisterInputField();
    SceneComponents::RegisterCall("StartSdk.StartGame", StartSdkCall<&StartSdk::StartGame>());
    SceneComponents::RegisterCall("StartSdk.BackHome", StartSdkCall<&StartSdk::BackHome>());
}

void ShellScenes::AttachStartSdk(Engine::Scene& scene) {
    std::shared_ptr<Engine::GameObject> root = scene.FindRoot(kStartSdkRoot);
    if (!root) return;
    Engine::Ref<Engine::GameObject> placeholder = root->Find(kStartSdkPlaceholder);
    if (!placeholder || placeholder->GetComponent<StartSdk>()) return;
    Engine::Ref<StartSdk> startSdk = placeholder->AddComponent<StartSdk>();
    // After the game's own start (a data listener, so it runs first): a game started from the
    // home screen plays without the operator panel over the board.
    Engine::Ref<Engine::GameObject> play = root->Find(kPlayButton);
    if (auto button = play ? play->GetComponent<Engine::Button>() : Engine::Ref<Engine::Button>())
        button->onClick.AddListener([startSdk] {
            if (startSdk) startSdk->StartGame();
        });
}

void ShellScenes::WrapGameScenes(const std::filesystem::path& assetDir) {
    RegisterKinds();
    for (const std::string name : {Match3Scenes::kGameScene, Match3Scenes::kHomeScene}) {
        // The files the game's own registration has just parsed: kept, not read again.
        std::shared_ptr<const SceneFile> file =
            SceneFileCache::Load(assetDir / "data" / "scenes" / (name + ".json"));
        Match3Scenes::CheckAgainstAssets(*file);
        Engine::SceneManager::Register(name, [file](Engine::Scene& scene) {
            SceneBuild::Build(*file);
            AttachStartSdk(scene);
        });
    }
}

void ShellScenes::RegisterSdkScene(const std::filesystem::path& assetDir) {
    RegisterKinds();
    Match3Scenes::RegisterScene(kSdkScene, assetDir / "data" / "scenes" / "Sdk.json");
}

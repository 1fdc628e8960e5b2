// The operator panel follows the home screen in operator mode only; Sdk registers itself and
// initialises its SDK object.
#include "src/shell/StartSdk.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/headless/HeadlessRuntime.h"
#include "src/ads/SimpleSdkManager.h"
#include "src/ads/VipPanel.h"
#include "src/shell/Sdk.h"

namespace {

// Checks which events of the home screen move the operator panel, and what Sdk does when created
// and at its start step. The fixture builds a facade, a panel and an inactive home object with a
// disabled StartSdk; the tests then switch activity and enabling, call BackHome and StartGame, and
// read the panel's own active flag. The facade's isVip decides whether the panel follows. The
// panel tests step no frames, while the Sdk tests need them for the start step.
class PanelFollowsHomeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // No frame runs here, so StartSdk's start step (the ad scene's load) never comes.
        facade = Engine::GameObject::Create("SdkManager")->AddComponent<SimpleSdkManager>();
        facade->SetEnabled(false);
        facade->isTapTap = false;
        panelObject = Engine::GameObject::Create("VipPanel");
        panelObject->AddComponent<VipPanel>();
        home = Engine::GameObject::Create("StartSdk");
        // Inactive before StartSdk is added, so that adding it does not yet run its enable step;
        // each test chooses that moment by activating the object and enabling the component.
        home->SetActive(false);
        startSdk = home->AddComponent<StartSdk>();
        startSdk->SetEnabled(false);
    }
    Engine::HeadlessRuntime rt;
    Engine::Ref<SimpleSdkManager> facade;
    Engine::Ref<Engine::GameObject> panelObject;
    Engine::Ref<Engine::GameObject> home;
    Engine::Ref<StartSdk> startSdk;
};

TEST_F(PanelFollowsHomeTest, InOperatorModeThePanelIsShownAndHiddenWithTheHomeScreen) {
    facade->isVip = true;
    home->SetActive(true);
    // Hidden by hand, so that only the enable step can be what shows it again.
    panelObject->SetActive(false);
    startSdk->SetEnabled(true);
    EXPECT_TRUE(panelObject->activeSelf());
    home->SetActive(false);
    EXPECT_FALSE(panelObject->activeSelf());
    // The direct call shows the panel even though the home object is still inactive.
    startSdk->BackHome();
    EXPECT_TRUE(panelObject->activeSelf());
    startSdk->StartGame();
    EXPECT_FALSE(panelObject->activeSelf());
}

TEST_F(PanelFollowsHomeTest, OutsideOperatorModeThePanelIsLeftAlone) {
    facade->isVip = false;
    // Both starting states are tried, since a step that forced the panel on would go unseen if it
    // were already shown, and likewise for off.
    for (bool shown : {true, false}) {
        panelObject->SetActive(shown);
        home->SetActive(true);
        startSdk->SetEnabled(true);
        startSdk->BackHome();
        startSdk->StartGame();
        startSdk->SetEnabled(false);
        home->SetActive(false);
        EXPECT_EQ(panelObject->activeSelf(), shown);
    }
}

// Operator mode is on, so the missing panel really matters. The panel goes first and the facade
// later, and the home steps run after each removal; the test passes by reaching its end.
TEST_F(PanelFollowsHomeTest, WithoutAPanelOrAFacadeNothingHappens) {
    facade->isVip = true;
    Engine::DestroyImmediate(Engine::Ref<Engine::Object>(panelObject));
    home->SetActive(true);
    startSdk->SetEnabled(true);
    startSdk->BackHome();
    startSdk->StartGame();
    Engine::DestroyImmediate(Engine::Ref<Engine::Object>(facade->gameObject()));
    startSdk->BackHome();
    startSdk->SetEnabled(false);
    SUCCEED();
}

class InitCounter : public AdsSDKBase {
  public:
    int inits = 0;
    void Init() override { ++inits; }
    using AdsSDKBase::Init;
};

TEST(SdkTest, RegistersItselfSurvivesSceneChangesAndInitialisesItsSdkObject) {
    Engine::HeadlessRuntime rt;
    auto ads = Engine::GameObject::Create("SdkManager")->AddComponent<InitCounter>();
    auto object = Engine::GameObject::Create("Sdk");
    auto sdk = object->AddComponent<Sdk>();
    sdk->adsSdk = ads;
    // Registration happens as the component is added, before any frame has run.
    EXPECT_EQ(Sdk::instance(), sdk);
    EXPECT_TRUE(object->dontDestroyOnLoad());
    EXPECT_EQ(ads->inits, 0);  // at the start step
    rt.Step(2);
    EXPECT_EQ(ads->inits, 1);
}

TEST(SdkTest, WithoutAnSdkObjectTheStartStepDoesNothing) {
    Engine::HeadlessRuntime rt;
    auto first = Engine::GameObject::Create("Sdk")->AddComponent<Sdk>();
    auto second = Engine::GameObject::Create("Sdk2")->AddComponent<Sdk>();
    rt.Step(2);
    EXPECT_EQ(Sdk::instance(), second);  // the last one created
    // The second Sdk takes over the registration without destroying the first.
    EXPECT_TRUE(first);
}

}  // namespace

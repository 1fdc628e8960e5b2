// Where the program plays the phone, the shell installs the simulated Android so that a toast
// asked for by the ad layer appears over the window; elsewhere nothing is installed.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/log/Log.h"
#include "src/services/AndroidToast.h"
#include "src/shell/AdShell.h"
#include "src/standins/JavaBridge.h"
#include "src/standins/SimulatedAndroid.h"
#include "src/standins/ToastOverlay.h"
#include "src/standins/ToastView.h"

using namespace std::chrono_literals;
using Assets::Scripts::Tools::AndroidToast;

namespace {

// Checks that AdShell::InstallPhone acts by platform. On simulated Android, a toast asked for
// through AndroidToast passes the installed JavaBridge to SimulatedAndroid and ends as text in a
// ToastView among the player's behaviours; elsewhere there is neither bridge nor view. Bridge,
// overlay and AndroidToast are reached statically and outlive a test, so they are reset both
// before and after each one.
class PhoneInstall : public ::testing::Test {
  protected:
    void SetUp() override {
        AndroidToast::ResetForTesting();
        Standins::ToastOverlay::Instance().Clear();
        Standins::JavaBridge::Install(nullptr);
    }
    void TearDown() override {
        Standins::JavaBridge::Install(nullptr);
        AndroidToast::ResetForTesting();
        Standins::ToastOverlay::Instance().Clear();
    }
    // Searches the current player's behaviours by type and gives the first match, or an empty
    // reference when there is none, which the second test relies on.
    [[nodiscard]] static Engine::Ref<Standins::ToastView> View() {
        for (const auto& b : Engine::Player::Current().behaviours())
            if (auto v = std::dynamic_pointer_cast<Standins::ToastView>(b))
                return Engine::Ref<Standins::ToastView>(v);
        return {};
    }
};

}  // namespace

TEST_F(PhoneInstall, OnThePhoneAToastShowsInTheToastView) {
    Engine::HeadlessRuntime rt{Engine::HeadlessOptions{.step = 0.05, .seed = 1, .isAndroid = true}};
    AdShell::InstallPhone(rt.player());
    auto view = View();
    ASSERT_TRUE(view);
    AndroidToast::ShowToast("预计本次获得 0.25米");
    ASSERT_TRUE(Standins::JavaBridge::IsInstalled());
    auto* android = dynamic_cast<Standins::SimulatedAndroid*>(&Standins::JavaBridge::Current());
    ASSERT_NE(android, nullptr);
    // The toast may still be waiting on the simulated Android side; frames stepped before that is
    // idle could pass without it.
    ASSERT_TRUE(android->WaitForUiIdle(2s));
    rt.Step(3);
    EXPECT_EQ(view->text()->text(), "预计本次获得 0.25米");
    EXPECT_TRUE(view->text()->gameObject()->activeInHierarchy());
}

// isAndroid keeps its default here, which is the difference that matters from the test above.
TEST_F(PhoneInstall, OffThePhoneNothingIsInstalledAndToastsAreOnlyLogged) {
    Engine::HeadlessRuntime rt{Engine::HeadlessOptions{.seed = 1}};
    Engine::LogCapture log;
    AdShell::InstallPhone(rt.player());
    EXPECT_FALSE(View());
    EXPECT_FALSE(Standins::JavaBridge::IsInstalled());
    AndroidToast::ShowToast("hello");
    // A frame runs first, so that a toast wrongly passed on would have had its chance to appear.
    rt.Step();
    EXPECT_FALSE(Standins::ToastOverlay::Instance().Current());
}

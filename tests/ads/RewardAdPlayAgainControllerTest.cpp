// Play-again offers: every question is answered yes, with the reward "金币" and the count + "个";
// a play-again view only writes its own lines.
#include "src/ads/RewardAdPlayAgainController.h"
#include "src/standins/mediation/AdView.h"
#include "src/standins/mediation/MediationSdk.h"
#include "tests/ads/GroMoreAdsFixture.h"

namespace {

namespace Mediation = Standins::Mediation;
using RewardAdPlayAgain = GroMoreAdsFixture;

// Checks the play-again controller first by asking it directly and then through whole simulated
// views. The SDK's question passes a count, the controller keeps it in MNextPlayAgainCount and
// answers with a reward name and amount, and the offer on the view shows that answer. The views
// need Configure, Restart and LoadAd in that order, and the log tells play-again lines from those
// of the first view by the word "again".
TEST_F(RewardAdPlayAgain, QuestionIsAnsweredWithGoldCoinsAndTheCount) {
    GroMoreAds::RewardAdPlayAgainController controller;
    std::optional<Mediation::PlayAgainAnswer> answer;
    controller.GetPlayAgainCondition(2, [&](const Mediation::PlayAgainAnswer& a) { answer = a; });
    // The answer arrives inside the call itself, since the runtime is not stepped in between.
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->isAllow);
    EXPECT_EQ(answer->rewardName, "金币");
    EXPECT_EQ(answer->rewardAmount, "2个");
    EXPECT_EQ(GroMoreAds::MNextPlayAgainCount, 2);
    EXPECT_TRUE(log->Has("GroMoreAds Reward GetPlayAgainCondition"));
    controller.GetPlayAgainCondition(5, {});  // no answer callback: only the count is kept
    EXPECT_EQ(GroMoreAds::MNextPlayAgainCount, 5);
    // Asking about the next view must not change the count of the current one.
    EXPECT_EQ(GroMoreAds::MNowPlayAgainCount, 0);
}

TEST_F(RewardAdPlayAgain, AcceptedOffersPlayMoreVideosReportedToThePlayAgainListener) {
    auto sim = FixedSimulation();
    // A rate of 1 makes the offer certain, and maxCount ends the chain after the second extra
    // video.
    sim.playAgain = {.rate = 1, .maxCount = 2};
    Mediation::MediationSdk::Configure(sim);
    Restart();
    LoadAd();
    Mediation::MediationSdk::SetViewer(std::make_shared<Mediation::ScriptedAdViewer>());
    ads->ShowRewardAd("", [this](bool isReward) {
        ++callbacks;
        if (isReward) ++rewardedCallbacks;
    });
    // The view is held here because the test follows it through two offers before it closes.
    auto view = Mediation::MediationSdk::currentView();
    ASSERT_TRUE(rt->RunUntil([&] { return view->offerVisible(); }, 30));
    auto offer = view->gameObject()->Find("PlayAgainOffer/Message/Text");
    ASSERT_TRUE(offer);
    // The text joins the controller's amount and name: count 1 gives "1个" and "金币", and the second
    // offer below reads "2个金币".
    EXPECT_EQ(offer->GetComponent<Engine::Text>()->text(), "再看一个视频，可获得1个金币");
    ASSERT_TRUE(
        rt->RunUntil([&] { return view->offerVisible() && view->playAgainViews() == 1; }, 60));
    EXPECT_EQ(offer->GetComponent<Engine::Text>()->text(), "再看一个视频，可获得2个金币");
    RunUntilViewClosed();
    // One question for each offer, two in all; no third follows the second extra video because
    // maxCount is reached.
    EXPECT_EQ(log->Count("GroMoreAds Reward GetPlayAgainCondition"), 2);
    EXPECT_EQ(log->Count("GroMoreAds again rewardVideoAd show on main thread: True"), 2);
    EXPECT_EQ(log->Count("GroMoreAds again rewardVideoAd complete on main thread: True"), 2);
    // Two extra videos still end in one close line. The declined offer below expects none, so the
    // line belongs to a view that was played again.
    EXPECT_EQ(log->Count("GroMoreAds OnAdClose"), 1);
    EXPECT_TRUE(
        log->HasFragment("GroMoreAds again OnRewardArrived verify:True rewardType:0 extraInfo:{"));
    EXPECT_EQ(GroMoreAds::MNextPlayAgainCount, 2);
    // The caller's callback runs once for the first view. A second call would hand out the reward
    // twice.
    EXPECT_EQ(callbacks, 1);  // play-again views invoke nothing of their own
    EXPECT_EQ(rewardedCallbacks, 1);
}

TEST_F(RewardAdPlayAgain, DeclinedOfferEndsWithTheClose) {
    auto sim = FixedSimulation();
    // The offer is certain here too, so the missing play-again lines below come from the viewer's
    // refusal and not from a missing offer.
    sim.playAgain = {.rate = 1, .maxCount = 1};
    Mediation::MediationSdk::Configure(sim);
    Restart();
    LoadAd();
    ShowAndWatch({.acceptPlayAgain = false});
    EXPECT_EQ(log->Count("GroMoreAds Reward GetPlayAgainCondition"), 1);
    EXPECT_EQ(log->Count("GroMoreAds again rewardVideoAd show on main thread: True"), 0);
    EXPECT_EQ(log->Count("GroMoreAds OnAdClose"), 0);
    // Declining still ends the first view normally, with its single callback.
    EXPECT_EQ(callbacks, 1);
}

}  // namespace

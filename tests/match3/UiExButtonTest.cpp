// The button's press feedback: the label's bottom edge and the click.
#include <gtest/gtest.h>

#include "src/match3/UiExButton.h"
#include "tests/match3/UiSceneFixture.h"

namespace gameplay_test {
namespace {

using ButtonPress = UiSceneFixture;

TEST_F(ButtonPress, PressingMovesOnlyTheLabelsBottomEdgeDownAndClicks) {
    auto button = Find("Canvas/Main/Play")->GetComponent<UiEx::Button>();
    auto label = button->buttonName->GetComponent<Engine::RectTransform>();
    button->Pressed();
    EXPECT_EQ(label->offsetMin.x, 7.0f);
    EXPECT_EQ(label->offsetMin.y, -20.0f);
    EXPECT_EQ(label->offsetMax.x, -3.0f);
    EXPECT_EQ(label->offsetMax.y, -4.0f);
    EXPECT_EQ(Sound()->sfxSource->clip(), click);
    EXPECT_TRUE(Sound()->sfxSource->isPlaying());

    rt.RunFor(0.5);  // the click has ended
    button->Released();
    EXPECT_EQ(label->offsetMin.x, 7.0f);
    EXPECT_EQ(label->offsetMin.y, 10.0f);
    EXPECT_FALSE(Sound()->sfxSource->isPlaying());  // no sound on release
}

}  // namespace
}  // namespace gameplay_test

// The toast overlay's clock: one toast at a time, in queue order, each for its own duration of
// the real time advanced, leftovers carried to the next.

#include "src/standins/ToastOverlay.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using Standins::ToastOverlay;

namespace {

// The tests move a ToastOverlay's clock by hand: Show queues a text with its duration in seconds,
// Advance spends time, and Current gives the toast on screen with its remaining time. A toast
// comes up in an Advance, not in Show. Each test has its own overlay, so no queue is shared.
TEST(ToastOverlay, ToastsFollowEachOtherAndCarryTheTimeLeftOver) {
    ToastOverlay overlay;
    overlay.Show("a", 3.5);
    overlay.Show("b", 2.0);
    EXPECT_FALSE(overlay.Current());  // shown from the next advance on

    struct Step {
        double advance;
        std::string text;  // empty: none shown
        double remaining;
    };
    // Advancing by 0 brings up "a" with its full 3.5. After 3.0 it has 0.5 left; the next 1.0
    // spends that and takes the other 0.5 from "b", leaving 1.5. A further 1.5 ends "b" exactly.
    const Step steps[] = {
        {0.0, "a", 3.5}, {3.0, "a", 0.5}, {1.0, "b", 1.5}, {1.5, "", 0}, {5.0, "", 0},
    };
    for (const Step& s : steps) {
        overlay.Advance(s.advance);
        auto current = overlay.Current();
        if (s.text.empty()) {
            EXPECT_FALSE(current);
            continue;
        }
        ASSERT_TRUE(current);
        EXPECT_EQ(current->text, s.text);
        EXPECT_DOUBLE_EQ(current->remainingSeconds, s.remaining);
    }
}

TEST(ToastOverlay, AToastQueuedAfterAQuietSpellGetsItsWholeDuration) {
    ToastOverlay overlay;
    overlay.Show("a", 1.0);
    overlay.Advance(0);
    overlay.Advance(10.0);
    overlay.Show("b", 3.5);
    // Neither the 9 seconds left over when "a" ended nor this 0.25 is charged to "b", which only
    // comes up here.
    overlay.Advance(0.25);
    ASSERT_TRUE(overlay.Current());
    EXPECT_EQ(overlay.Current()->text, "b");
    EXPECT_DOUBLE_EQ(overlay.Current()->remainingSeconds, 3.5);
}

TEST(ToastOverlay, AtSixtyFramesASecondALongToastLastsTwoHundredTenFrames) {
    ToastOverlay overlay;
    overlay.Show("long", 3.5);
    // The first advance brings the toast up without spending its time, so it stays outside the
    // count. Then 3.5 × 60 gives 210 frames, with no room for a rounding remainder to add one.
    overlay.Advance(1.0 / 60);
    int frames = 0;
    while (overlay.Current() && frames < 1000) {
        overlay.Advance(1.0 / 60);
        ++frames;
    }
    EXPECT_EQ(frames, 210);
}

TEST(ToastOverlay, ToastsFromOtherThreadsKeepTheirOrder) {
    ToastOverlay overlay;
    std::thread ui([&] {
        for (int i = 0; i < 100; ++i)
            overlay.Show(std::to_string(i), 1.0);
    });
    ui.join();
    std::vector<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        // The first advance of 0 shows "0"; each later 1.0 exactly uses up one toast and brings up
        // the next.
        overlay.Advance(i == 0 ? 0.0 : 1.0);
        seen.push_back(overlay.Current()->text);
    }
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[static_cast<std::size_t>(i)], std::to_string(i));
    // Toast "99" is still on screen here, so Clear must drop the current toast as well as the
    // queue.
    overlay.Clear();
    EXPECT_FALSE(overlay.Current());
    EXPECT_EQ(overlay.QueuedCount(), 0u);
}

}  // namespace

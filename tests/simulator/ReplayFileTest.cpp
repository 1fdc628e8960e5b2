// Replay files: written and read back exactly, and refused with the reason when they come from
// another version, are damaged or were cut short.
#include <gtest/gtest.h>

#include "src/simulator/ReplayFile.h"

namespace {

using Kind = Engine::InputEvent::Kind;

// Checks that replay text reads back with the values it was written from, and that Parse refuses
// bad text with an exact reason. A replay is a header line, a line for each frame and an end line
// with the frame count. This helper makes the valid header both kinds of test start from; for
// another version it swaps the number in the finished text, since HeaderLine is given none. The
// refused texts form a table, run as one test per row.
std::string Header(int version = ReplayFile::kVersion) {
    ReplayHeader h;
    h.seed = 9;
    h.package = "com.example.match3.store";
    h.startTimeMs = 1704067200000;
    h.data = "sha256:ab";
    h.store["match3-highscore"] = {{"int", 1200}};
    std::string line = ReplayFile::HeaderLine(h);
    // Header(2) turns the first ":1," into ":2,". The text searched for spells out version 1, so
    // it has to change together with kVersion.
    if (version != ReplayFile::kVersion)
        line.replace(line.find(":1,"), 3, ":" + std::to_string(version) + ",");
    return line;
}

TEST(ReplayFile, FramesAndTheirInputReadBackExactly) {
    // The values are chosen for exactness: 1.0 / 60 and 433.1f have no finite binary form, so they
    // come back equal only if enough digits are written.
    ReplayFrame a{.step = 1.0 / 60, .events = {}, .screen = std::pair{540, 960}};
    a.events.push_back({.kind = Kind::FingerDown, .fingerId = 0, .x = 101.25f, .y = 433.1f});
    a.events.push_back({.kind = Kind::FingerMove, .fingerId = 0, .x = 178.3f, .y = 433.1f});
    a.events.push_back({.kind = Kind::Key, .key = 7});
    ReplayFrame b{.step = 0.016672893, .events = {}, .screen = std::nullopt};
    b.events.push_back(
        {.kind = Kind::ButtonUp, .over = true, .at = "GameScene:Canvas/GameScreen/AdButton"});
    // The quotes and the Chinese characters check that typed text is escaped and restored
    // unchanged.
    b.events.push_back(
        {.kind = Kind::FieldType, .text = "广告\"1\"", .at = "Sdk:Canvas/Panel/Field"});
    // The end line's count must match the two frames, or Parse would refuse the text.
    const std::string text = Header() + "\n" + ReplayFile::FrameLine(a) + "\n" +
                             ReplayFile::FrameLine(b) + "\n" + ReplayFile::EndLine(2) + "\n";
    const Replay r = ReplayFile::Parse(text);
    EXPECT_EQ(r.header.seed, 9u);
    EXPECT_EQ(r.header.package, "com.example.match3.store");
    EXPECT_EQ(r.header.store["match3-highscore"]["int"], 1200);
    ASSERT_EQ(r.frames.size(), 2u);
    // Compared with no tolerance: a step rounded to 0.016667 would already fail.
    EXPECT_EQ(r.frames[0].step, 1.0 / 60);
    EXPECT_EQ(r.frames[1].step, 0.016672893);
    EXPECT_EQ(r.frames[0].screen, (std::pair{540, 960}));
    ASSERT_EQ(r.frames[0].events.size(), 3u);
    EXPECT_EQ(r.frames[0].events[0].x, 101.25f);
    EXPECT_EQ(r.frames[0].events[1].y, 433.1f);
    EXPECT_EQ(r.frames[0].events[2].key, 7);
    EXPECT_EQ(r.frames[1].events[0].at, "GameScene:Canvas/GameScreen/AdButton");
    EXPECT_TRUE(r.frames[1].events[0].over);
    EXPECT_EQ(r.frames[1].events[1].text, "广告\"1\"");
}

// One refused text with the full message expected for it. The name becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct Refused {
    const char* name;
    std::string text;
    std::string error;
};

class ReplayFileRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(ReplayFileRefuses, WithTheReason) {
    try {
        (void)ReplayFile::Parse(GetParam().text);
        FAIL() << "accepted";
    } catch (const ReplayError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().error);
    }
}

// A valid frame with a step and no input, for the cases where the frame itself is not at fault.
const std::string kFrame = R"({"step":0.0166})";

// Line numbers in the messages start at 1 with the header, while frames are counted apart: header,
// two frames and no end line give "after frame 2". A text that stops inside a line is reported as
// bad JSON on that line, not as cut short. The step of -1 falls outside the range (0, 10], which
// leaves out 0 and takes in 10.
INSTANTIATE_TEST_SUITE_P(
    Files, ReplayFileRefuses,
    ::testing::Values(
        Refused{"Empty", "", "empty: not a match3 replay"},
        Refused{"NotAReplay", "{\"game\":1}\n",
                "line 1: not a match3 replay (no \"match3Replay\" header)"},
        Refused{"AnotherVersion", Header(2) + "\n" + kFrame + "\n{\"end\":1}\n",
                "made by replay version 2; this program plays version 1"},
        Refused{"CutShort", Header() + "\n" + kFrame + "\n" + kFrame + "\n",
                "cut short: no end line after frame 2"},
        Refused{"CutMidLine", Header() + "\n" + kFrame + "\n{\"step\":0.01", "line 3: not JSON"},
        Refused{"WrongCount", Header() + "\n" + kFrame + "\n{\"end\":3}\n",
                "line 3: the end line counts 3 frames, the file has 1"},
        Refused{"MoreAfterTheEnd", Header() + "\n{\"end\":0}\n" + kFrame + "\n",
                "line 3: more after the end line"},
        Refused{"BadStep", Header() + "\n{\"step\":-1}\n{\"end\":1}\n",
                "line 2: a frame step outside (0, 10] seconds"},
        Refused{"UnknownInput",
                Header() + "\n{\"step\":0.01,\"in\":[{\"k\":\"jump\"}]}\n{\"end\":1}\n",
                "line 2: an input of unknown kind \"jump\""},
        Refused{"InputWithoutValues",
                Header() + "\n{\"step\":0.01,\"in\":[{\"k\":\"down\",\"id\":0}]}\n{\"end\":1}\n",
                "line 2: a \"down\" input without its values"},
        Refused{"HeaderWithoutSeed", "{\"match3Replay\":1,\"package\":\"p\"}\n{\"end\":0}\n",
                "line 1: a header without seed, package, startTime, isAndroid, data and store"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// A session recorded as it is played (frames of uneven length, the bot's touches arriving
// between frames as a back end's would) and played again from its replay: the same game line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "src/match3/autoplay/Autoplay.h"
#include "src/shell/AdShell.h"
#include "src/shell/SceneCtroller.h"
#include "src/shell/ShellSession.h"
#include "src/simulator/ExtraTimeStage.h"
#include "src/simulator/GameLines.h"
#include "src/simulator/ReplayProgram.h"
#include "src/simulator/ReplayRecorder.h"
#include "src/simulator/Simulator.h"
#include "src/standins/mediation/MediationSdk.h"
#include "tests/simulator/LocalServices.h"

namespace {

namespace fs = std::filesystem;

// Plays a whole game through the application shell with a bot and records it, then checks that the
// replay program produces the same text from the recording. Record() drives the shell frame by
// frame and returns the collected game line. The replay then gets only the file, the assets
// directory and a stream, so whatever shapes the game has to come from those. The other tests
// cover the guard around this: a replay names a digest of the data files it was made with, a
// mismatch is refused, and the digest changes when a data file does.
class ReplayRoundTrip : public ::testing::Test {
  protected:
    // Plays one game with the bot on the phone's whole application, recording it; its line.
    std::string Record(const fs::path& file) {
        // Preferences outlive a shell, so they are closed and wiped first; values left by an
        // earlier test would otherwise be there when the recorded game starts.
        if (Engine::PrefsStore::IsOpen()) Engine::PrefsStore::Close();
        Engine::PrefsStore::DeleteAll();
        ShellSession shell(
            {.seed = 3,
             .step = 1.0 / 60,
             .package = "com.example.match3.store",
             .storeFile = std::nullopt,
             .assetDir = MATCH3_ASSET_DIR,
             .startTime = std::chrono::system_clock::time_point(std::chrono::seconds(1704067200)),
             .isAndroid = true});
        if (SceneCtroller::InstanceNotAutoCreate()) SceneCtroller::LoadSdkScene();
        Standins::Mediation::MediationSdk::SetViewer(nullptr);
        AdShell::InstallPhone(shell.runtime().player());
        std::ostringstream line;
        {
            // The inner block ends the recorder and the line writer before the text is returned,
            // and while the shell whose player they use still exists.
            ReplayRecorder recorder(shell.runtime().player(), file, "com.example.match3.store",
                                    MATCH3_ASSET_DIR);
            GameLines lines(3, line);
            shell.runtime().Step(1);
            AutoplayBot bot(99, 1, Autoplay::FindStartButton());
            // The frame cap keeps a bot that never gets done from hanging the test.
            for (int frame = 0; !bot.done() && frame < 200000; ++frame) {
                // Frames of uneven length, as a window's are.
                shell.runtime().SetStep(0.014 + 0.001 * (frame % 5));
                // The step length is set before the frame it applies to, and runs 0.014, 0.015,
                // 0.016, 0.017, 0.018 and then 0.014 again. The bot acts last, so its touches fall
                // between this frame and the next.
                shell.runtime().Step(1);
                lines.Flush();
                bot.AfterFrame();
            }
        }
        return line.str();
    }

    LocalServices services_{"replay"};
    // Bound to the directory held by services_, which therefore has to be declared first: members
    // are initialised in declaration order.
    const fs::path& dir_ = services_.dir();
};

TEST_F(ReplayRoundTrip, TheReplayPlaysTheRecordedGameToTheSameLine) {
    const fs::path file = dir_ / "game.jsonl";
    const std::string recorded = Record(file);
    // Guards the comparison below, which two empty texts would also pass.
    ASSERT_NE(recorded.find("{\"game\":1,\"seed\":3,"), std::string::npos) << recorded;
    std::ostringstream replayed;
    ReplayProgram::Play(ReplayFile::Read(file), MATCH3_ASSET_DIR, replayed);
    EXPECT_EQ(replayed.str(), recorded);
}

TEST_F(ReplayRoundTrip, AReplayOfOtherDataFilesIsRefusedBeforeItPlays) {
    ReplayHeader h;
    h.seed = 1;
    h.package = "com.example.match3.store";
    h.data = "sha256:0000";
    // The temporary streams are destroyed at the end of their statement, so the file is complete
    // on disk before Run opens it.
    std::ofstream(dir_ / "other.jsonl") << ReplayFile::HeaderLine(h) << '\n'
                                        << ReplayFile::EndLine(0) << '\n';
    ProgramOptions options;
    options.headless = true;
    options.replay = dir_ / "other.jsonl";
    options.assetDir = MATCH3_ASSET_DIR;
    std::ostringstream out, err;
    EXPECT_EQ(ReplayProgram::Run(options, out, err), ReplayProgram::kCannotPlay);
    EXPECT_NE(err.str().find("recorded with other data files (sha256:0000, these assets have "),
              std::string::npos)
        << err.str();
    EXPECT_EQ(out.str(), "");
}

TEST_F(ReplayRoundTrip, TheDataDigestFollowsEveryDataFile) {
    const fs::path data = dir_ / "assets" / "data";
    fs::create_directories(data / "scenes");
    std::ofstream(data / "gamedata.json") << "{}";
    std::ofstream(data / "scenes" / "GameScene.json") << "{\"hintDelay\": 5}";
    const std::string before = Simulator::DataDigest(dir_ / "assets");
    EXPECT_EQ(before.rfind("sha256:", 0), 0u);
    EXPECT_EQ(Simulator::DataDigest(dir_ / "assets"), before);
    // Same length, one digit changed: a digest built from names and sizes alone would not notice.
    // Opening the stream again truncates the old content.
    std::ofstream(data / "scenes" / "GameScene.json") << "{\"hintDelay\": 4}";
    EXPECT_NE(Simulator::DataDigest(dir_ / "assets"), before);
    // A missing directory gives a fixed word instead of an exception.
    EXPECT_EQ(Simulator::DataDigest(dir_ / "none"), "unreadable");
}

}  // namespace

// Broken configuration files end the program at start-up: exit status 2 and one line that names
// the file, the entry and the problem. The files are copies of the assets with one value
// changed, and a settings file in a private configuration folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using E2e::ChildProcess;

// One broken-file case, which the fixture turns into a file and the test into an expected message.
// The members are plain C strings, so Break wraps them in std::string before comparing or
// measuring them.
struct BrokenFile {
    const char* name;
    const char* file;      // under the asset folder, or "settings.json" for the services' file
    const char* original;  // text replaced (the first occurrence); empty: the file is written
    const char* changed;
    const char* entry;  // as the message names it
};

// googletest finds this function by argument-dependent lookup and shows the case name in failure
// output. Without it the parameter would be printed as raw bytes.
void PrintTo(const BrokenFile& c, std::ostream* os) {
    *os << c.name;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each case its own folder with a configuration and a full copy of the assets, so a broken
// value never reaches the source assets or another case.
class BadConfiguration : public ::testing::TestWithParam<BrokenFile> {
  protected:
    void SetUp() override {
        // The process id and the case name keep test processes that run side by side out of each
        // other's folder.
        dir_ = fs::temp_directory_path() /
               ("match3-badcfg-" + std::to_string(::getpid()) + "-" + GetParam().name);
        // A folder left by an earlier process with the same id would mix old files into this case.
        fs::remove_all(dir_);
        // An output stream creates no folders, so the one for settings.json has to exist before
        // Break writes there.
        fs::create_directories(dir_ / "config" / "match3");
        fs::copy(MATCH3_SOURCE_ASSETS, dir_ / "assets", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Where the broken file lies, after breaking it.
    fs::path Break(const BrokenFile& c) const {
        const fs::path file = std::string(c.file) == "settings.json"
                                  ? dir_ / "config" / "match3" / "settings.json"
                                  : dir_ / "assets" / c.file;
        // A case with an empty original has no file to read: its text stays empty and the branch
        // below writes the changed text as the whole file.
        std::string text = std::string(c.original).empty() ? std::string() : ReadAll(file);
        if (!text.empty()) {
            const std::size_t at = text.find(c.original);
            // This is EXPECT and not ASSERT because ASSERT needs a function that returns void. If
            // the text is absent the file is written back unaltered and the case has already
            // failed here.
            EXPECT_NE(at, std::string::npos) << c.original << " not in " << file;
            if (at != std::string::npos)
                text.replace(at, std::string(c.original).size(), c.changed);
        } else {
            text = c.changed;
        }
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the child starts.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        return file;
    }

    fs::path dir_;
};

TEST_P(BadConfiguration, ANumberBeyondADoubleEndsTheStartWithExitTwoAndOneMessage) {
    const BrokenFile& c = GetParam();
    const fs::path file = Break(c);
    // The child's home, configuration and data folders all lie in the private folder, so settings
    // of the user who runs the test have no influence. The server settings name local ports and a
    // host under the reserved .invalid domain.
    ChildProcess program(MATCH3_BIN,
                         {"--headless", "--frames", "30", "--assets", (dir_ / "assets").string(),
                          "--data-dir", (dir_ / "data").string()},
                         {{"MATCH3_ECHO_URL", "http://127.0.0.1:9/"},
                          {"MATCH3_NTP_SERVERS", "time.match3-test.invalid"},
                          {"MATCH3_SERVER_URL", "http://127.0.0.1:9"},
                          {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                          {"HOME", dir_.string()}});
    // Wait returns nothing after a timeout or a death by signal, so a crash fails this check as
    // surely as a wrong status.
    EXPECT_EQ(program.Wait(120s), std::optional<int>(2));
    std::vector<std::string> messages;
    for (const std::string& line : program.stderrLines())
        if (line.rfind("match3: ", 0) == 0) messages.push_back(line);
    // The test must stop here when there is no message, since front() on an empty vector is
    // undefined.
    ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(program.stderrLines());
    const std::string& message = messages.front();
    EXPECT_NE(message.find(file.string() + ": "), std::string::npos) << message;
    EXPECT_NE(message.find(std::string(c.entry) + ": a number beyond the range of a double"),
              std::string::npos)
        << message;
}

// The largest double is about 1.8e308, so 1e400 and 1e999 are well-formed JSON numbers that no
// double can hold; the negative ones try the other end. The expected entry follows the changed
// place: "[0, 1e999, -10]" alters the second element, hence position[1]. The case name becomes
// part of the test name and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryLoader, BadConfiguration,
    ::testing::Values(BrokenFile{"Settings", "settings.json", "",
                                 R"({"deviceProfile": {"x": 1e400}})", "entry \"deviceProfile.x\""},
                      BrokenFile{"GameData", "data/gamedata.json", R"("gemsPixel": 256)",
                                 R"("gemsPixel": 1e400)", "gemsPixel"},
                      BrokenFile{"GemTemplates", "data/gemprefabs.json", R"("length": 1.0)",
                                 R"("length": -1e400)", "animator.states[0].clip.length"},
                      BrokenFile{"HomeScene", "data/scenes/HomeScene.json", "[0, 0, -10]",
                                 "[0, 0, -1e999]", "objects[0].position[2]"},
                      BrokenFile{"GameScene", "data/scenes/GameScene.json", "[0, 0, -10]",
                                 "[0, 1e999, -10]", "objects[0].position[1]"},
                      BrokenFile{"AdSlots", "data/adslots.json", R"("sdkConfig": 1)",
                                 R"("sdkConfig": 1e400)", "adSlots[0].sdkConfig"},
                      BrokenFile{"MediationLocalConfig", "data/mediation_local_config.json",
                                 R"("cypher": 2)", R"("cypher": 1e400)", "cypher"},
                      BrokenFile{"SdkSimulation", "data/mediation_sim.json",
                                 R"("delaySeconds": 1.5)", R"("delaySeconds": 1e400)",
                                 "start.delaySeconds"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

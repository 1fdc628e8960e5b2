// Where a package's store lives, from the flag, the environment and the package id.

#include <cstdlib>
#include <optional>

#include "tests/prefs/PrefsTestSupport.h"

namespace PrefsTest {
namespace {

using Engine::PrefsStore;

// Checks the path that DefaultPath builds from a package id and an optional flag, with the process
// environment as its hidden input. SetUp records these variables, each test rewrites them through
// Set, and TearDown puts them back, so later tests in the same process see what they started with.
// A test that sets a further variable must add it here, or its change outlives the test.
constexpr const char* kVariables[] = {"MATCH3_DATA_DIR", "XDG_DATA_HOME", "HOME"};

// Sets the three variables for one test and puts the old values back afterwards.
class DefaultPath : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // The value is copied because a later setenv may invalidate the pointer from getenv.
            // nullopt keeps an unset variable apart from an empty one.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            Set(name, value);
    }
    static void Set(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct Place {
    const char* name;
    const char* flag;
    std::optional<std::string> dataDir, xdg, home;
    const char* expected;
};

TEST_F(DefaultPath, FollowsFlagThenEnvironmentThenHome) {
    const Place places[] = {
        {"flag beats all", "/flag", "/env", "/xdg", "/home/u",
         "/flag/com.talvex.match3/prefs.sqlite"},
        {"MATCH3_DATA_DIR", "", "/env", "/xdg", "/home/u", "/env/com.talvex.match3/prefs.sqlite"},
        {"empty counts as unset", "", "", "/xdg", "/home/u",
         "/xdg/match3/com.talvex.match3/prefs.sqlite"},
        {"XDG_DATA_HOME", "", std::nullopt, "/xdg", "/home/u",
         "/xdg/match3/com.talvex.match3/prefs.sqlite"},
        {"relative XDG is ignored", "", std::nullopt, "xdg", "/home/u",
         "/home/u/.local/share/match3/com.talvex.match3/prefs.sqlite"},
        {"HOME", "", std::nullopt, std::nullopt, "/home/u",
         "/home/u/.local/share/match3/com.talvex.match3/prefs.sqlite"},
    };
    for (const Place& place : places) {
        // All three are set for every row, so a nullopt clears what the row before left behind.
        Set("MATCH3_DATA_DIR", place.dataDir);
        Set("XDG_DATA_HOME", place.xdg);
        Set("HOME", place.home);
        EXPECT_EQ(PrefsStore::DefaultPath("com.talvex.match3", place.flag),
                  fs::path(place.expected))
            << place.name;
    }
}

TEST_F(DefaultPath, APackageIdCannotLeaveTheDataFolder) {
    Set("MATCH3_DATA_DIR", "/data");
    // Each slash becomes one underscore while dots inside a longer name stay; ".." and "" become
    // "_". The last id has three characters of three UTF-8 bytes each, hence nine underscores.
    const std::pair<const char*, const char*> ids[] = {
        {"com.talvex.match3", "/data/com.talvex.match3/prefs.sqlite"},
        {"../../etc", "/data/.._.._etc/prefs.sqlite"},
        {"..", "/data/_/prefs.sqlite"},
        {"", "/data/_/prefs.sqlite"},
        {"/abs", "/data/_abs/prefs.sqlite"},
        {"消消乐", "/data/_________/prefs.sqlite"},
    };
    for (const auto& [id, expected] : ids) {
        EXPECT_EQ(PrefsStore::DefaultPath(id), fs::path(expected)) << id;
    }
}

}  // namespace
}  // namespace PrefsTest

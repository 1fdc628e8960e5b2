// The simulation settings file: the shipped one loads, broken ones are refused by name.
#include <gtest/gtest.h>

#include "src/standins/mediation/SimulationConfig.h"

namespace {

using Standins::Mediation::SimulationConfig;
using Standins::Mediation::SimulationConfigError;

// Loads the simulation settings from the shipped file and from small JSON texts, and checks both
// the values taken over and the messages of refused input. LoadFromFile reads a path, and FromJson
// takes the text with the name used in messages. Entries left out keep the defaults of
// SimulationConfig, and a broken entry throws SimulationConfigError with its file, place and
// problem.
TEST(SimulationConfigLoader, ShippedSettingsDescribeTheNetworksOfTheReportTable) {
    auto sim = SimulationConfig::LoadFromFile(MATCH3_ASSET_DIR "/data/mediation_sim.json");
    std::vector<std::string> names;
    for (const auto& n : sim.networks)
        names.push_back(n.name);
    // A vector is compared, so the order of the networks in the file counts as well as their
    // names.
    EXPECT_EQ(names,
              (std::vector<std::string>{"chuanshanjia", "tenxun", "kuaishou", "baidu", "Sigmob"}));
    EXPECT_TRUE(sim.skipThenClose);
    EXPECT_DOUBLE_EQ(sim.video.skipAfterSeconds, 5);
    EXPECT_DOUBLE_EQ(sim.video.lengthSeconds.min, 15);
    EXPECT_DOUBLE_EQ(sim.video.lengthSeconds.max, 30);
}

TEST(SimulationConfigLoader, EmptyObjectKeepsTheDefaults) {
    auto sim = SimulationConfig::FromJson("{}", "s.json");
    // Compared with a default-constructed object rather than a fixed number, so a new default
    // needs no change here.
    EXPECT_DOUBLE_EQ(sim.start.delaySeconds, SimulationConfig{}.start.delaySeconds);
    // The defaults hold one network, so a simulation without a file still has a bidder.
    EXPECT_EQ(sim.networks.size(), 1u);
}

TEST(SimulationConfigLoader, BrokenSettingsAreRefusedWithFileEntryAndProblem) {
    // Each row breaks one rule. Positions in a list count from 0, so "shown", the second event, is
    // named as events[1]. "(file)" stands where the problem concerns the document itself and not
    // one entry.
    const std::pair<const char*, const char*> cases[] = {
        {"{", "s.json: (file): not valid JSON"},
        {R"({"speed": 1})", "s.json: (file): unknown key \"speed\""},
        {R"({"start": {"delaySeconds": -1}})", "s.json: start.delaySeconds: must be between 0"},
        {R"({"load": {"fillRate": 1.5}})", "s.json: load.fillRate: must be between 0 and 1"},
        {R"({"load": {"latencySeconds": [3, 1]}})",
         "s.json: load.latencySeconds: minimum exceeds maximum"},
        {R"({"load": {"events": ["loaded", "shown"]}})",
         "s.json: load.events[1]: unknown load event \"shown\""},
        {R"({"load": {"errors": []}})", "s.json: load.errors: must be a non-empty list"},
        {R"({"load": {"errors": [{"code": 1}]}})",
         "s.json: load.errors[0]: needs code and message"},
        {R"({"networks": []})", "s.json: networks: must be a non-empty list"},
        {R"({"networks": [{"name": "x", "slotIds": []}]})",
         "s.json: networks[0].slotIds: must be a non-empty list"},
        {R"({"networks": [{"name": "", "slotIds": ["1"]}]})",
         "s.json: networks[0].name: must not be empty"},
        {R"({"networks": [{"name": "x", "slotIds": ["1"], "weight": 0}]})",
         "s.json: networks[0].weight: must be between 1"},
        {R"({"networks": [{"name": "x", "slotIds": ["1"], "ecpm": [-5, 1]}]})",
         "s.json: networks[0].ecpm: must not be negative"},
        {R"({"video": {"lengthSeconds": [0, 10]}})",
         "s.json: video.lengthSeconds: must be longer than 0 seconds"},
        {R"({"skipThenClose": "yes"})", "s.json: skipThenClose: must be true or false"},
        {R"({"bidders": [0, 2]})", "s.json: bidders[0]: must be between 1 and 100"},
    };
    // A text that is accepted adds a failure and the loop goes on, so one run shows every row that
    // went wrong.
    for (const auto& [json, message] : cases) {
        try {
            (void)SimulationConfig::FromJson(json, "s.json");
            ADD_FAILURE() << "accepted: " << json;
        } catch (const SimulationConfigError& e) {
            // Compares the beginning of the message only. The rest may hold the parser's own
            // detail or the upper limit of a range, as after "must be between 0".
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u)
                << e.what() << "\nexpected: " << message;
        }
    }
}

}  // namespace

// The account's local mediation configuration: read from its file, shape checked, text kept.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "src/ads/MediationLocalConfig.h"

namespace {

// Checks that Load and Set leave the configuration in the static CONFIG_JSON_STR as text, and that
// Set throws AdConfigError for a wrong shape. The string is shared by the whole process, so each
// test stores its own text before reading it. The last test relies on a refused Set leaving the
// earlier text in place.
TEST(MediationLocalConfigLoader, ShippedPlaceholderHasTheSdkShape) {
    MediationLocalConfig::Load(MATCH3_ASSET_DIR "/data/mediation_local_config.json");
    auto doc = nlohmann::json::parse(MediationLocalConfig::CONFIG_JSON_STR);
    EXPECT_EQ(doc["cypher"], 2);
    EXPECT_TRUE(doc["message"].is_string());
    EXPECT_NE(MediationLocalConfig::CONFIG_JSON_STR.back(), '\n');
}

TEST(MediationLocalConfigLoader, TextIsKeptExactlyAsWritten) {
    const std::string text = "{ \"message\" : \"abc==\",\n  \"cypher\": 2 }";
    // The line break added at the end must be dropped, while the one inside the object and the
    // uneven spaces must survive, so parsing and printing again would not pass.
    MediationLocalConfig::Set(text + "\n", "m.json");
    EXPECT_EQ(MediationLocalConfig::CONFIG_JSON_STR, text);
}

TEST(MediationLocalConfigLoader, WrongShapeIsRefusedAndTheOldTextKept) {
    MediationLocalConfig::Set(R"({"cypher": 2, "message": "kept"})", "m.json");
    const std::pair<const char*, const char*> cases[] = {
        {R"({"message": "x"})", "m.json: missing \"cypher\""},
        {R"({"cypher": "2", "message": "x"})", "m.json: cypher: must be a number"},
        {R"({"cypher": 2, "message": 3})", "m.json: message: must be a string"},
        {R"([2])", "m.json: must be an object"},
    };
    for (const auto& [json, message] : cases) {
        try {
            MediationLocalConfig::Set(json, "m.json");
            ADD_FAILURE() << "accepted: " << json;
        } catch (const AdConfigError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    // Four refusals later the first text is still there, so the shape has to be checked before the
    // string is assigned.
    EXPECT_EQ(MediationLocalConfig::CONFIG_JSON_STR, R"({"cypher": 2, "message": "kept"})");
}

}  // namespace

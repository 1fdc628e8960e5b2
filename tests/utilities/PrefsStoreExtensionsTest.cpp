// Booleans in the settings store (its in-memory table: no store file is opened here).
#include <gtest/gtest.h>

#include "engine/prefs/PrefsStore.h"
#include "src/utilities/PrefsStoreExtensions.h"

using Engine::PrefsStore;
using Utilities::PrefsStoreExtensions;

namespace {

// The store is static, so it is emptied before each test to start without keys and again
// afterwards to leave none behind.
struct PrefsFixture : ::testing::Test {
    void SetUp() override { PrefsStore::DeleteAll(); }
    void TearDown() override { PrefsStore::DeleteAll(); }
};

}  // namespace

TEST_F(PrefsFixture, SetBoolWritesTheIntegersOneAndZero) {
    PrefsStoreExtensions::SetBool("sound", true);
    // The default of -1 differs from both stored values, so a key that was never written could not
    // pass for 1 or 0.
    EXPECT_EQ(PrefsStore::GetInt("sound", -1), 1);
    PrefsStoreExtensions::SetBool("sound", false);
    EXPECT_EQ(PrefsStore::GetInt("sound", -1), 0);
    // The default is true, so false can only come from the stored 0.
    EXPECT_FALSE(PrefsStoreExtensions::GetBool("sound", true));
}

TEST_F(PrefsFixture, GetBoolIsTrueForAnyIntegerButZero) {
    const int values[] = {2, 1, -1, 0};
    for (int v : values) {
        // The default passed below is the opposite of the expected answer, which proves that the
        // stored integer decides.
        PrefsStore::SetInt("flag", v);
        EXPECT_EQ(PrefsStoreExtensions::GetBool("flag", v == 0), v != 0) << v;
    }
}

TEST_F(PrefsFixture, GetBoolOfAMissingOrNonIntegerKeyIsTheDefault) {
    EXPECT_TRUE(PrefsStoreExtensions::GetBool("missing", true));
    EXPECT_FALSE(PrefsStoreExtensions::GetBool("missing", false));
    // The text "1" is not converted to an integer; the key counts as if it were missing.
    PrefsStore::SetString("text", "1");
    EXPECT_FALSE(PrefsStoreExtensions::GetBool("text", false));
    PrefsStore::SetFloat("number", 1.0f);
    // Asking with both defaults shows that the answer follows the default and not the stored 1.0.
    EXPECT_TRUE(PrefsStoreExtensions::GetBool("number", true));
    EXPECT_FALSE(PrefsStoreExtensions::GetBool("number", false));
}

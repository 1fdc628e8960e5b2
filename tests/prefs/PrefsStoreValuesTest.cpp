// Typed values, cross-type reads, deletes and the orders of writes, in memory and after reopening.

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <variant>

#include "tests/prefs/PrefsTestSupport.h"

namespace PrefsTest {
namespace {

using Engine::PrefsStore;
using Value = std::variant<std::string, std::int32_t, float>;

// Checks that a value keeps its exact content and type, in memory and in the file. Write and
// ExpectStored pick the setter or getter from the variant's alternative, so one table of entries
// can drive writing, reading back and reading after a reopen. The other tests call the store
// directly and compare its answers with the rows OnDisk reads from the file, where the prefix
// gives the type: 0 for a string, 1 for an int, 2 for a float. Each test must open the store
// before it writes, and Save or Reopen before it expects rows.
void Write(const std::string& key, const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        PrefsStore::SetString(key, *text);
    } else if (const auto* number = std::get_if<std::int32_t>(&value)) {
        PrefsStore::SetInt(key, *number);
    } else {
        PrefsStore::SetFloat(key, std::get<float>(value));
    }
}

// Reads `key` with the accessor of `value`'s type and compares exactly (bit for bit for floats,
// so -0 stays -0; any NaN matches NaN).
void ExpectStored(const std::string& key, const Value& value) {
    // Cut to 40 bytes so that the 10000-byte key does not flood a failure message.
    SCOPED_TRACE("key \"" + key.substr(0, 40) + "\"");
    EXPECT_TRUE(PrefsStore::HasKey(key));
    if (const auto* text = std::get_if<std::string>(&value)) {
        EXPECT_TRUE(PrefsStore::GetString(key, "default") == *text);  // no 4 MB diff on failure
    } else if (const auto* number = std::get_if<std::int32_t>(&value)) {
        // The defaults passed here must differ from every value in Entries, or a lost or mistyped
        // key would read back as a match.
        EXPECT_EQ(PrefsStore::GetInt(key, -7), *number);
    } else {
        const float expected = std::get<float>(value);
        const float actual = PrefsStore::GetFloat(key, -7.0f);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(actual));
        } else {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(actual), std::bit_cast<std::uint32_t>(expected));
        }
    }
}

std::string Pattern(std::size_t size) {
    std::string text(size, '\0');
    // 251 is prime, so the bytes run through all values from 0 to 250 before repeating: index 36
    // gives 252 % 251 = 1, and index 251 gives 0 again. That period divides no power of two, so a
    // block shifted by a page size does not match.
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>(i * 7 % 251);  // NULs too
    return text;
}

struct Entry {
    std::string key;
    Value value;
};

// Builds the same list afresh on each call, so the writing and reading loops can each ask for
// their own copy.
std::vector<Entry> Entries() {
    using Limits = std::numeric_limits<std::int32_t>;
    using FloatLimits = std::numeric_limits<float>;
    // Keys must stay distinct, because the row count in the file is compared with the length of
    // this list. The explicit length 10 keeps the NUL inside its key; without it the string would
    // end at "nul" and collide with the next entry.
    return {
        {"match3-highscore", std::int32_t{12345}},
        {"int-min", Limits::min()},
        {"int-max", Limits::max()},
        {"int-zero", std::int32_t{0}},
        {"TodayVideo", 3.25f},
        {"float-max", FloatLimits::max()},
        {"float-tiny", FloatLimits::denorm_min()},
        {"float-minus-zero", -0.0f},
        {"float-inf", FloatLimits::infinity()},
        {"float-minus-inf", -FloatLimits::infinity()},
        {"float-nan", FloatLimits::quiet_NaN()},
        {"SavedTime", std::string("20240131235959")},
        {"empty-value", std::string()},
        {"lastEcpmKey", std::string("今日收益 12.50 元")},
        {"渠道", std::string("华为应用市场")},
        {"", std::string("the empty key")},
        {"'); DROP TABLE prefs; --", std::string("' OR 1=1 --")},
        {std::string("nul\0inside", 10), std::int32_t{1}},
        {"nul", std::int32_t{2}},  // a prefix of the key above, kept apart
        {"large-value", Pattern(4u << 20)},
        {std::string(10000, 'k'), std::string("long key")},
    };
}

TEST_F(StoreTest, EveryKindOfValueReadsBackAtOnceAndAfterReopening) {
    ASSERT_TRUE(PrefsStore::Open(file_));
    for (const Entry& e : Entries())
        Write(e.key, e.value);
    // Reading starts after all writes are done, so a key that overwrote another one shows up here.
    for (const Entry& e : Entries())
        ExpectStored(e.key, e.value);
    Reopen();
    for (const Entry& e : Entries())
        ExpectStored(e.key, e.value);
    EXPECT_EQ(OnDisk(file_).size(), Entries().size());
    EXPECT_TRUE(log_.Texts(Engine::LogLevel::Error).empty());
}

// Every read of another type than the one stored yields the default; an absent key too.
TEST_F(StoreTest, ReadsOfAnotherTypeYieldTheDefault) {
    ASSERT_TRUE(PrefsStore::Open(file_));
    // Text that looks like a number, to show that a string is not converted when read as an int or
    // float.
    PrefsStore::SetString("text-number", "12");
    PrefsStore::SetString("text-real", "1.5");
    PrefsStore::SetInt("int", 7);
    PrefsStore::SetFloat("float", 2.5f);
    const auto check = [] {
        for (const char* key : {"text-number", "text-real"}) {
            EXPECT_EQ(PrefsStore::GetInt(key, -1), -1) << key;
            EXPECT_EQ(PrefsStore::GetFloat(key, -1.0f), -1.0f) << key;
        }
        EXPECT_EQ(PrefsStore::GetFloat("int", -1.0f), -1.0f);
        EXPECT_EQ(PrefsStore::GetString("int", "d"), "d");
        EXPECT_EQ(PrefsStore::GetInt("float", -1), -1);
        EXPECT_EQ(PrefsStore::GetString("float", "d"), "d");
        for (const char* key : {"text-number", "text-real", "int", "float"}) {
            EXPECT_TRUE(PrefsStore::HasKey(key)) << key;
        }
        EXPECT_FALSE(PrefsStore::HasKey("absent"));
        EXPECT_EQ(PrefsStore::GetString("absent"), "");
        EXPECT_EQ(PrefsStore::GetInt("absent"), 0);
        EXPECT_EQ(PrefsStore::GetFloat("absent"), 0.0f);
    };
    check();
    Reopen();
    // The second run reads what came back from the file, so the type must have been stored along
    // with the value.
    check();
}

TEST_F(StoreTest, AWriteOfAnotherTypeReplacesTheKeysType) {
    ASSERT_TRUE(PrefsStore::Open(file_));
    PrefsStore::SetString("MonthTotal", "12.50");
    // Puts the string row in the file first, so the float has to replace an existing row.
    PrefsStore::Save();
    PrefsStore::SetFloat("MonthTotal", 12.5f);
    EXPECT_EQ(PrefsStore::GetString("MonthTotal", "none"), "none");
    EXPECT_EQ(PrefsStore::GetFloat("MonthTotal"), 12.5f);
    PrefsStore::Save();
    EXPECT_EQ(OnDisk(file_).at("MonthTotal"), "2:12.5");
    Reopen();
    EXPECT_EQ(PrefsStore::GetFloat("MonthTotal"), 12.5f);
    EXPECT_EQ(PrefsStore::GetString("MonthTotal", "none"), "none");
}

TEST_F(StoreTest, DeleteKeyTakesEffectAtOnceAndReachesTheFileOnSave) {
    ASSERT_TRUE(PrefsStore::Open(file_));
    PrefsStore::SetInt("a", 1);
    PrefsStore::SetInt("b", 2);
    PrefsStore::Save();
    PrefsStore::DeleteKey("a");
    EXPECT_FALSE(PrefsStore::HasKey("a"));
    EXPECT_EQ(PrefsStore::GetInt("a", -1), -1);
    EXPECT_EQ(OnDisk(file_).count("a"), 1u);  // not saved yet
    PrefsStore::Save();
    EXPECT_EQ(OnDisk(file_), (std::map<std::string, std::string>{{"b", "1:2"}}));

    PrefsStore::DeleteKey("never-written");
    // The save above left nothing pending, so this shows that deleting an absent key adds no work.
    EXPECT_FALSE(PrefsStore::HasUnsavedWrites());
    Reopen();
    EXPECT_FALSE(PrefsStore::HasKey("a"));
    EXPECT_EQ(PrefsStore::GetInt("b"), 2);
}

// Sequences of writes and deletes, then a save: the file holds what memory holds.
struct OrderCase {
    // Also the last part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::function<void()> steps;
    // The expected rows in OnDisk's form, type prefix and value; empty when no key may remain.
    std::map<std::string, std::string> saved;
};

// GoogleTest finds this by argument-dependent lookup and shows the name in place of the object's
// bytes.
void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << c.name;
}

class WriteOrders : public StoreTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(WriteOrders, TheFileEndsAsMemoryDoes) {
    ASSERT_TRUE(PrefsStore::Open(file_));
    // The steps act on the static store, so they must run after Open.
    GetParam().steps();
    PrefsStore::Save();
    EXPECT_EQ(OnDisk(file_), GetParam().saved);
    Reopen();
    for (const auto& [key, row] : GetParam().saved)
        EXPECT_TRUE(PrefsStore::HasKey(key)) << key;
    // Checks "a" in both directions: the loop above says nothing about a deleted key that comes
    // back, and does not run at all when no rows are expected.
    EXPECT_EQ(PrefsStore::HasKey("a"), GetParam().saved.count("a") == 1);
}

using P = PrefsStore;
INSTANTIATE_TEST_SUITE_P(
    PrefsStore, WriteOrders,
    ::testing::Values(
        OrderCase{"SetThenDeleteUnsaved", [] { P::SetInt("a", 1), P::DeleteKey("a"); }, {}},
        OrderCase{"DeleteThenSetAgain",
                  [] { P::SetInt("a", 1), P::Save(), P::DeleteKey("a"), P::SetInt("a", 2); },
                  {{"a", "1:2"}}},
        OrderCase{"DeleteAllThenSet",
                  [] {
                      // "b" is in the file before DeleteAll and is not written again, so its row
                      // must go, while "a" must end as 3 rather than vanish with the clear.
                      P::SetInt("a", 1), P::SetInt("b", 1), P::Save(), P::DeleteAll(),
                          P::SetInt("a", 3);
                  },
                  {{"a", "1:3"}}},
        OrderCase{"SetThenDeleteAll",
                  [] { P::SetInt("a", 1), P::Save(), P::SetInt("b", 2), P::DeleteAll(); },
                  {}},
        OrderCase{"LastOfManyWritesWins",
                  [] {
                      for (int i = 0; i < 100; ++i)
                          P::SetInt("a", i);
                      // The last write also changes the type: the pending int 99 must give way to
                      // a string row.
                      P::SetString("a", "last");
                  },
                  {{"a", "0:last"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, DeleteAllWithoutSaveIsSavedByClose) {
    ASSERT_TRUE(PrefsStore::Open(file_));
    PrefsStore::SetInt("a", 1);
    // Without this save the file would be empty anyway, and the final check would prove nothing.
    PrefsStore::Save();
    PrefsStore::DeleteAll();
    EXPECT_FALSE(PrefsStore::HasKey("a"));
    EXPECT_TRUE(PrefsStore::HasUnsavedWrites());
    Reopen();
    EXPECT_FALSE(PrefsStore::HasKey("a"));
    EXPECT_TRUE(OnDisk(file_).empty());
}

}  // namespace
}  // namespace PrefsTest

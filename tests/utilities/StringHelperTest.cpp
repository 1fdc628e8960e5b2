// The string helpers: formatting that never fails outward, appending, lower-casing and removal.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/log/Log.h"
#include "src/utilities/StringHelper.h"

using Framework::FormatArg;
using Framework::StringHelper;

TEST(StringHelperFormat, FormatsNumberedPlaceholders) {
    EXPECT_EQ(StringHelper::Format("High Score: {0}", {780}), "High Score: 780");
    // Placeholders need not come in order: {1} takes "time", and D2 pads 7 to two digits, giving
    // 07.
    EXPECT_EQ(StringHelper::Format("{1}:{0:D2}", {7, "time"}), "time:07");
    const std::vector<FormatArg> args{1.5, true};
    EXPECT_EQ(StringHelper::Format("{0} {1}", args), "1.5 True");
}

TEST(StringHelperFormat, MissingValueLogsAndReturnsTheTextBeforeThatPlaceholder) {
    Engine::LogCapture cap;
    // {0} becomes 5 and b is copied, then {1} finds no second value: the result stops at a5b and
    // the trailing c is lost.
    EXPECT_EQ(StringHelper::Format("a{0}b{1}c", {5}), "a5b");
    EXPECT_TRUE(
        cap.Has("format = a{0}b{1}c ex = Index (zero based) must be greater than or equal "
                "to zero and less than the size of the argument list."))
        << ::testing::PrintToString(cap.Texts());
    EXPECT_EQ(cap.Texts(Engine::LogLevel::Error).size(), 1u);
}

TEST(StringHelperFormat, BadFormatsLogAndReturnWhatWasFormattedBefore) {
    struct Case {
        const char* format;
        const char* returned;
    };
    // In order: a brace left open, a closing brace on its own, an unknown format letter after a
    // placeholder that worked, and an index that is not a number.
    const Case cases[] = {{"{0", ""}, {"x}y", "x"}, {"ok {0} {0:Q}", "ok 1 "}, {"{a}", ""}};
    for (const auto& c : cases) {
        Engine::LogCapture cap;
        EXPECT_EQ(StringHelper::Format(c.format, {1}), c.returned) << c.format;
        ASSERT_EQ(cap.Texts(Engine::LogLevel::Error).size(), 1u) << c.format;
        // rfind with position 0 can match only at the start, so this is a prefix test; the wording
        // after "ex = " is left open.
        EXPECT_EQ(cap.Texts(Engine::LogLevel::Error)[0].rfind(
                      std::string("format = ") + c.format + " ex = ", 0),
                  0u);
    }
}

TEST(StringHelperFormat, AFailureDoesNotLeakIntoTheNextCall) {
    Engine::LogCapture cap;
    (void)StringHelper::Format("left {5}", {1});
    // The failed call got as far as "left "; if that text stayed in a reused buffer, this result
    // would be "left +3".
    EXPECT_EQ(StringHelper::Format("+{0}", {3}), "+3");
}

TEST(StringHelperAppend, JoinsTheTwoTexts) {
    EXPECT_EQ(StringHelper::Append("Game", "Scene"), "GameScene");
    EXPECT_EQ(StringHelper::Append("", ""), "");
}

TEST(StringHelperToLowerAndRemove, DropsListedCharactersAndLowersTheRest) {
    struct Case {
        const char* src;
        const char* remove;
        const char* out;
    };
    // 戏 and 游 both begin with the byte E6 in UTF-8, so removing single bytes instead of whole
    // characters would damage the 游 that must stay. The last literals are split because \xffA
    // would be read as one hex escape.
    const Case cases[] = {
        {"A-B c", "- ", "abc"},
        {"A-B", "", "a-b"},
        {"Hello World", "o", "hell wrld"},
        {"ÄÖÜ Straße", " ", "äöüstraße"},
        {"ЖУК-Жук", "-", "жукжук"},
        {"ＡＢＣ游戏", "戏", "ａｂｃ游"},
        {"", "abc", ""},
        {"x\xff"
         "A",
         "",
         "x\xff"
         "a"},  // an invalid byte is kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringHelper::ToLowerAndRemove(c.src, c.remove), c.out) << c.src;
}

// The unit is the UTF-16 code unit: 游戏 is six bytes but two units, while a character beyond U+FFFF
// needs a surrogate pair and counts as two.
TEST(StringHelperUtf16Length, CountsCharactersAsThePlatformDoes) {
    EXPECT_EQ(StringHelper::Utf16Length("abc"), 3u);
    EXPECT_EQ(StringHelper::Utf16Length("游戏"), 2u);
    EXPECT_EQ(StringHelper::Utf16Length("\xf0\x9f\x98\x80"), 2u);  // beyond U+FFFF
    EXPECT_EQ(StringHelper::Utf16Length("\xe6\xb8"), 2u);          // a cut sequence: its bytes
}

TEST(StringHelperBuilder, ThreadsFormatIndependently) {
    std::vector<std::thread> threads;
    // char and not bool: a vector of bool packs its elements into shared bytes, so threads writing
    // neighbouring entries would race.
    std::vector<char> ok(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &ok] {
            bool good = true;
            for (int i = 0; i < 2000; ++i) {
                const auto text = StringHelper::Format("{0}-{1}", {t, i});
                good = good && text == std::to_string(t) + "-" + std::to_string(i);
            }
            ok[static_cast<std::size_t>(t)] = good ? 1 : 0;
        });
    }
    for (auto& th : threads)
        th.join();
    for (char good : ok)
        EXPECT_TRUE(good);
}

// A parsed form is kept per source while its text stays the same; a new text is parsed again and
// a failing parse keeps nothing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "src/utilities/ParsedTextCache.h"

namespace {

struct Parsed {
    std::string text;
    std::string source;
};

class ParsedTextCacheTest : public ::testing::Test {
  protected:
    std::shared_ptr<const Parsed> Get(const std::string& source, const std::string& text) {
        return cache.Get(source, text, [this](const std::string& t, const std::string& s) {
            ++parses;
            if (t == "broken") throw std::runtime_error(s + ": broken");
            return Parsed{t, s};
        });
    }

    Utilities::ParsedTextCache<Parsed> cache;
    int parses = 0;
};

TEST_F(ParsedTextCacheTest, TheSameTextIsParsedOnceAndANewTextAgain) {
    const auto first = Get("a.json", "one");
    EXPECT_EQ(Get("a.json", "one"), first);
    EXPECT_EQ(parses, 1);

    const auto second = Get("a.json", "two");
    EXPECT_NE(second, first);
    EXPECT_EQ(second->text, "two");
    EXPECT_EQ(first->text, "one");  // a form handed out stays as it was
    EXPECT_EQ(parses, 2);
    (void)Get("a.json", "one");  // only the last text of a source is kept
    EXPECT_EQ(parses, 3);
}

TEST_F(ParsedTextCacheTest, SourcesAreKeptApart) {
    const auto a = Get("a.json", "same");
    const auto b = Get("b.json", "same");
    EXPECT_NE(a, b);
    EXPECT_EQ(b->source, "b.json");
    EXPECT_EQ(Get("a.json", "same"), a);
    EXPECT_EQ(parses, 2);
}

TEST_F(ParsedTextCacheTest, AFailingParseThrowsEveryTimeAndKeepsTheLastGoodFormOut) {
    const auto good = Get("a.json", "one");
    for (int i = 0; i < 2; ++i) {
        try {
            (void)Get("a.json", "broken");
            FAIL() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "a.json: broken");
        }
    }
    EXPECT_EQ(parses, 3);
    EXPECT_EQ(Get("a.json", "one"), good);
    EXPECT_EQ(parses, 3);
}

TEST_F(ParsedTextCacheTest, ClearForgetsEveryForm) {
    const auto first = Get("a.json", "one");
    cache.Clear();
    EXPECT_NE(Get("a.json", "one"), first);
    EXPECT_EQ(parses, 2);
}

}  // namespace

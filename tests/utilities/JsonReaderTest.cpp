// The one checked JSON reader: a text that cannot be parsed names the entry the parser was in,
// and no exception of the JSON library gets past it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "src/utilities/JsonReader.h"

namespace {

using Utilities::JsonParseFault;
using Utilities::ParseJson;

// Checks both layers of the reader: ParseJson, which throws a fault holding entry, problem and
// byte position, and JsonReader, which turns faults into an exception type chosen by its user.
// ReadError plays that chosen type, built from a single message string. Valid text must give the
// same document as the library's own parser, so the extra checking may not alter values.
class ReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The entry is a path: keys joined by dots, array positions in brackets counted from 0, and
// "(file)" when the parser is inside no entry.
struct FaultCase {
    const char* text;
    const char* entry;
    const char* problem;
};

TEST(JsonReader, AFaultNamesTheEntryTheParserWasReading) {
    const FaultCase cases[] = {
        {"1e400", "(file)", "a number beyond the range of a double"},
        {"", "(file)", "not valid JSON"},
        {R"({"a": {"b": [1, 2, -1e309]}})", "a.b[2]", "a number beyond the range of a double"},
        {R"({"a": 1, "b": [{"c": 2}, {"d": 1e999}]})", "b[1].d",
         "a number beyond the range of a double"},
        {R"({"a": [[], [0, 1E+400]]})", "a[1][1]", "a number beyond the range of a double"},
        {R"({"a": 1 "b": 2})", "(file)", "not valid JSON"},  // between two entries
        {R"({"a": [1, 2,]})", "a[2]", "not valid JSON"},
        {R"({"a": "\ud800"})", "a", "not valid JSON"},
        {R"({"k": {"x": tru}})", "k.x", "not valid JSON"},
    };
    for (const FaultCase& c : cases) {
        try {
            (void)ParseJson(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const JsonParseFault& fault) {
            EXPECT_EQ(fault.entry(), c.entry) << c.text;
            EXPECT_EQ(fault.problem(), c.problem) << c.text;
        }
    }
}

TEST(JsonReader, TheProblemNeverQuotesTheText) {
    try {
        (void)ParseJson(R"({"token": "Zx9-secret", "x": Zx9-secret})");
        FAIL() << "accepted";
    } catch (const JsonParseFault& fault) {
        EXPECT_EQ(fault.entry(), "x");
        EXPECT_EQ(fault.problem().find("Zx9"), std::string::npos);
        EXPECT_GT(fault.byte(), 0u);
    }
}

TEST(JsonReader, ParsedDocumentIsTheSameAsTheLibrarys) {
    // Includes the largest unsigned 64-bit integer, which a signed type cannot hold and a double
    // would round.
    const char* text = R"({"a": [1, 2.5, {"b": null}], "c": "d", "e": 18446744073709551615})";
    EXPECT_EQ(ParseJson(text), nlohmann::json::parse(text));
}

TEST(JsonReader, ParseFailsWithTheSourceTheEntryAndTheProblem) {
    const Utilities::JsonReader<ReadError> reader("f.json");
    try {
        (void)reader.Parse(R"({"x": 1e400})");
        FAIL() << "accepted";
    } catch (const ReadError& e) {
        // The name given to the reader comes first, then the entry, then the problem.
        EXPECT_STREQ(e.what(), "f.json: x: a number beyond the range of a double");
    }
}

TEST(JsonReader, IntRefusesWholeNumbersBeyondThirtyTwoBits) {
    const Utilities::JsonReader<ReadError> reader("f.json");
    // The first two lie just past either end of the 32-bit range. The third would turn into -1 if
    // its low 32 bits were simply kept. A fraction and a number in quotes are refused too, not
    // converted.
    const char* refused[] = {"2147483648", "-2147483649", "18446744073709551615", "1.5", "\"1\""};
    for (const char* text : refused)
        EXPECT_THROW((void)reader.Int(nlohmann::json::parse(text), "n"), ReadError) << text;
    // Both ends of the range still have to be accepted.
    EXPECT_EQ(reader.Int(nlohmann::json::parse("2147483647"), "n"), 2147483647);
    EXPECT_EQ(reader.Int(nlohmann::json::parse("-2147483648"), "n"), -2147483648LL);
}

}  // namespace

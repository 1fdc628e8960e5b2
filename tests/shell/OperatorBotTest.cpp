// The operator run's command-line flag.
#include "src/shell/OperatorBot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Checks how the operator run's hours are taken from an argument list. TakeOption gets the list by
// reference: it removes the flag with its value and returns the hours, returns nothing when the
// flag is absent, and throws OptionsError when the value is missing or bad. The first two tests
// look at both the result and what is left of the list, since the remaining arguments must keep
// their order.
TEST(OperatorBotOption, TheFlagAndItsValueAreTakenOutOfTheCommandLine) {
    Args args{"--headless", "--operator-bot", "24", "--package", "com.example.match3.vip"};
    EXPECT_EQ(OperatorBot::TakeOption(args), std::optional<double>(24));
    EXPECT_EQ(args, (Args{"--headless", "--package", "com.example.match3.vip"}));
    Args fractional{"--operator-bot", "0.25"};
    EXPECT_EQ(OperatorBot::TakeOption(fractional), std::optional<double>(0.25));
    EXPECT_TRUE(fractional.empty());
}

// The empty optional tells "not asked for" apart from any number of hours.
TEST(OperatorBotOption, WithoutTheFlagTheCommandLineIsLeftAlone) {
    Args args{"--headless", "--frames", "10"};
    EXPECT_EQ(OperatorBot::TakeOption(args), std::nullopt);
    EXPECT_EQ(args, (Args{"--headless", "--frames", "10"}));
}

// Two kinds of bad value get different messages. Text that is not a number as a whole, such as
// 24h, is invalid; nan and inf do parse as numbers and are refused by the range check, which nan
// must fail although it compares false with everything.
TEST(OperatorBotOption, BadHoursAreRefusedWithTheReason) {
    struct Case {
        Args args;
        const char* message;
    } cases[] = {
        {{"--operator-bot"}, "--operator-bot: needs a value"},
        {{"--operator-bot", "abc"}, "--operator-bot: 'abc' is not a valid number"},
        {{"--operator-bot", "24h"}, "--operator-bot: '24h' is not a valid number"},
        {{"--operator-bot", ""}, "--operator-bot: '' is not a valid number"},
        {{"--operator-bot", "0"},
         "--operator-bot: must be a number of hours above 0 and at most 8760"},
        {{"--operator-bot", "-3"},
         "--operator-bot: must be a number of hours above 0 and at most 8760"},
        {{"--operator-bot", "9000"},
         "--operator-bot: must be a number of hours above 0 and at most 8760"},
        {{"--operator-bot", "nan"},
         "--operator-bot: must be a number of hours above 0 and at most 8760"},
        {{"--operator-bot", "inf"},
         "--operator-bot: must be a number of hours above 0 and at most 8760"},
    };
    // The reference is not const because TakeOption changes the list it is given.
    for (auto& c : cases) {
        try {
            (void)OperatorBot::TakeOption(c.args);
            ADD_FAILURE() << "accepted " << (c.args.size() > 1 ? c.args[1] : "nothing");
        } catch (const OptionsError& e) {
            // The whole message is compared. An exception of another type is not caught here and
            // fails the test.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace

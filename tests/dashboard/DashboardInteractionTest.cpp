// The dashboard used as a person uses it, in headless Chromium driven through its DevTools
// protocol, against the real report-server: signing in with the field, the token leaving the
// address bar, the figures refreshing without a reload, sorting and filtering the devices,
// picking a range, a wrong token and signing out.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "tests/dashboard/DevToolsBrowser.h"
#include "tests/dashboard/RealServer.h"

namespace DashboardTest {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 15s;  // for a real request to 127.0.0.1 and the page's answer to it

constexpr TestReport kReports[] = {
    {"dev-a-5f01", "Xiaomi", "pangle", "12.34"},
    {"dev-b-77c2", "Huawei", "gdt", "8.10"},
    {"dev-a-5f01", "Xiaomi", "pangle", "20.00"},
};

// `text` as a JavaScript string literal.
std::string Js(const std::string& text) {
    // Dumping as JSON adds the quotes and escapes quotes and backslashes inside, so text spliced
    // into a script cannot end its literal early.
    return nlohmann::json(text).dump();
}

// Builds a script expression that compares text exactly, so "0" and "0.00" differ. If no element
// carries the figure's name, the expression throws in the page instead of giving false.
std::string FigureIs(const char* name, const char* value) {
    return std::string("document.querySelector('[data-figure=\"") + name +
           "\"]').textContent === " + Js(value);
}

// Lists the rows in document order, and an empty table gives "". Rows that were merely hidden
// would still be listed, so filtering has to take them out of the table.
constexpr const char* kDeviceRows =
    "[...document.querySelectorAll('#devices tbody tr')].map(r => r.dataset.deviceId).join(',')";
// getItem gives null for an absent key, which is why the tests compare with nullptr once the token
// should be gone.
constexpr const char* kStoredToken = "sessionStorage.getItem('report-server.token')";
constexpr const char* kSignInShown = "!document.getElementById('sign-in').hidden";

class DashboardInUse : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Running());
        // The server stamps each report with the millisecond it arrives, and the devices are
        // listed latest report first by that stamp: reports posted a millisecond or more apart
        // keep the order the expectations are written for, where two in one millisecond tie.
        for (const TestReport& report : kReports) {
            ASSERT_TRUE(server_.Post(report));
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_TRUE(browser_.Ok()) << browser_.Error();
    }

    // Fails the test for a browser error that no assertion in its body noticed.
    void TearDown() override { EXPECT_TRUE(browser_.Ok()) << browser_.Error(); }

    // Opens the page with the token in the fragment and waits for the figures.
    void OpenSignedIn() {
        ASSERT_TRUE(browser_.Navigate(server_.PageUrl("#token=" + server_.Token())));
        ASSERT_TRUE(browser_.WaitUntil(FigureIs("todayViews", "3"), kWait)) << browser_.Error();
    }

    // Runs `statements` in the page as one function.
    void Run(const std::string& statements) {
        // The wrapping function keeps names such as the e in Type local to one call, so repeated
        // calls do not clash.
        browser_.Evaluate("(() => { " + statements + " })()");
        // A fatal assertion leaves only this helper; the calling test carries on with its next
        // line.
        ASSERT_TRUE(browser_.Ok()) << browser_.Error();
    }

    void Click(const std::string& selector) {
        // click() runs the page's handlers before it returns. Effects made directly in a handler
        // can be checked at once, while those that need a server's answer need WaitUntil.
        Run("document.querySelector(" + Js(selector) + ").click();");
    }

    void Type(const std::string& selector, const std::string& text) {
        // Setting value from a script fires no event, so the input event is sent by hand, bubbling
        // as a real one does.
        Run("const e = document.querySelector(" + Js(selector) + "); e.value = " + Js(text) +
            "; e.dispatchEvent(new Event('input', {bubbles: true}));");
    }

    // Members are destroyed in reverse order, so the browser goes before the server its page talks
    // to.
    RealServer server_;
    DevToolsBrowser browser_;
};

TEST_F(DashboardInUse, TheSignInFieldKeepsTheTokenInThisTabOnly) {
    ASSERT_TRUE(browser_.Navigate(server_.PageUrl("")));
    ASSERT_TRUE(browser_.WaitUntil(kSignInShown, kWait));
    Type("#token", server_.Token());
    Click("#sign-in-form button");
    ASSERT_TRUE(browser_.WaitUntil(FigureIs("devices", "2"), kWait));
    EXPECT_EQ(browser_.Evaluate(kStoredToken), server_.Token());
    // The markup checked next does not include what is typed into a field, so the field's live
    // value is checked separately.
    EXPECT_EQ(browser_.Evaluate("document.getElementById('token').value"), "");
    EXPECT_EQ(browser_.Evaluate("document.documentElement.outerHTML.includes(" +
                                Js(server_.Token()) + ")"),
              false);
    EXPECT_EQ(browser_.Evaluate("location.href"), server_.PageUrl(""));
}

TEST_F(DashboardInUse, ATokenInTheFragmentLeavesTheAddressBarAndOutlivesAReload) {
    OpenSignedIn();
    EXPECT_EQ(browser_.Evaluate("location.href"), server_.PageUrl(""));
    EXPECT_EQ(browser_.Evaluate(kStoredToken), server_.Token());
    // This address carries no token, so the figures can come back only through the one kept in
    // session storage.
    ASSERT_TRUE(browser_.Navigate(server_.PageUrl("")));
    EXPECT_TRUE(browser_.WaitUntil(FigureIs("todayViews", "3"), kWait));
}

TEST(DashboardFragmentToken, IsTakenAsWrittenWithPlusSignsAndEscapes) {
    struct Case {
        const char* token;
        const char* fragment;  // what follows "#"
        const char* left;      // the fragment left in the address bar
    };
    // Both cases must yield the same token. The first shows that a plain "+" is not turned into a
    // space; the second that %2B, %2F and %3D are decoded and that the other fragment parts stay
    // in the address bar.
    const Case cases[] = {
        {"Ab+c/d=e~f_.-9", "token=Ab+c/d=e~f_.-9", ""},
        {"Ab+c/d=e~f_.-9", "view=1&token=Ab%2Bc%2Fd%3De~f_.-9&x=y", "#view=1&x=y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        // The token differs from the fixture's, so each case starts a server and a browser of its
        // own.
        RealServer server(c.token);
        ASSERT_TRUE(server.Running());
        ASSERT_TRUE(server.Post(kReports[0]));
        DevToolsBrowser browser;
        ASSERT_TRUE(browser.Navigate(server.PageUrl(std::string("#") + c.fragment)));
        EXPECT_TRUE(browser.WaitUntil(FigureIs("todayViews", "1"), kWait)) << browser.Error();
        EXPECT_EQ(browser.Evaluate(kStoredToken), c.token);
        EXPECT_EQ(browser.Evaluate("location.hash"), c.left);
    }
}

TEST_F(DashboardInUse, NewReportsAppearWithoutAReload) {
    OpenSignedIn();
    // A property set on window is lost when the document is replaced, so finding it again at the
    // end proves there was no reload.
    Run("window.sameDocument = 'yes';");
    ASSERT_TRUE(server_.Post({"dev-c-0a9e", "OPPO", "baidu", "1.00"}));
    ASSERT_TRUE(browser_.AdvanceVirtualTime(6s)) << browser_.Error();
    // The fourth report lifts the views from 3 to 4, and its new device lifts the devices from 2
    // to 3.
    ASSERT_TRUE(browser_.WaitUntil(FigureIs("todayViews", "4"), kWait));
    EXPECT_TRUE(browser_.WaitUntil(FigureIs("devices", "3"), kWait));
    EXPECT_EQ(browser_.Evaluate("window.sameDocument"), "yes");
    // Most recent report first: the new device, then dev-a from the third report, then dev-b from
    // the second.
    EXPECT_EQ(browser_.Evaluate(kDeviceRows), "dev-c-0a9e,dev-a-5f01,dev-b-77c2");
}

TEST_F(DashboardInUse, TheDeviceTableSortsByAColumnAndFilters) {
    OpenSignedIn();
    struct Step {
        const char* action;  // a header's sort key, or "filter:TEXT"
        const char* rows;
        const char* count;
    };
    // The steps build on each other, so their order matters. A second click on the same header
    // reverses the sort, and filtering leaves the sort alone: the last step still has dev-b (8.10)
    // before dev-a (32.34). The filter ignores case, matches part of an id and takes "<b>" as
    // plain text.
    const Step steps[] = {
        {"", "dev-a-5f01,dev-b-77c2", "2 devices"},  // most recent report first
        {"deviceId", "dev-a-5f01,dev-b-77c2", "2 devices"},
        {"deviceId", "dev-b-77c2,dev-a-5f01", "2 devices"},
        {"rangeEcpm", "dev-a-5f01,dev-b-77c2", "2 devices"},  // a number: highest first
        {"rangeEcpm", "dev-b-77c2,dev-a-5f01", "2 devices"},
        {"filter:HUAWEI", "dev-b-77c2", "1 of 2 devices"},
        {"filter:5f0", "dev-a-5f01", "1 of 2 devices"},
        {"filter:<b>", "", "0 of 2 devices"},
        {"filter:", "dev-b-77c2,dev-a-5f01", "2 devices"},
    };
    for (const Step& step : steps) {
        const std::string action = step.action;
        SCOPED_TRACE(action);
        if (action.starts_with("filter:")) {
            // Drops the 7 characters of "filter:"; what remains may be empty, which clears the
            // filter.
            Type("#filter", action.substr(7));
        } else if (!action.empty()) {
            Click("#devices th button[data-key=\"" + action + "\"]");
        }
        // Read without waiting, so the page has to redraw the table within the event handler
        // itself.
        EXPECT_EQ(browser_.Evaluate(kDeviceRows), step.rows);
        EXPECT_EQ(browser_.Evaluate("document.getElementById('device-count').textContent"),
                  step.count);
    }
}

TEST_F(DashboardInUse, ThePickedRangeChangesEveryFigureUntilThisMonthIsAskedFor) {
    OpenSignedIn();
    Type("#from", "2020-01-01");
    Type("#to", "2020-01-31");
    Click("#range button[type=submit]");
    // The count was 3 before the range was picked, so 0 shows that the new answer has arrived. The
    // checks after it read the page directly and rely on all figures changing together.
    ASSERT_TRUE(browser_.WaitUntil(FigureIs("monthViews", "0"), kWait));
    EXPECT_EQ(browser_.Evaluate(FigureIs("todayViews", "0")), true);
    EXPECT_EQ(browser_.Evaluate(FigureIs("todayEcpm", "0.00")), true);
    // With a picked range, the figures for today stand for its last day.
    EXPECT_EQ(browser_.Evaluate("document.getElementById('label-todayViews').textContent"),
              "Views 2020-01-31");
    EXPECT_EQ(browser_.Evaluate("document.getElementById('caption-daily').textContent"),
              "Views per day 2020-01-01 – 2020-01-31");
    EXPECT_EQ(browser_.Evaluate(kDeviceRows), "");
    // Joins the bar count and the message into one string, so a single comparison proves that the
    // chart has no bars and says so.
    EXPECT_EQ(browser_.Evaluate("document.querySelectorAll('#chart-daily rect.bar').length + ' ' + "
                                "document.querySelector('#chart-daily text.empty').textContent"),
              "0 No views");

    // A range that ends one day before it starts. The message is read straight after the click, so
    // the page must refuse the range without asking the server.
    Type("#from", "2020-02-02");
    Type("#to", "2020-02-01");
    Click("#range button[type=submit]");
    EXPECT_EQ(browser_.Evaluate("document.getElementById('status').textContent"),
              "The first day must not be after the last.");

    Click("#this-month");
    ASSERT_TRUE(browser_.WaitUntil(FigureIs("todayViews", "3"), kWait));
    EXPECT_EQ(browser_.Evaluate("document.getElementById('label-monthViews').textContent"),
              "Views this month");
    // One bar for each network in the reports, pangle and gdt.
    EXPECT_EQ(browser_.Evaluate("document.querySelectorAll('#chart-platforms rect.bar').length"),
              2);
}

TEST_F(DashboardInUse, AWrongTokenInTheFieldIsForgottenAndShowsNoFigure) {
    ASSERT_TRUE(browser_.Navigate(server_.PageUrl("")));
    ASSERT_TRUE(browser_.WaitUntil(kSignInShown, kWait));
    Type("#token", RealServer::RandomHex(40));
    Click("#sign-in-form button");
    // The sign-in field was already showing, so only the error message tells that the server has
    // answered.
    ASSERT_TRUE(browser_.WaitUntil(
        "document.getElementById('sign-in-error').textContent.includes('did not accept')", kWait));
    EXPECT_EQ(browser_.Evaluate(kStoredToken), nullptr);
    // An empty figure still needs its element in the page; a missing one would not give true.
    EXPECT_EQ(browser_.Evaluate(FigureIs("todayViews", "")), true);
    EXPECT_EQ(browser_.Evaluate("document.getElementById('board').hidden"), true);
}

TEST_F(DashboardInUse, SigningOutClearsTheFiguresAndTheToken) {
    OpenSignedIn();
    Click("#sign-out");
    // Checked without waiting: signing out must take effect within the click.
    EXPECT_EQ(browser_.Evaluate(kSignInShown), true);
    EXPECT_EQ(browser_.Evaluate(kStoredToken), nullptr);
    for (const char* name : {"todayViews", "monthViews", "devices", "todayEcpm", "monthEcpm"}) {
        EXPECT_EQ(browser_.Evaluate(FigureIs(name, "")), true) << name;
    }
    // The rows themselves must be gone, since hiding the board would leave the device ids in the
    // page.
    EXPECT_EQ(browser_.Evaluate(kDeviceRows), "");
}

}  // namespace
}  // namespace DashboardTest

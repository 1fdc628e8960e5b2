/*
 * Finds the Chromium program and builds the arguments and environment that keep a run inside its
 * own temporary folder. DumpDom and Screenshot both go through Run, which creates a
 * BrowserProfile, starts the browser on one address, waits for it to end and returns its standard
 * output. The two differ only in the extra argument they pass and in what they take as the result.
 */
#include "tests/dashboard/HeadlessChromium.h"

#include <unistd.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <vector>

#include "tests/e2e/ChildProcess.h"

namespace DashboardTest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Real time for the whole run, unlike the budget, which counts the page's virtual time.
constexpr auto kRunLimit = 90s;

std::string Joined(const std::vector<std::string>& lines) {
    std::ostringstream text;
    for (const std::string& line : lines)
        text << line << '\n';
    return text.str();
}

// Runs the browser with `extra` arguments and `url`; its standard output, or nothing.
std::optional<std::string> Run(std::vector<std::string> extra, const std::string& url,
                               HeadlessChromium::Window window, std::chrono::milliseconds budget,
                               std::string& error) {
    const std::optional<fs::path> program = HeadlessChromium::Find();
    if (!program) {
        error = "no chromium found (install Debian's chromium or set MATCH3_CHROMIUM)";
        return std::nullopt;
    }
    // Declared before the child process and so destroyed after it: the folder outlives the object
    // that runs the browser in it.
    BrowserProfile profile;
    std::vector<std::string> args = HeadlessChromium::Arguments(profile, window);
    args.push_back("--virtual-time-budget=" + std::to_string(budget.count()));
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(url);
    E2e::ChildProcess browser(program->string(), args, HeadlessChromium::Environment(profile));
    const std::optional<int> status = browser.Wait(kRunLimit);
    // An empty optional also compares unequal to 0, so a run that gave no exit status within
    // kRunLimit fails here as well.
    if (status != 0) {
        error = "chromium ended with " + (status ? std::to_string(*status) : "no exit status") +
                ":\n" + Joined(browser.stderrLines());
        return std::nullopt;
    }
    return Joined(browser.stdoutLines());
}

}  // namespace

BrowserProfile::BrowserProfile() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("dashboard-browser-" + std::to_string(random()));
    // These two names are the ones Arguments and Environment point the browser to; change them
    // together.
    fs::create_directories(path_ / "profile");
    fs::create_directories(path_ / "home");
}

BrowserProfile::~BrowserProfile() {
    std::error_code ignored;
    // The error_code form does not throw on a file system error, which would end the program from
    // a destructor. A folder that cannot be removed is left behind.
    fs::remove_all(path_, ignored);
}

// The program's own name is not included: a caller that runs execve itself has to put it in front.
// The default window gives --window-size=1280,900.
std::vector<std::string> HeadlessChromium::Arguments(const BrowserProfile& profile, Window window) {
    std::vector<std::string> args = {
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-extensions",
        "--disable-dev-shm-usage",
        "--hide-scrollbars",
        "--no-proxy-server",
        // Every name but the loopback address fails: the page may reach nothing else.
        "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
        "--user-data-dir=" + (profile.Path() / "profile").string(),
        "--window-size=" + std::to_string(window.width) + "," + std::to_string(window.height),
    };
    // The browser's sandbox refuses to run as root; only then is it turned off.
    if (geteuid() == 0) args.push_back("--no-sandbox");
    return args;
}

std::map<std::string, std::string> HeadlessChromium::Environment(const BrowserProfile& profile) {
    const std::string home = (profile.Path() / "home").string();
    return {{"HOME", home}, {"XDG_CONFIG_HOME", home}, {"XDG_CACHE_HOME", home}};
}

std::optional<fs::path> HeadlessChromium::Find() {
    // A variable set to an empty string counts as unset. Any other value is returned unchecked, so
    // a wrong path shows only when the browser is started.
    if (const char* chosen = std::getenv("MATCH3_CHROMIUM"); chosen && *chosen) {
        return fs::path(chosen);
    }
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // The folder's place in PATH outranks the name: with chromium-browser in the first folder
        // and chromium in the second, the first folder's chromium-browser is taken.
        for (const char* name : {"chromium", "chromium-browser"}) {
            const fs::path candidate = fs::path(folder) / name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    return std::nullopt;
}

std::optional<std::string> HeadlessChromium::DumpDom(const std::string& url, Window window,
                                                     std::chrono::milliseconds budget,
                                                     std::string& error) {
    return Run({"--dump-dom"}, url, window, budget, error);
}

bool HeadlessChromium::Screenshot(const std::string& url, Window window,
                                  std::chrono::milliseconds budget, const fs::path& png,
                                  std::string& error) {
    std::error_code ignored;
    // An older picture at this path would otherwise pass the exists check below although this run
    // wrote none.
    fs::remove(png, ignored);
    if (!Run({"--screenshot=" + png.string()}, url, window, budget, error)) return false;
    if (fs::exists(png)) return true;
    error = "chromium wrote no screenshot";
    return false;
}

}  // namespace DashboardTest

#pragma once
// Headless Chromium driven through its DevTools protocol over a pipe (--remote-debugging-pipe:
// the browser reads commands on its descriptor 3 and writes answers and events on 4, each
// message JSON ended by a NUL), so a test can load a page, run script in it, act as a person
// would (type, click, submit) and move the page's clock on, with no network port and nothing
// but the browser itself.
//
// One page per object. Page timers run on virtual time: AdvanceVirtualTime lets a budget of
// it pass as fast as the page can go, pausing while the page's requests are in flight.

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/dashboard/HeadlessChromium.h"

namespace DashboardTest {

class DevToolsBrowser {
  public:
    explicit DevToolsBrowser(HeadlessChromium::Window window = {});
    // Closes the browser (killing it when it does not end by itself).
    ~DevToolsBrowser();
    DevToolsBrowser(const DevToolsBrowser&) = delete;
    DevToolsBrowser& operator=(const DevToolsBrowser&) = delete;

    // False once anything failed; Error says what.
    [[nodiscard]] bool Ok() const noexcept { return error_.empty(); }
    [[nodiscard]] const std::string& Error() const noexcept { return error_; }

    // Loads `url` and waits for its load event.
    bool Navigate(const std::string& url);
    // The value of `expression` in the page (a promise is awaited); null on failure.
    nlohmann::json Evaluate(const std::string& expression);
    // Evaluates `expression` until it is true; false when it is not within `timeout`.
    bool WaitUntil(const std::string& expression, std::chrono::milliseconds timeout);
    // Lets `budget` of the page's virtual time pass; returns when it has.
    bool AdvanceVirtualTime(std::chrono::milliseconds budget);

  private:
    // Sends a command (to the page's session unless `browserLevel`) and waits for its answer.
    std::optional<nlohmann::json> Call(const std::string& method, nlohmann::json params,
                                       bool browserLevel = false);
    // Waits for the event `method` of the page's session.
    bool WaitForEvent(const std::string& method, std::chrono::milliseconds timeout);
    // Reads what the browser wrote within `wait`; false when the pipe closed or failed.
    bool ReadSome(std::chrono::milliseconds wait);
    bool Write(const nlohmann::json& message);
    void Fail(const std::string& why);

    std::unique_ptr<BrowserProfile> profile_;
    pid_t pid_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    int nextId_ = 1;
    std::string sessionId_;
    std::string pending_;
    std::deque<nlohmann::json> events_;
    std::string error_;
};

}  // namespace DashboardTest

/*
 * Starts a headless Chromium as a child process and exchanges JSON messages with it over two
 * pipes, one for each direction. The constructor launches it, opens one page and attaches a
 * session to it; Navigate, Evaluate and AdvanceVirtualTime then go through Call, which writes a
 * numbered command and reads until the answer with that number turns up. ReadSome puts answers and
 * events alike into events_, from which Call and WaitForEvent pick theirs. The first failure stays
 * in error_ and makes later calls return at once.
 */
#include "tests/dashboard/DevToolsBrowser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "tests/support/ChildEnvironment.h"

extern char** environ;

namespace DashboardTest {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kCallLimit = 30s;

// Clamped at zero because poll takes a negative timeout as no limit. Only whole milliseconds
// count, so with 0.4 ms to go the deadline already passes for reached.
std::chrono::milliseconds Left(SteadyClock::time_point deadline) {
    return std::max(
        0ms, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()));
}

}  // namespace

DevToolsBrowser::DevToolsBrowser(HeadlessChromium::Window window)
    : profile_(std::make_unique<BrowserProfile>()) {
    signal(SIGPIPE, SIG_IGN);  // a browser that died is an error to report, not a crash
    const std::optional<std::filesystem::path> program = HeadlessChromium::Find();
    if (!program) {
        Fail("no chromium found (install Debian's chromium or set MATCH3_CHROMIUM)");
        return;
    }
    std::vector<std::string> args = HeadlessChromium::Arguments(*profile_, window);
    args.insert(args.begin(), program->string());
    args.push_back("--remote-debugging-pipe");
    args.push_back("about:blank");
    std::vector<std::string> env =
        TestSupport::ChildEnvironment(HeadlessChromium::Environment(*profile_));
    const std::string log = (profile_->Path() / "browser.log").string();
    int commands[2], answers[2];
    if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(answers, O_CLOEXEC) != 0) {
        {
            Fail(std::string("pipe: ") + std::strerror(errno));
            return;
        }
    }
    // Built before the fork so that the child makes only plain system calls: in a process with
    // several threads, allocating memory between fork and execve could hang.
    std::vector<char*> argp = TestSupport::Pointers(args), envp = TestSupport::Pointers(env);
    pid_ = fork();
    if (pid_ < 0) {
        Fail(std::string("fork: ") + std::strerror(errno));
        return;
    }
    if (pid_ == 0) {
        const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        // Both ends first move above 4, so that neither is overwritten or left close-on-exec
        // when it already has the number it is given.
        const int commandEnd = fcntl(commands[0], F_DUPFD, 10);
        const int answerEnd = fcntl(answers[1], F_DUPFD, 10);
        dup2(commandEnd, 3);
        dup2(answerEnd, 4);
        execve(argp[0], argp.data(), envp.data());
        // Reached only when execve failed. _exit skips the exit handlers and buffered output
        // copied from the parent; the child's pipe ends close with it, so the parent's first Call
        // fails instead of waiting.
        _exit(127);
    }
    // The parent must drop the child's ends: while it held the write end of answers itself, read
    // would never report that the browser is gone.
    close(commands[0]);
    close(answers[1]);
    toBrowser_ = commands[1];
    fromBrowser_ = answers[0];

    const std::optional<Json> target = Call("Target.createTarget", {{"url", "about:blank"}}, true);
    if (!target) return;
    const std::optional<Json> attached = Call(
        "Target.attachToTarget", {{"targetId", target->at("targetId")}, {"flatten", true}}, true);
    if (!attached) return;
    sessionId_ = attached->at("sessionId");
    // Page events, such as the load event Navigate waits for, are sent only after this.
    if (!Call("Page.enable", Json::object())) return;
    Call("Runtime.enable", Json::object());
}

DevToolsBrowser::~DevToolsBrowser() {
    if (toBrowser_ >= 0 && pid_ > 0) {
        // Written directly, since Call sends nothing once an error is kept and the browser has to
        // be closed then too.
        Write({{"id", nextId_++}, {"method", "Browser.close"}});
        const auto deadline = SteadyClock::now() + 10s;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0 && SteadyClock::now() < deadline) {
            ReadSome(50ms);  // keeps the browser from blocking on a full pipe
        }
    }
    // When the loop above already reaped the child, waitpid gives -1 here and no signal is sent to
    // its old pid; 0 means it still runs.
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (toBrowser_ >= 0) close(toBrowser_);
    if (fromBrowser_ >= 0) close(fromBrowser_);
}

bool DevToolsBrowser::Navigate(const std::string& url) {
    // Drops a load event left over from an earlier page, which would end the wait below too soon.
    events_.clear();
    if (!Call("Page.navigate", {{"url", url}})) return false;
    return WaitForEvent("Page.loadEventFired", 30s);
}

Json DevToolsBrowser::Evaluate(const std::string& expression) {
    const std::optional<Json> result =
        Call("Runtime.evaluate",
             {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}});
    if (!result) return nullptr;
    if (result->contains("exceptionDetails")) {
        Fail("the page's script failed: " + result->at("exceptionDetails").dump());
        return nullptr;
    }
    return result->at("result").value("value", Json());
}

bool DevToolsBrowser::WaitUntil(const std::string& expression, std::chrono::milliseconds timeout) {
    const auto deadline = SteadyClock::now() + timeout;
    while (Ok()) {
        // Only the JSON value true counts; 1 or a non-empty string keeps the loop going. The
        // deadline is tested afterwards, so a timeout of 0 still evaluates once.
        if (Evaluate(expression) == true) return true;
        if (Left(deadline) == 0ms) return false;
        ReadSome(std::min(Left(deadline), std::chrono::milliseconds(20)));
    }
    return false;
}

bool DevToolsBrowser::AdvanceVirtualTime(std::chrono::milliseconds budget) {
    if (!Call("Emulation.setVirtualTimePolicy",
              {{"policy", "pauseIfNetworkFetchesPending"}, {"budget", budget.count()}})) {
        return false;
    }
    return WaitForEvent("Emulation.virtualTimeBudgetExpired", 60s);
}

std::optional<Json> DevToolsBrowser::Call(const std::string& method, Json params,
                                          bool browserLevel) {
    if (!Ok()) return std::nullopt;
    const int id = nextId_++;
    Json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (!browserLevel) message["sessionId"] = sessionId_;
    if (!Write(message)) return std::nullopt;
    const auto deadline = SteadyClock::now() + kCallLimit;
    while (true) {
        for (auto it = events_.begin(); it != events_.end(); ++it) {
            // Events carry no id and give -1 here, which no command uses as nextId_ counts up from
            // 1. They stay queued for WaitForEvent.
            if (it->value("id", -1) != id) continue;
            Json answer = std::move(*it);
            events_.erase(it);
            if (answer.contains("error")) {
                Fail(method + " failed: " + answer.at("error").dump());
                return std::nullopt;
            }
            // An answer without a result still yields an object, so an empty optional always means
            // failure to the caller.
            return answer.value("result", Json::object());
        }
        if (Left(deadline) == 0ms) {
            Fail(method + " got no answer");
            return std::nullopt;
        }
        if (!ReadSome(Left(deadline))) return std::nullopt;
    }
}

bool DevToolsBrowser::WaitForEvent(const std::string& method, std::chrono::milliseconds timeout) {
    const auto deadline = SteadyClock::now() + timeout;
    while (Ok()) {
        // The queue is searched before reading, because the event may have come in while Call was
        // waiting for its answer.
        for (auto it = events_.begin(); it != events_.end(); ++it) {
            if (it->value("method", "") == method) {
                events_.erase(it);
                return true;
            }
        }
        if (Left(deadline) == 0ms) {
            Fail("no " + method + " within the time allowed");
            return false;
        }
        ReadSome(Left(deadline));
    }
    return false;
}

bool DevToolsBrowser::ReadSome(std::chrono::milliseconds wait) {
    pollfd fd{fromBrowser_, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(wait.count()));
    if (ready <= 0) return ready == 0;
    char buffer[65536];
    const ssize_t n = read(fromBrowser_, buffer, sizeof buffer);
    if (n <= 0) {
        Fail("the browser closed its pipe");
        return false;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
    // A read can hold several messages or end inside one: after {"id":1} NUL {"me the first goes
    // to events_, and the rest waits in pending_ for the next read to complete it.
    for (std::size_t end = pending_.find('\0'); end != std::string::npos;
         end = pending_.find('\0')) {
        events_.push_back(Json::parse(pending_.substr(0, end), nullptr, false));
        pending_.erase(0, end + 1);
    }
    return true;
}

bool DevToolsBrowser::Write(const Json& message) {
    const std::string text = message.dump() + '\0';
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = write(toBrowser_, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(std::string("cannot write to the browser: ") + std::strerror(errno));
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void DevToolsBrowser::Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
}

}  // namespace DashboardTest

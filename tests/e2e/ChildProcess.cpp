/*
 * Starts a program with its output and error streams on two pipes and turns what arrives into
 * lists of lines. ReadUntil, Wait and WaitForSignalled each loop over Pump, which polls both pipes
 * for a short slice, so a deadline is checked often and a child that writes much is not blocked by
 * a full pipe. Pump closes a pipe at its end and marks it with -1. Reap collects the exit status
 * once and keeps it, and its flag stops later signals from going to a process id that may have
 * been reused.
 */
#include "tests/e2e/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "tests/support/ChildEnvironment.h"

extern char** environ;

namespace E2e {

namespace {

using Clock = std::chrono::steady_clock;

// Moves the complete lines of `pending` into `lines`; true when one matched `done`.
bool TakeLines(std::string& pending, std::vector<std::string>& lines,
               const std::function<bool(const std::string&)>* done) {
    bool matched = false;
    // Text after the last newline stays in pending for the next read: "ab" followed by "c\nd"
    // gives the line "abc" and leaves "d".
    for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
        lines.push_back(pending.substr(0, nl));
        pending.erase(0, nl + 1);
        // The watcher is called for each complete line, even after a match, so one that counts or
        // stores values may see lines beyond the one it waited for.
        if (done && *done && (*done)(lines.back())) matched = true;
    }
    return matched;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const Environment& environment) {
    int out[2], err[2];
    // Close-on-exec drops the child's spare pipe ends at execve. The copies made by dup2 do not
    // inherit the flag and stay open.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    // The argument and environment arrays are built before the fork, which leaves the child only
    // system calls to make.
    std::vector<std::string> envp = TestSupport::ChildEnvironment(environment);
    std::vector<char*> argp = TestSupport::Pointers(argv), envpp = TestSupport::Pointers(envp);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        execve(program.c_str(), argp.data(), envpp.data());
        // Reached only when execve fails; _exit skips the exit handlers and stream buffers
        // inherited from the test.
        _exit(127);
    }
    // While the parent held a write end, its reads would never see the end of the stream.
    close(out[1]);
    close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
}

ChildProcess::~ChildProcess() {
    if (!reaped_) {
        kill(pid_, SIGKILL);
        int status = 0;
        Reap(true, status);
    }
    if (outFd_ >= 0) close(outFd_);
    if (errFd_ >= 0) close(errFd_);
}

bool ChildProcess::Pump(std::chrono::milliseconds wait,
                        const std::function<bool(const std::string&)>& done, bool fromStdout,
                        bool& matched) {
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (outFd_ < 0 && errFd_ < 0) return false;
    // A timeout or an interrupted poll counts as "still open"; the caller's deadline ends the
    // loop.
    if (poll(fds, 2, static_cast<int>(wait.count())) <= 0) return true;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
        int& fd = i == 0 ? outFd_ : errFd_;
        if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            close(fd);
            fd = -1;
            continue;
        }
        std::string& pending = i == 0 ? outPending_ : errPending_;
        pending.append(buffer, static_cast<std::size_t>(n));
        const bool watched = (i == 0) == fromStdout;
        if (TakeLines(pending, i == 0 ? out_ : err_, watched ? &done : nullptr)) matched = true;
    }
    return outFd_ >= 0 || errFd_ >= 0;
}

bool ChildProcess::ReadUntil(const std::function<bool(const std::string&)>& done, bool fromStdout,
                             std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    bool matched = false;
    while (!matched && Clock::now() < end) {
        if (!Pump(std::chrono::milliseconds(50), done, fromStdout, matched)) break;
    }
    return matched;
}

bool ChildProcess::Reap(bool block, int& status) {
    if (reaped_) {
        status = status_;
        return true;
    }
    const pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r == pid_) {
        reaped_ = true;
        status_ = status;
        return true;
    }
    return false;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    bool matched = false;
    // Output is drained before the status is collected, as a child stuck on a full pipe would
    // never exit.
    while (Clock::now() < end && Pump(std::chrono::milliseconds(50), {}, true, matched)) {
    }
    int status = 0;
    while (!Reap(false, status)) {
        if (Clock::now() >= end) return std::nullopt;
        usleep(10000);
    }
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

void ChildProcess::Signal(int signal) {
    if (!reaped_) kill(pid_, signal);
}

bool ChildProcess::WaitForSignalled(int signal, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    int status = 0;
    while (!Reap(false, status)) {
        if (Clock::now() >= end) return false;
        bool matched = false;
        Pump(std::chrono::milliseconds(10), {}, true, matched);
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

}  // namespace E2e

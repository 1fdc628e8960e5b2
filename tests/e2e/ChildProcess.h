#pragma once
// A program run as a child process of the test: arguments, extra environment variables, its
// standard output and error read through pipes (each line kept, and handed to an optional
// watcher as it arrives), a signal, and its end.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace E2e {

class ChildProcess {
  public:
    using Environment = std::map<std::string, std::string>;

    // Starts `program` with `args`; `environment` is added to (and overrides) the test's own.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const Environment& environment);
    // Kills the child if it still runs and reaps it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reads output until `done(line)` holds for a line of standard output (`fromStdout`) or
    // error, the child ends, or `timeout` passes. True when `done` held.
    bool ReadUntil(const std::function<bool(const std::string& line)>& done, bool fromStdout,
                   std::chrono::milliseconds timeout);
    // Reads everything until the child ends (or `timeout`), then its exit status; nothing
    // when it did not end normally in time.
    [[nodiscard]] std::optional<int> Wait(std::chrono::milliseconds timeout);
    void Signal(int signal);
    // Waits for the child's end after a signal; true when it ended by that signal.
    bool WaitForSignalled(int signal, std::chrono::milliseconds timeout);

    [[nodiscard]] const std::vector<std::string>& stdoutLines() const noexcept { return out_; }
    [[nodiscard]] const std::vector<std::string>& stderrLines() const noexcept { return err_; }

  private:
    // Reads what is there (waiting at most `wait`); false once both pipes are closed.
    bool Pump(std::chrono::milliseconds wait, const std::function<bool(const std::string&)>& done,
              bool fromStdout, bool& matched);
    bool Reap(bool block, int& status);

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::string outPending_, errPending_;
    std::vector<std::string> out_, err_;
};

}  // namespace E2e

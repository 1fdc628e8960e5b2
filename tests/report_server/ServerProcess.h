#pragma once
// The real report-server program, run as a child process with a chosen environment.
// Its stdout is read for the "listening on ADDR:PORT" line; its stderr goes to a file.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ReportServerTest {

class ServerProcess {
  public:
    // Starts the program with `args`; `token` becomes REPORT_SERVER_TOKEN (unset when nullopt).
    ServerProcess(std::vector<std::string> args, const std::optional<std::string>& token,
                  const std::filesystem::path& stderrFile);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The port of the "listening on" line, or nothing when the program printed no such line
    // within `timeout` (or ended first).
    [[nodiscard]] std::optional<int> ListeningPort(std::chrono::milliseconds timeout);
    void Signal(int signal);
    // The exit code, or nothing when the program did not exit normally within `timeout`.
    [[nodiscard]] std::optional<int> Wait(std::chrono::milliseconds timeout);

  private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    bool reaped_ = false;
    std::string pending_;
};

}  // namespace ReportServerTest

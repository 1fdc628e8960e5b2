#pragma once
// The real report-server program on 127.0.0.1 (a free port) over a fresh SQLite database,
// with a random token, in a time zone where it is now about midday (so "today" cannot roll
// over during a test), stopped and removed with the object.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/ChildProcess.h"

namespace DashboardTest {

struct TestReport {
    const char* deviceId;
    const char* phoneBrand;
    const char* appPlatform;
    const char* ecpm;
};

class RealServer {
  public:
    // `token`: the server's access token (random hex unless given).
    explicit RealServer(std::string token = RandomHex(40));
    ~RealServer();
    RealServer(const RealServer&) = delete;
    RealServer& operator=(const RealServer&) = delete;

    // True once the server printed its port.
    [[nodiscard]] bool Running() const noexcept { return port_ > 0; }
    [[nodiscard]] const std::string& Token() const noexcept { return token_; }
    [[nodiscard]] const std::filesystem::path& Folder() const noexcept { return dir_; }

    // Posts `report` with the token; false (and a test failure) unless it is stored.
    bool Post(const TestReport& report);
    // http://127.0.0.1:PORT/dashboard followed by `fragment`.
    [[nodiscard]] std::string PageUrl(const std::string& fragment) const;
    // Stops the server and returns every line it logged.
    std::vector<std::string> StopAndReadLog();

    // Random lower-case hex of `length` characters.
    [[nodiscard]] static std::string RandomHex(int length);

  private:
    std::filesystem::path dir_;
    std::string token_;
    std::unique_ptr<E2e::ChildProcess> server_;
    int port_ = 0;
};

}  // namespace DashboardTest

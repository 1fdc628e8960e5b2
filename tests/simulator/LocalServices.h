#pragma once
// The services of a simulated run kept on this machine: an empty settings folder, the time
// server and the public-address lookup on 127.0.0.1 ports that refuse at once, no reporting
// server; handed on as the simulator hands them on. Log lines stay off stderr meanwhile.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/log/Log.h"
#include "src/simulator/ExtraTimeStage.h"

class LocalServices {
  public:
    explicit LocalServices(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() /
               ("match3-" + name + "-" + std::to_string(::getpid()))) {
        Engine::Log::SetStderrEnabled(false);
        std::filesystem::create_directories(dir_);
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        ::setenv("MATCH3_NTP_SERVERS", "127.0.0.1:9", 1);
        ::setenv("MATCH3_ECHO_URL", "http://127.0.0.1:9/", 1);
        ::unsetenv("MATCH3_SERVER_URL");
        EXPECT_EQ(ExtraTimeStage::ConfigureServices(), std::nullopt);
    }
    ~LocalServices() {
        Engine::Log::SetStderrEnabled(true);
        std::filesystem::remove_all(dir_);
    }
    LocalServices(const LocalServices&) = delete;
    LocalServices& operator=(const LocalServices&) = delete;

    [[nodiscard]] const std::filesystem::path& dir() const noexcept { return dir_; }

  private:
    std::filesystem::path dir_;
};

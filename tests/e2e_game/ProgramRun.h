#pragma once
// Runs a program as a child process with a chosen environment and collects what it wrote.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace E2eGame {

struct ProgramResult {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

struct ProgramEnv {
    // Variables set (or replaced) for the child.
    std::map<std::string, std::string> set;
    // Variables removed from the child's environment.
    std::vector<std::string> unset;
};

// Runs `args` (the program first) in `workDir` with this process's environment changed by
// `env`; waits for it to end. Unless `env` sets them, MATCH3_ECHO_URL, MATCH3_NTP_SERVERS and
// MATCH3_SERVER_URL name peers on this machine that answer at once (or names that never resolve).
[[nodiscard]] ProgramResult RunProgram(const std::vector<std::string>& args, const ProgramEnv& env,
                                       const std::filesystem::path& workDir);

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchDir {
  public:
    explicit ScratchDir(const std::string& name);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace E2eGame

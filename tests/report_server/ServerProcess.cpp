#include "tests/report_server/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

#include "tests/support/ChildEnvironment.h"

extern char** environ;

namespace ReportServerTest {
namespace {

std::vector<std::string> ChildEnvironment(const std::optional<std::string>& token) {
    std::map<std::string, std::string> set;
    if (token) set["REPORT_SERVER_TOKEN"] = *token;
    return TestSupport::ChildEnvironment(set, {"REPORT_SERVER_TOKEN"});
}

}  // namespace

ServerProcess::ServerProcess(std::vector<std::string> args, const std::optional<std::string>& token,
                             const std::filesystem::path& stderrFile) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    args.insert(args.begin(), REPORT_SERVER_BIN);
    std::vector<std::string> env = ChildEnvironment(token);
    std::vector<char*> argv = TestSupport::Pointers(args);
    std::vector<char*> envp = TestSupport::Pointers(env);
    const int rc =
        posix_spawn(&pid_, REPORT_SERVER_BIN, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    stdout_ = pipeFds[0];
    if (rc != 0) throw std::runtime_error("cannot start " REPORT_SERVER_BIN);
}

ServerProcess::~ServerProcess() {
    if (!reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(stdout_);
}

std::optional<int> ServerProcess::ListeningPort(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const std::string prefix = "listening on 127.0.0.1:";
    while (pending_.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{stdout_, POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        char buffer[256];
        const ssize_t n = read(stdout_, buffer, sizeof buffer);
        if (n <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string line = pending_.substr(0, pending_.find('\n'));
    if (!line.starts_with(prefix)) return std::nullopt;
    return std::stoi(line.substr(prefix.size()));
}

void ServerProcess::Signal(int signal) {
    kill(pid_, signal);
}

std::optional<int> ServerProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reaped_ = true;
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace ReportServerTest

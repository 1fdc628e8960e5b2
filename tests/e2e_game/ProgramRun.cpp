/*
 * Forks a child that runs the program with stdout and stderr sent to two files in the work folder,
 * waits for it to end, then reads both files into the result. Because the output goes to files and
 * not pipes, the parent can wait first and read afterwards without the child blocking on a full
 * pipe. The argument and environment arrays are built before the fork, so the child has little
 * left to do before execve.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/ChildEnvironment.h"

extern char** environ;

namespace E2eGame {
namespace {

// The program's network peers, all on this machine: the public-address lookup and the reporting
// server are refused at once (the discard port), the time server's name never resolves.
const std::map<std::string, std::string> kLocalPeers = {
    {"MATCH3_ECHO_URL", "http://127.0.0.1:9/"},
    {"MATCH3_NTP_SERVERS", "time.match3-test.invalid"},
    {"MATCH3_SERVER_URL", "http://127.0.0.1:9"},
};

std::vector<std::string> ChildEnvironment(const ProgramEnv& env) {
    // Starts from the local peers, so a test's own value replaces the default of the same name.
    std::map<std::string, std::string> set = kLocalPeers;
    for (const auto& [name, value] : env.set)
        set[name] = value;
    return TestSupport::ChildEnvironment(set, env.unset);
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// In the child: redirects output, changes folder and runs the program; never returns.
[[noreturn]] void Exec(std::vector<char*>& argv, std::vector<char*>& envp,
                       const std::filesystem::path& workDir, const std::filesystem::path& outFile,
                       const std::filesystem::path& errFile) {
    // Opened before chdir, so a relative workDir still resolves from the parent's folder.
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(workDir.c_str()) != 0)
        ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& args, const ProgramEnv& env,
                         const std::filesystem::path& workDir) {
    std::vector<std::string> argStrings = args;
    std::vector<std::string> envStrings = ChildEnvironment(env);
    std::vector<char*> argv = TestSupport::Pointers(argStrings);
    std::vector<char*> envp = TestSupport::Pointers(envStrings);
    const auto outFile = workDir / "program.out";
    const auto errFile = workDir / "program.err";
    const pid_t pid = ::fork();
    if (pid == 0) Exec(argv, envp, workDir, outFile, errFile);
    ProgramResult result;
    int wstatus = 0;
    // A failed fork, a failed wait or a child killed by a signal leaves status at -1; a failed
    // execve shows as 127.
    if (pid > 0 && ::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    result.out = ReadAll(outFile);
    result.err = ReadAll(errFile);
    return result;
}

// The process id keeps test processes running side by side apart; within one process, reusing a
// name wipes the earlier folder.
ScratchDir::ScratchDir(const std::string& name)
    : path_(std::filesystem::temp_directory_path() /
            ("match3-e2e-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, since an exception leaving a
    // destructor would end the test process.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace E2eGame

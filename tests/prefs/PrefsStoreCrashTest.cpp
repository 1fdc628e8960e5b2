// kill -9 at random moments: a child process writes and saves in a loop, reporting each saved
// counter through a pipe, and is killed. Every value it reported saved must be in the file, and
// the file must open cleanly, round after round.

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <random>

#include "tests/prefs/PrefsTestSupport.h"

namespace PrefsTest {
namespace {

using Engine::LogLevel;
using Engine::PrefsStore;

constexpr int kRounds = 16;
constexpr int kMostReportsPerRound = 150;

// The value saved under "k<i>": sizes vary so that a save writes one page or several. Each save
// also rewrites one of eight large "bulk" values, so that it spans several pages.
std::string ValueFor(int i) {
    const std::size_t size = i % 13 == 0 ? 20000 : 50 + static_cast<std::size_t>(i % 400);
    return std::string(size, static_cast<char>('a' + i % 26));
}

// The child: continues the counter where the file left it, saving after every step.
[[noreturn]] void WriteUntilKilled(const fs::path& file, int reportFd) {
    Engine::Log::SetStderrEnabled(false);
    if (!PrefsStore::Open(file)) _exit(1);
    for (int i = PrefsStore::GetInt("counter") + 1;; ++i) {
        PrefsStore::SetString("k" + std::to_string(i), ValueFor(i));
        PrefsStore::SetString("bulk" + std::to_string(i % 8), ValueFor(i * 13) + ValueFor(i));
        PrefsStore::SetInt("counter", i);
        PrefsStore::Save();
        if (PrefsStore::HasUnsavedWrites()) _exit(2);
        if (write(reportFd, &i, sizeof i) != sizeof i) _exit(3);
    }
}

bool ReadReport(int fd, int& value) {
    return read(fd, &value, sizeof value) == sizeof value;
}

// Lets the child run on for a random stretch, so the kill lands anywhere in a save.
void Jitter(std::mt19937& random) {
    std::atomic<unsigned> sink{0};
    const unsigned spins = std::uniform_int_distribution<unsigned>(0, 2'000'000)(random);
    for (unsigned i = 0; i < spins; ++i)
        sink.fetch_add(1, std::memory_order_relaxed);
}

// Runs one child on a file whose counter is `saved`, kills it and returns the highest counter it
// reported (`saved` if none).
int RunAndKill(const fs::path& file, std::mt19937& random, int saved) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        WriteUntilKilled(file, fds[1]);
    }
    close(fds[1]);
    // Some rounds kill the child before its first report: inside opening or its first save.
    const int wanted = std::uniform_int_distribution<int>(-20, kMostReportsPerRound)(random);
    int value = 0;
    for (int reports = 0; reports < wanted && ReadReport(fds[0], value); ++reports) {
        EXPECT_EQ(value, saved + 1);
        saved = value;
    }
    Jitter(random);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child stopped by itself with " << WEXITSTATUS(status);
    while (ReadReport(fds[0], value))
        saved = value;  // reported before it died
    close(fds[0]);
    return saved;
}

// Checks the file after a kill and returns its counter.
int ExpectEverythingSaved(const fs::path& file, int saved, const Engine::LogCapture& log) {
    EXPECT_TRUE(PrefsStore::Open(file));
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    const int counter = PrefsStore::GetInt("counter");
    EXPECT_GE(counter, saved);
    EXPECT_LE(counter, saved + 1);  // one more save may have finished before its report
    for (int i = 1; i <= counter; ++i) {
        if (PrefsStore::GetString("k" + std::to_string(i)) != ValueFor(i)) {
            ADD_FAILURE() << "k" << i << " lost or damaged";
            break;
        }
    }
    PrefsStore::Close();
    return counter;
}

TEST_F(StoreTest, SavedValuesSurviveKillNineAtAnyMoment) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int saved = 0;  // the counter in the file
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        saved = ExpectEverythingSaved(file_, RunAndKill(file_, random, saved), log_);
        EXPECT_TRUE(KeptAside(dir_).empty());
    }
    EXPECT_GT(saved, kRounds);  // the children did get work done
}

}  // namespace
}  // namespace PrefsTest

// Calls from many threads at once: each sees its own writes, none are lost.

#include <thread>

#include "tests/prefs/PrefsTestSupport.h"

namespace PrefsTest {
namespace {

using Engine::PrefsStore;

// Eight threads write separate keys to one open store, reading each back at once between saves and
// ticks; after the joins and a reopen, all 2400 values must be there.
constexpr int kThreads = 8;
constexpr int kWritesPerThread = 300;

// The dash keeps keys distinct: without it, thread 1 write 23 and thread 12 write 3 would both be
// "t123".
std::string KeyOf(int thread, int i) {
    return "t" + std::to_string(thread) + "-" + std::to_string(i);
}

TEST_F(StoreTest, WritesFromManyThreadsAreAllKept) {
    ASSERT_TRUE(PrefsStore::Open(file_));
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &mismatches] {
            for (int i = 0; i < kWritesPerThread; ++i) {
                PrefsStore::SetInt(KeyOf(t, i), i);
                // Counted atomically, since the threads share the counter; it is read after the
                // joins.
                if (PrefsStore::GetInt(KeyOf(t, i), -1) != i) ++mismatches;
                if (i % 50 == 0) PrefsStore::Save();
                if (t == 0) PrefsStore::Tick(i * 0.1);  // the "main loop"
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
    Reopen();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kWritesPerThread; ++i)
            ASSERT_EQ(PrefsStore::GetInt(KeyOf(t, i), -1), i);
    }
}

}  // namespace
}  // namespace PrefsTest

// Work spread over worker processes: every item once, results by item number, failures named.
#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <map>
#include <set>

#include "src/simulator/WorkerPool.h"

namespace {

// Exercises the pool with small functions that square a number, throw or kill their own process.
// The work function runs in a child process and hands back a string; the answer callback runs in
// the calling process with the item number, counted from 1. Only that string crosses over, so
// changes the work function makes to captured variables do not reach the test. Failures surface as
// a WorkerError thrown from Run.
TEST(WorkerPool, EveryItemIsPlayedOnceInAnotherProcessAndAnsweredByNumber) {
    const pid_t self = ::getpid();
    std::map<int, std::string> results;
    std::set<std::string> pids;
    WorkerPool::Run(
        3, 10,
        [self](int item) {
            EXPECT_NE(::getpid(), self);
            return std::to_string(item * item) + " from " + std::to_string(::getpid());
        },
        [&](int item, const std::string& result) {
            EXPECT_FALSE(results.contains(item));
            results[item] = result;
            // Keeps the part from "from" onwards, which is the same for all items of one worker,
            // so the set counts the workers.
            pids.insert(result.substr(result.find("from")));
        });
    ASSERT_EQ(results.size(), 10u);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(results[i].substr(0, results[i].find(' ')), std::to_string(i * i));
    // An upper bound, since a quick worker may take the items another would have had.
    EXPECT_LE(pids.size(), 3u);
}

TEST(WorkerPool, MoreWorkersThanItemsPlaysEachItemOnce) {
    int answers = 0;
    WorkerPool::Run(
        8, 2, [](int item) { return std::to_string(item); },
        [&](int, const std::string&) { ++answers; });
    // The six surplus workers must neither repeat an item nor keep Run from returning.
    EXPECT_EQ(answers, 2);
}

TEST(WorkerPool, AFailingItemStopsThePoolWithItsMessage) {
    try {
        WorkerPool::Run(
            2, 6,
            [](int item) -> std::string {
                if (item == 4) throw std::runtime_error("bad game data: no gems");
                return "ok";
            },
            [](int, const std::string&) {});
        FAIL() << "no error";
    } catch (const WorkerError& e) {
        // Answered means the worker was alive to report the error itself; the original message
        // arrives unchanged.
        EXPECT_TRUE(e.answered());
        EXPECT_STREQ(e.what(), "bad game data: no gems");
    }
}

TEST(WorkerPool, AWorkerThatDiesIsReportedWithTheItemItWasPlaying) {
    try {
        WorkerPool::Run(
            2, 5,
            [](int item) -> std::string {
                // SIGKILL cannot be caught, so the worker gets no chance to send a reply and the
                // pool has to notice the death itself.
                if (item == 3) ::raise(SIGKILL);
                return "ok";
            },
            [](int, const std::string&) {});
        FAIL() << "no error";
    } catch (const WorkerError& e) {
        EXPECT_FALSE(e.answered());
        EXPECT_EQ(std::string(e.what()),
                  "the worker process playing item 3 was killed by signal 9 before it answered");
    }
}

}  // namespace

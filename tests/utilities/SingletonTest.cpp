// The plain singleton: creation on first read, one-time initialisation, failures and threads.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "src/utilities/Singleton.h"

using Game::Singleton;

namespace {

// Each test uses its own type: the instance is process-wide and never released.
class Loader : public Singleton<Loader> {
  public:
    static inline int constructed = 0;
    static inline int initialised = 0;
    Loader() { ++constructed; }

  protected:
    void OnInit() override { ++initialised; }
};

class InitOnce : public Singleton<InitOnce> {
  public:
    static inline int initialised = 0;

  protected:
    void OnInit() override { ++initialised; }
};

class BrokenOnce : public Singleton<BrokenOnce> {
  public:
    static inline int attempts = 0;
    BrokenOnce() {
        // The count goes up before the throw, so the first construction fails and the second
        // succeeds: attempts is 1, then 2.
        if (++attempts == 1) throw std::runtime_error("constructor failed");
    }
};

class FailingInit : public Singleton<FailingInit> {
  public:
    static inline int initialised = 0;

  protected:
    void OnInit() override {
        // Counted before the throw, so a failed run shows up as well; a second run would throw
        // again and raise the count to 2.
        ++initialised;
        throw std::runtime_error("init failed");
    }
};

class Contended : public Singleton<Contended> {
  public:
    // Atomic, so that constructors wrongly running at the same time would still be counted
    // correctly.
    static inline std::atomic<int> constructed{0};
    static inline std::atomic<int> initialised{0};
    Contended() {
        ++constructed;
        for (int i = 0; i < 2000; ++i)  // widen the window for the other readers
            std::this_thread::yield();
    }

  protected:
    void OnInit() override { ++initialised; }
};

// OnInit and the test keep each other in step: entered tells the test that initialisation has
// begun, and readerStarted lets OnInit go on once the second thread runs. If nothing sets
// readerStarted, creating this type spins forever.
class SlowInit : public Singleton<SlowInit> {
  public:
    static inline std::atomic<bool> entered{false};
    static inline std::atomic<bool> readerStarted{false};
    std::atomic<bool> done{false};

  protected:
    void OnInit() override {
        entered = true;
        while (!readerStarted)
            std::this_thread::yield();
        // readerStarted is set just before the reader calls Instance(), so these yields give it
        // time to arrive while OnInit is still running.
        for (int i = 0; i < 2000; ++i)
            std::this_thread::yield();
        done = true;
    }
};

class Reentrant : public Singleton<Reentrant> {
  public:
    Reentrant* seenFromInit = nullptr;

  protected:
    // Runs on the thread that is still inside Instance(), so the nested call has to return instead
    // of waiting for itself or starting OnInit again.
    void OnInit() override { seenFromInit = &Instance(); }
};

}  // namespace

TEST(Singleton, NotAutoCreateIsNullUntilTheFirstReadAndThenThatInstance) {
    EXPECT_EQ(Loader::InstanceNotAutoCreate(), nullptr);
    EXPECT_EQ(Loader::constructed, 0);
    Loader& made = Loader::Instance();
    EXPECT_EQ(Loader::InstanceNotAutoCreate(), &made);
    EXPECT_EQ(&Loader::Instance(), &made);
    EXPECT_EQ(Loader::constructed, 1);
}

TEST(Singleton, InitAfterCreationDoesNotRunOnInitAgain) {
    InitOnce& made = InitOnce::Instance();
    EXPECT_TRUE(made.IsSingletonInit());
    EXPECT_EQ(InitOnce::initialised, 1);
    made.Init();
    InitOnce::Instance().Init();
    EXPECT_EQ(InitOnce::initialised, 1);
}

TEST(Singleton, ConstructorFailureReachesTheCallerStoresNothingAndFreesTheLock) {
    EXPECT_THROW((void)BrokenOnce::Instance(), std::runtime_error);
    EXPECT_EQ(BrokenOnce::InstanceNotAutoCreate(), nullptr);
    // Another thread can take the lock and create the instance.
    BrokenOnce* made = nullptr;
    // A separate thread matters: a recursive lock left held would still admit the thread that
    // failed, while here join() would not return.
    std::thread([&made] { made = &BrokenOnce::Instance(); }).join();
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(BrokenOnce::InstanceNotAutoCreate(), made);
    EXPECT_EQ(BrokenOnce::attempts, 2);
}

TEST(Singleton, InitFailureReachesTheCallerButKeepsTheInstanceInitialised) {
    EXPECT_THROW((void)FailingInit::Instance(), std::runtime_error);
    FailingInit* kept = FailingInit::InstanceNotAutoCreate();
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->IsSingletonInit());
    FailingInit* fromThread = nullptr;
    // OnInit throws on each run, so a plain return shows that it was not run again; an exception
    // leaving the thread function would end the process.
    std::thread([&fromThread] { fromThread = &FailingInit::Instance(); }).join();
    EXPECT_EQ(fromThread, kept);
    EXPECT_EQ(&FailingInit::Instance(), kept);
    EXPECT_EQ(FailingInit::initialised, 1);
}

TEST(Singleton, ConcurrentFirstReadsCreateAndInitialiseExactlyOnce) {
    constexpr int kThreads = 8;
    // Holds the threads back until the eighth arrives, so that their first reads overlap.
    std::latch go(kThreads);
    // Sized up front with one slot per thread: the threads write to different elements and nothing
    // reallocates, so no lock is needed.
    std::vector<Contended*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            go.arrive_and_wait();
            seen[static_cast<std::size_t>(i)] = &Contended::Instance();
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(Contended::constructed, 1);
    EXPECT_EQ(Contended::initialised, 1);
    for (Contended* p : seen)
        EXPECT_EQ(p, Contended::InstanceNotAutoCreate());
}

TEST(Singleton, ReaderOnAnotherThreadNeverGetsTheInstanceBeforeOnInitReturns) {
    std::thread creator([] { (void)SlowInit::Instance(); });
    // Makes sure that creator, not reader, is the thread that builds the instance.
    while (!SlowInit::entered)
        std::this_thread::yield();
    // The instance is stored while OnInit runs; a second reader must still wait for it.
    bool sawDone = false;
    std::thread reader([&sawDone] {
        SlowInit::readerStarted = true;
        sawDone = SlowInit::Instance().done;
    });
    reader.join();
    creator.join();
    EXPECT_TRUE(sawDone);
}

TEST(Singleton, ReadFromInsideOnInitReturnsTheInstanceBeingInitialised) {
    Reentrant& r = Reentrant::Instance();
    EXPECT_EQ(r.seenFromInit, &r);
}

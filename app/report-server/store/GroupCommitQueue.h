#pragma once
// Group commit for a store: every Submit joins a queue, and a writer thread hands everything
// queued (up to a batch size) to the store's write function as one transaction, then wakes
// the callers with its outcome. One durable commit thus covers every report that arrived
// while the previous one was being written. A database that commits several transactions at
// once can have several writers, each with its own index (0..writers-1) and connection.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "app/report-server/AdReport.h"

namespace Reporting {

// One report waiting for its transaction; owned by the caller blocked in Submit.
struct PendingReport {
    const AdReport* report = nullptr;
    double ecpmValue = 0.0;
    std::int64_t receivedMs = 0;
};

class GroupCommitQueue {
  public:
    // Stores a batch in one transaction on writer `writer`'s connection: true once committed,
    // false when nothing of it is.
    using WriteBatch =
        std::function<bool(std::size_t writer, std::span<const PendingReport* const>)>;

    GroupCommitQueue(std::size_t maxBatch, std::size_t writers, WriteBatch write);
    ~GroupCommitQueue();
    GroupCommitQueue(const GroupCommitQueue&) = delete;
    GroupCommitQueue& operator=(const GroupCommitQueue&) = delete;

    // Queues `pending` and blocks until its batch is written: the batch's outcome, or false
    // at once after Close.
    [[nodiscard]] bool Submit(const PendingReport& pending);

    // Writes what is queued, then stops the writer thread. Idempotent.
    void Close();

  private:
    struct Waiter {
        const PendingReport* pending;
        bool done = false;
        bool stored = false;
    };

    void WriterLoop(std::size_t writer);
    [[nodiscard]] std::vector<Waiter*> NextBatch();

    std::size_t maxBatch_;
    WriteBatch write_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable written_;
    std::deque<Waiter*> queue_;
    bool closing_ = false;
    std::once_flag closeOnce_;
    std::vector<std::thread> writers_;
};

}  // namespace Reporting

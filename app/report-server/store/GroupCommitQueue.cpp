/*
 * Callers of Submit put a pointer to a Waiter on their own stack into queue_ and sleep; writer
 * threads take batches, write them with the lock released, and mark each waiter with the shared
 * outcome. mutex_ guards the queue, closing_ and the waiters' flags.
 */
#include "app/report-server/store/GroupCommitQueue.h"

#include <algorithm>

namespace Reporting {

GroupCommitQueue::GroupCommitQueue(std::size_t maxBatch, std::size_t writers, WriteBatch write)
    : maxBatch_(std::max<std::size_t>(maxBatch, 1)), write_(std::move(write)) {
    for (std::size_t writer = 0; writer < std::max<std::size_t>(writers, 1); ++writer)
        writers_.emplace_back([this, writer] { WriterLoop(writer); });
}

GroupCommitQueue::~GroupCommitQueue() {
    Close();
}

void GroupCommitQueue::Close() {
    std::call_once(closeOnce_, [this] {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        queued_.notify_all();
        for (std::thread& writer : writers_)
            writer.join();
    });
}

bool GroupCommitQueue::Submit(const PendingReport& pending) {
    Waiter waiter{&pending};
    std::unique_lock lock(mutex_);
    // Checked under the lock that Close takes to set closing_, so a report is either refused here
    // or queued while a writer will still drain it.
    if (closing_) return false;
    queue_.push_back(&waiter);
    queued_.notify_one();
    written_.wait(lock, [&waiter] { return waiter.done; });
    return waiter.stored;
}

void GroupCommitQueue::WriterLoop(std::size_t writer) {
    for (;;) {
        const std::vector<Waiter*> batch = NextBatch();
        if (batch.empty()) return;
        std::vector<const PendingReport*> reports;
        reports.reserve(batch.size());
        for (const Waiter* waiter : batch)
            reports.push_back(waiter->pending);
        const bool stored = write_(writer, reports);
        {
            // A waiter may vanish as soon as its caller sees done, so both flags are set under one
            // lock and the batch is not touched afterwards.
            std::lock_guard lock(mutex_);
            for (Waiter* waiter : batch) {
                waiter->stored = stored;
                waiter->done = true;
            }
        }
        written_.notify_all();
    }
}

std::vector<GroupCommitQueue::Waiter*> GroupCommitQueue::NextBatch() {
    std::unique_lock lock(mutex_);
    queued_.wait(lock, [this] { return !queue_.empty() || closing_; });
    // With maxBatch_ 100 and 250 queued, successive calls take 100, 100 and 50. The count is zero
    // only when closing with an empty queue, which ends the writer.
    const std::size_t count = std::min(queue_.size(), maxBatch_);
    std::vector<Waiter*> batch(queue_.begin(), queue_.begin() + static_cast<long>(count));
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(count));
    return batch;
}

}  // namespace Reporting

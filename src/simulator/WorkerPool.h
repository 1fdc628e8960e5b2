#pragma once
// Work items spread over worker processes. The engine is one per process (its player, clock,
// random source, settings store and the game's controllers are process-wide), so parallel games
// need processes, not threads: each worker is a fork of this process made before any work
// starts, plays the items it is handed one at a time and sends each result back as one line.
//
// Items are handed out in order, the next one to whichever worker finished first, so long and
// short items even out. Results arrive in the order they finish, each with its item number.
// A worker that ends without answering, or answers with an error, stops the pool: the other
// workers are ended and waited for, and WorkerError names the item and what happened.

#include <functional>
#include <stdexcept>
#include <string>

class WorkerError : public std::runtime_error {
  public:
    // `answered`: the work itself failed (its message is the text); else a worker was lost.
    WorkerError(const std::string& what, bool answered)
        : std::runtime_error(what), answered_(answered) {}
    [[nodiscard]] bool answered() const noexcept { return answered_; }

  private:
    bool answered_;
};

class WorkerPool {
  public:
    WorkerPool() = delete;

    // Runs in a worker: the result of item `item` as one line of text (no line end). An
    // exception's message is sent back as the error of that item.
    using Work = std::function<std::string(int item)>;
    // Runs in this process as each result arrives.
    using Done = std::function<void(int item, const std::string& result)>;

    // Items 1..items on `workers` processes (at least 1, at most items). Throws WorkerError.
    static void Run(int workers, int items, const Work& work, const Done& done);
};

/*
 * Hands numbered items to forked worker processes and collects their answers over pipes. Each
 * worker has one pipe for item numbers and one for answers, both carrying lines of text, and has
 * at most one item at a time. Pool::Run polls the answer pipes; Read cuts the bytes into lines,
 * calls `done` and lets HandOut send the next number or close the pipe, which makes the worker
 * exit. Failures leave as WorkerError, and the destructor of Pool then ends and reaps the
 * remaining workers.
 */
#include "src/simulator/WorkerPool.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace {

// The pool's view of one worker. A descriptor is -1 once closed and the pid is -1 once waited for,
// which keeps the destructor from doing either twice.
struct Worker {
    pid_t pid = -1;
    int toWorker = -1;    // item numbers, one per line
    int fromWorker = -1;  // "<item> <result>" or "<item> !<error>", one per line
    std::string pending;  // bytes of an unfinished line
    int busyWith = 0;     // the item being played; 0: idle
};

// A write may take just part of the text or be interrupted by a signal, so it loops until all is
// sent. False means the other end cannot be reached.
bool WriteAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::write(fd, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The worker's loop: read an item number, answer, until the pool closes the pipe.
[[noreturn]] void ServeItems(int in, int out, const WorkerPool::Work& work) {
    std::string buffer;
    char chunk[64];
    for (;;) {
        const std::size_t end = buffer.find('\n');
        if (end == std::string::npos) {
            const ssize_t n = ::read(in, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            // End of file is the pool's sign to stop. _exit skips destructors and the flushing of
            // output buffers copied from the parent, which could otherwise be printed twice.
            if (n <= 0) ::_exit(0);
            buffer.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        const int item = std::stoi(buffer.substr(0, end));
        buffer.erase(0, end + 1);
        std::string answer;
        try {
            answer = work(item);
        } catch (const std::exception& e) {
            answer = std::string("!") + e.what();
        }
        // A line end inside an answer would look like the start of another answer.
        std::replace(answer.begin(), answer.end(), '\n', ' ');
        if (!WriteAll(out, std::to_string(item) + ' ' + answer + '\n')) ::_exit(1);
    }
}

// Both pipes are made before the fork so that the child inherits them; afterwards each side closes
// the ends it does not use.
Worker Start(const WorkerPool::Work& work, const std::vector<Worker>& others) {
    int down[2];
    int up[2];
    if (::pipe(down) != 0)
        throw WorkerError(std::string("no pipe: ") + std::strerror(errno), false);
    if (::pipe(up) != 0) {
        ::close(down[0]);
        ::close(down[1]);
        throw WorkerError(std::string("no pipe: ") + std::strerror(errno), false);
    }
    const pid_t pid = ::fork();
    if (pid < 0)
        throw WorkerError(std::string("no worker process: ") + std::strerror(errno), false);
    if (pid == 0) {
        // The child also inherits the pool's ends of the earlier workers' pipes. Left open here,
        // they would keep those workers from seeing end of file when the pool closes its own copy.
        for (const Worker& w : others) {
            ::close(w.toWorker);
            ::close(w.fromWorker);
        }
        ::close(down[1]);
        ::close(up[0]);
        // Does not return, so the child never runs on into the pool's code.
        ServeItems(down[0], up[1], work);
    }
    ::close(down[0]);
    ::close(up[1]);
    return Worker{.pid = pid, .toWorker = down[1], .fromWorker = up[0]};
}

// Waits for the process and reaps it, so the same pid must not be waited for again.
std::string HowItEnded(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return "ended";
    if (WIFSIGNALED(status)) return "was killed by signal " + std::to_string(WTERMSIG(status));
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

class Pool {
  public:
    Pool(int workers, int items, const WorkerPool::Work& work) : items_(items) {
        // A worker that is gone must not take this process down with SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        for (int i = 0; i < workers; ++i)
            workers_.push_back(Start(work, workers_));
    }
    // An idle worker ends by itself once its pipe is closed; a busy one would first finish its
    // item, so it is killed. Waiting for both leaves no zombie processes.
    ~Pool() {
        for (Worker& w : workers_) {
            if (w.toWorker >= 0) ::close(w.toWorker);
            if (w.fromWorker >= 0) ::close(w.fromWorker);
            if (w.pid > 0) {
                if (w.busyWith) ::kill(w.pid, SIGKILL);
                ::waitpid(w.pid, nullptr, 0);
            }
        }
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // There are at most as many workers as items, so each gets one in the first round. The loop
    // counts answers rather than workers, as some run out of work before others finish.
    void Run(const WorkerPool::Done& done) {
        for (Worker& w : workers_)
            HandOut(w);
        int finished = 0;
        while (finished < items_) {
            std::vector<pollfd> fds;
            for (const Worker& w : workers_)
                fds.push_back({w.fromWorker, POLLIN, 0});
            // Workers that have ended have descriptor -1, which poll ignores, reporting no events
            // for it.
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                throw WorkerError(std::string("poll: ") + std::strerror(errno), false);
            }
            // Any event counts, a hang-up too: the read that follows then finds end of file and
            // tells a normal end from a loss.
            for (std::size_t i = 0; i < workers_.size(); ++i)
                if (fds[i].revents != 0) finished += Read(workers_[i], done);
        }
    }

  private:
    // Closing the pipe when the items run out ends the worker's loop. The mark 0 lets Read take
    // the end of file that follows as normal.
    void HandOut(Worker& w) {
        if (next_ > items_) {
            w.busyWith = 0;
            ::close(w.toWorker);
            w.toWorker = -1;
            return;
        }
        w.busyWith = next_++;
        if (!WriteAll(w.toWorker, std::to_string(w.busyWith) + '\n')) Lost(w);
    }

    // Reads what the worker sent; the number of items it finished.
    int Read(Worker& w, const WorkerPool::Done& done) {
        char chunk[4096];
        const ssize_t n = ::read(w.fromWorker, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) return 0;
        if (n <= 0 && w.busyWith == 0) {  // an idle worker whose work ran out has ended
            ::close(w.fromWorker);
            w.fromWorker = -1;
            ::waitpid(w.pid, nullptr, 0);
            w.pid = -1;
            return 0;
        }
        // End of file or an error while an item is out means there will be no answer. Lost throws,
        // so n is positive below.
        if (n <= 0) Lost(w);
        w.pending.append(chunk, static_cast<std::size_t>(n));
        int finished = 0;
        // A read may end in the middle of a line; the rest stays in `pending` until its line end
        // arrives.
        for (std::size_t end; (end = w.pending.find('\n')) != std::string::npos;) {
            const std::string line = w.pending.substr(0, end);
            w.pending.erase(0, end + 1);
            // Only the first space separates: "12 a b" is item 12 with the result "a b".
            const std::size_t space = line.find(' ');
            const int item = std::stoi(line.substr(0, space));
            const std::string result = space == std::string::npos ? "" : line.substr(space + 1);
            if (!result.empty() && result[0] == '!') throw WorkerError(result.substr(1), true);
            done(item, result);
            ++finished;
            HandOut(w);
        }
        return finished;
    }

    // The pid is cleared before HowItEnded waits for the process, so that the destructor does not
    // wait for it a second time.
    [[noreturn]] void Lost(Worker& w) {
        const int item = w.busyWith;
        const pid_t pid = w.pid;
        w.pid = -1;
        w.busyWith = 0;
        throw WorkerError("the worker process playing item " + std::to_string(item) + ' ' +
                              HowItEnded(pid) + " before it answered",
                          false);
    }

    int items_;
    // Items count from 1 because 0 in busyWith means idle.
    int next_ = 1;
    std::vector<Worker> workers_;
};

}  // namespace

// The early return keeps the clamp's upper bound at 1 or more. If Run throws, leaving this scope
// destroys the pool and so ends the other workers.
void WorkerPool::Run(int workers, int items, const Work& work, const Done& done) {
    if (items <= 0) return;
    Pool pool(std::clamp(workers, 1, items), items, work);
    pool.Run(done);
}

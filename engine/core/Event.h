/*
 * Links listeners to an event by numeric id. The event owns the listener list through a shared
 * pointer, and each connection holds a closure with a weak pointer to that list and its listener's
 * id. Either side may therefore be destroyed first: a connection that outlives its event finds the
 * list gone and does nothing.
 */
#pragma once
// Multicast events with RAII connections.
//
// `Subscribe` returns a Connection; the listener stays subscribed until the connection is
// disconnected or destroyed. Listeners run in subscription order; a listener subscribed or
// removed while the event is raised takes effect from the next raise.

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

class Connection {
  public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    // The exchange empties the source for certain, which a plain move of std::function does not
    // promise; otherwise both connections might disconnect.
    Connection(Connection&& o) noexcept : disconnect_(std::exchange(o.disconnect_, {})) {}
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            Disconnect();
            disconnect_ = std::exchange(o.disconnect_, {});
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect() {
        // The closure is taken out before it runs, so a second or nested call finds it empty and
        // does nothing.
        if (auto d = std::exchange(disconnect_, {})) d();
    }
    [[nodiscard]] bool IsConnected() const noexcept { return static_cast<bool>(disconnect_); }

  private:
    std::function<void()> disconnect_;
};

template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    Event() : slots_(std::make_shared<Slots>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Connection Subscribe(Listener listener) {
        int id = ++slots_->nextId;
        slots_->list.push_back({id, std::move(listener)});
        std::weak_ptr<Slots> weak = slots_;
        return Connection([weak, id] {
            if (auto s = weak.lock()) s->Remove(id);
        });
    }

    void Invoke(Args... args) const {
        // Iterating over a copy lets listeners subscribe or disconnect without invalidating the
        // loop. With listeners 1, 2 and 3, if 1 removes 2 and adds 4, this raise runs 1 and 3,
        // because the id check skips 2 and the copy lacks 4.
        auto copy = slots_->list;
        for (auto& slot : copy) {
            if (slots_->Contains(slot.id)) slot.fn(args...);
        }
    }

    [[nodiscard]] std::size_t ListenerCount() const noexcept { return slots_->list.size(); }

  private:
    struct Slot {
        int id;
        Listener fn;
    };
    struct Slots {
        std::vector<Slot> list;
        int nextId = 0;
        void Remove(int id) {
            list.erase(
                std::remove_if(list.begin(), list.end(), [&](const Slot& s) { return s.id == id; }),
                list.end());
        }
        [[nodiscard]] bool Contains(int id) const {
            return std::any_of(list.begin(), list.end(), [&](const Slot& s) { return s.id == id; });
        }
    };
    std::shared_ptr<Slots> slots_;
};

}  // namespace Engine

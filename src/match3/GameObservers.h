#pragma once
// The registry of game observers. Notify calls every registered observer in the order added; an
// observer added or removed during a notification takes effect from the next one.
//
//     GameObservers::Notify([](GameObserver& o) { o.OnShuffle(); });

#include <algorithm>
#include <vector>

#include "src/match3/GameObserver.h"

class GameObservers {
  public:
    GameObservers() = delete;

    // Registers `observer` (kept by address; the caller keeps it alive until Remove).
    static void Add(GameObserver* observer) { list().push_back(observer); }
    static void Remove(GameObserver* observer) { std::erase(list(), observer); }

    template <class F>
    static void Notify(F&& f) {
        if (list().empty()) return;
        auto copy = list();
        for (GameObserver* o : copy)
            if (std::find(list().begin(), list().end(), o) != list().end()) f(*o);
    }

  private:
    static std::vector<GameObserver*>& list() {
        static std::vector<GameObserver*> observers;
        return observers;
    }
};

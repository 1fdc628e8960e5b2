#pragma once
// Parsed forms of data files, kept for the process and handed out again while a file's text is
// unchanged.
//
// Data files do not change while the program runs, yet every session (one per game of an
// autoplay run) reads them again. A cache keeps, per source name, the last text it parsed with
// the parsed form: `Get` with the same text returns that form; a different text is parsed and
// replaces it. A parse that throws keeps nothing, so a broken text fails with the same error on
// every call. The parsed form is shared and immutable: whatever belongs to one runtime (engine
// objects) is built from it by the caller. Safe to use from any thread.

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Utilities {

template <class T>
class ParsedTextCache {
  public:
    // The parsed form of `text`, read from `source`: the kept one when `source` was last parsed
    // from the same text, else `parse(text, source)` (a T), kept from now on. What `parse`
    // throws reaches the caller.
    template <class Parse>
    [[nodiscard]] std::shared_ptr<const T> Get(const std::string& source, std::string text,
                                               Parse&& parse) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            auto it = kept_.find(source);
            if (it != kept_.end() && it->second.text == text) return it->second.parsed;
        }
        // Parsed outside the lock: a slow parse holds no other caller up.
        auto parsed = std::make_shared<const T>(parse(text, source));
        const std::lock_guard<std::mutex> hold(lock_);
        kept_[source] = Kept{std::move(text), parsed};
        return parsed;
    }

    // Forgets every kept form (those handed out stay valid).
    void Clear() {
        const std::lock_guard<std::mutex> hold(lock_);
        kept_.clear();
    }

  private:
    struct Kept {
        std::string text;
        std::shared_ptr<const T> parsed;
    };
    std::mutex lock_;
    std::map<std::string, Kept> kept_;
};

}  // namespace Utilities

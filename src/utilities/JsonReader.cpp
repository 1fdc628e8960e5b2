#include "src/utilities/JsonReader.h"

#include <vector>

namespace Utilities {
namespace {

using nlohmann::json;

// Where the parser stands: one frame per open object or list, with the key or index being read.
class EntryPath {
  public:
    // Follows one event of the parser.
    void Take(json::parse_event_t event, const json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
                frames_.push_back({false, 0, {}});
                break;
            case json::parse_event_t::array_start:
                frames_.push_back({true, 0, {}});
                break;
            case json::parse_event_t::key:
                frames_.back().key = parsed.get<std::string>();
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                frames_.pop_back();
                ValueDone();
                break;
            case json::parse_event_t::value:
                ValueDone();
                break;
        }
    }

    // "deviceProfile.x", "gems[2].type", or "(file)" before the first entry.
    [[nodiscard]] std::string Text() const {
        std::string text;
        for (const Frame& f : frames_) {
            if (f.isArray) {
                text += "[" + std::to_string(f.index) + "]";
            } else if (!f.key.empty()) {
                text += (text.empty() ? "" : ".") + f.key;
            }
        }
        return text.empty() ? "(file)" : text;
    }

  private:
    struct Frame {
        bool isArray;
        std::size_t index;  // of the element being read (lists)
        std::string key;    // of the value being read, empty between entries (objects)
    };

    void ValueDone() {
        if (frames_.empty()) return;
        if (frames_.back().isArray)
            ++frames_.back().index;
        else
            frames_.back().key.clear();
    }

    std::vector<Frame> frames_;
};

}  // namespace

json ParseJson(std::string_view text) {
    EntryPath path;
    const json::parser_callback_t follow = [&path](int, json::parse_event_t event, json& parsed) {
        path.Take(event, parsed);
        return true;
    };
    try {
        return json::parse(text, follow);
    } catch (const json::parse_error& e) {
        throw JsonParseFault(path.Text(), "not valid JSON", e.what(), e.byte);
    } catch (const json::out_of_range& e) {
        if (e.id == 406)
            throw JsonParseFault(path.Text(), "a number beyond the range of a double", {}, 0);
        throw JsonParseFault(path.Text(), "cannot be read", e.what(), 0);
    } catch (const json::exception& e) {
        throw JsonParseFault(path.Text(), "cannot be read", e.what(), 0);
    }
}

}  // namespace Utilities

#pragma once
// Checked reads of a JSON configuration file: every failure throws `Error` with a text that names
// the file, the entry and the problem ("assets/data/gamedata.json: gems[2].type: must be a
// string"). Loaders derive their own readers from it and add the reads their data needs.
//
// Parsing goes through `ParseJson`, which turns every fault of the JSON library (bad syntax, a
// number beyond the range of a double, ...) into a `JsonParseFault` naming the entry the parser
// was reading, so that no exception of the library escapes a loader.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace Utilities {

// A JSON text that cannot be read. `entry` is the path of the value being read when the parser
// stopped ("deviceProfile.x", "gems[2]") or "(file)"; `problem` never quotes the text, so that
// it may be logged even for a file holding a secret; `detail` is the library's own message,
// which may.
class JsonParseFault : public std::runtime_error {
  public:
    JsonParseFault(std::string entry, std::string problem, std::string detail, std::size_t byte)
        : std::runtime_error(entry + ": " + problem),
          entry_(std::move(entry)),
          problem_(std::move(problem)),
          detail_(std::move(detail)),
          byte_(byte) {}

    [[nodiscard]] const std::string& entry() const noexcept { return entry_; }
    [[nodiscard]] const std::string& problem() const noexcept { return problem_; }
    [[nodiscard]] const std::string& detail() const noexcept { return detail_; }
    // The problem followed by the library's message, for files that hold no secret.
    [[nodiscard]] std::string Described() const {
        return detail_.empty() ? problem_ : problem_ + ": " + detail_;
    }
    // Offset of the first byte the parser could not take (0 when unknown).
    [[nodiscard]] std::size_t byte() const noexcept { return byte_; }

  private:
    std::string entry_;
    std::string problem_;
    std::string detail_;
    std::size_t byte_;
};

// Parses `text` as one JSON document. Throws JsonParseFault, and nothing else of the library.
[[nodiscard]] nlohmann::json ParseJson(std::string_view text);

template <class Error>
class JsonReader {
  public:
    using json = nlohmann::json;

    explicit JsonReader(std::string source) : source_(std::move(source)) {}

    // Throws "<source>: <entry>: <problem>", or "<source>: <problem>" for an empty entry.
    [[noreturn]] void Fail(const std::string& entry, const std::string& problem) const {
        throw Error(entry.empty() ? source_ + ": " + problem
                                  : source_ + ": " + entry + ": " + problem);
    }

    // The document in `text`; a text that cannot be parsed fails with the entry the parser was
    // reading and the library's message.
    [[nodiscard]] json Parse(std::string_view text) const {
        try {
            return ParseJson(text);
        } catch (const JsonParseFault& fault) {
            Fail(fault.entry(), fault.Described());
        }
    }

    // Rejects keys outside `allowed`, so a misspelt name never passes unnoticed.
    void OnlyKeys(const json& object, const std::string& entry,
                  std::initializer_list<const char*> allowed) const {
        if (!object.is_object()) Fail(entry, "must be an object");
        for (const auto& [key, value] : object.items()) {
            bool known = false;
            for (const char* name : allowed)
                known = known || key == name;
            if (!known) Fail(entry, "unknown key \"" + key + "\"");
        }
    }

    [[nodiscard]] const json& Required(const json& object, const std::string& entry,
                                       const char* key) const {
        auto it = object.find(key);
        if (it == object.end()) Fail(entry, std::string("missing \"") + key + "\"");
        return *it;
    }

    [[nodiscard]] std::string String(const json& value, const std::string& entry) const {
        if (!value.is_string()) Fail(entry, "must be a string");
        return value.get<std::string>();
    }

    [[nodiscard]] bool Bool(const json& value, const std::string& entry) const {
        if (!value.is_boolean()) Fail(entry, "must be true or false");
        return value.get<bool>();
    }

    // A whole number that fits a 32-bit int ("is out of range" otherwise, also for a number
    // beyond 64 bits).
    [[nodiscard]] std::int32_t Int(const json& value, const std::string& entry) const {
        if (!value.is_number_integer()) Fail(entry, "must be an integer");
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > std::uint64_t{std::numeric_limits<std::int32_t>::max()})
            Fail(entry, "is out of range");
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max())
            Fail(entry, "is out of range");
        return static_cast<std::int32_t>(v);
    }

    [[nodiscard]] const std::string& source() const noexcept { return source_; }

  private:
    std::string source_;
};

}  // namespace Utilities

#pragma once
// Checked reads of a JSON configuration file: every failure throws `Error` with a text that names
// the file, the entry and the problem ("assets/data/gamedata.json: gems[2].type: must be a
// string"). Loaders derive their own readers from it and add the reads their data needs.

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace Utilities {

template <class Error>
class JsonReader {
  public:
    using json = nlohmann::json;

    explicit JsonReader(std::string source) : source_(std::move(source)) {}

    [[noreturn]] void Fail(const std::string& entry, const std::string& problem) const {
        throw Error(source_ + ": " + entry + ": " + problem);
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

    [[nodiscard]] const std::string& source() const noexcept { return source_; }

  private:
    std::string source_;
};

}  // namespace Utilities

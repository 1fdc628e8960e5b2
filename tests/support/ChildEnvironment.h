#pragma once
// The environment and argument vectors of a program the tests start as a child process.

#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace TestSupport {

// The test's own environment, in its order, without the variables named in `set` or `unset`,
// followed by those of `set` with their values.
inline std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& set,
                                                 const std::vector<std::string>& unset = {}) {
    std::vector<std::string> out;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (!set.contains(name) && std::find(unset.begin(), unset.end(), name) == unset.end())
            out.push_back(text);
    }
    for (const auto& [name, value] : set)
        out.push_back(name + "=" + value);
    return out;
}

// `texts` as the null-ended pointer array exec and posix_spawn take; valid while `texts` lives
// unchanged.
inline std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (std::string& text : texts)
        out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace TestSupport

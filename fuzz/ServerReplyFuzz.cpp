// The reporting client's reading of the server's answer: a DataResult, or nothing with a
// problem, and never an exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "src/services/DataResult.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const auto answer = Assets::Scripts::DataResult::Parse(text, &problem);
    if (!answer && problem.empty()) std::abort();  // a refusal always says why
    return 0;
}

// StringHelper::Format: any format text with a few values of every kind gives a text (a failure
// is logged and cut short, never thrown). The input's first byte picks the values' order.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/log/Log.h"
#include "src/utilities/FormatArg.h"
#include "src/utilities/StringHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Engine::Log::SetStderrEnabled(false), true);
    (void)quiet;
    if (size == 0) return 0;
    const std::vector<Framework::FormatArg> values = {
        std::int64_t{-42},
        std::numeric_limits<std::int64_t>::min(),
        0.125,
        -0.0,
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::max(),
        1e-300,
        3.5f,
        std::numeric_limits<float>::infinity(),
        std::string_view("text {0}"),
        true,
    };
    std::vector<Framework::FormatArg> args;
    for (std::size_t i = 0; i < (data[0] % 12); ++i)
        args.push_back(values[(i + data[0] / 12) % values.size()]);
    const std::string_view format(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)Framework::StringHelper::Format(format, args);
    return 0;
}

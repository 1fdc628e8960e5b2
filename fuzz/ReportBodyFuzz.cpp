// The reporting server's validation of a report body: a report or a refusal, never an
// exception (Parse is noexcept in effect: an escaping exception ends the fuzzer as a crash).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/report-server/AdReportParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    (void)Reporting::AdReportParser::Parse(body);
    (void)Reporting::AdReportParser::ParseEcpm(body);
    return 0;
}

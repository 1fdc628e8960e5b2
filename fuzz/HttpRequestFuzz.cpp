// The reporting server's reading of a request from a connection's bytes: the input after its
// first byte arrives in pieces of that byte's size (0: all at once), under small limits so that
// every one of them is reached. The parser must end with a request, a refusal or a wish for more,
// never take more bytes than it was given, and a finished request must read back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/report-server/http/HttpLimits.h"
#include "app/report-server/http/HttpRequestParser.h"

namespace {

using Reporting::Http::HttpRequestParser;
using Progress = HttpRequestParser::Progress;

Reporting::Http::HttpLimits SmallLimits() {
    Reporting::Http::HttpLimits limits;
    limits.maxLineBytes = 256;
    limits.maxHeaderFields = 8;
    limits.maxHeadBytes = 1024;
    limits.maxBodyBytes = 512;
    return limits;
}

// Reads the whole request the way a caller would; aborts on a broken promise of the parser.
void Check(HttpRequestParser& parser, Progress progress) {
    if (progress == Progress::Refused) {
        const int status = parser.Refused().status;
        if (status != 400 && status != 413 && status != 431) std::abort();
        return;
    }
    if (progress != Progress::Done) return;
    const auto& request = parser.Request();
    if (request.path.size() > request.target.size()) std::abort();
    if (request.body.size() > SmallLimits().maxBodyBytes) std::abort();
    (void)request.QueryValues("deviceId");
    (void)request.headers.Find("X-Access-Token");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] == 0 ? size : data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    HttpRequestParser parser(SmallLimits());
    std::string pending;
    Progress progress = Progress::NeedMore;
    int stalls = 0;  // rounds that neither took a byte nor had a new one to offer
    while (progress != Progress::Done && progress != Progress::Refused) {
        const std::size_t fresh = std::min(piece, rest.size());
        pending.append(rest.substr(0, fresh));
        rest.remove_prefix(fresh);
        std::size_t used = 0;
        progress = parser.Put(pending, used);
        if (used > pending.size()) std::abort();
        pending.erase(0, used);
        stalls = used == 0 && fresh == 0 ? stalls + 1 : 0;
        if (rest.empty() && (pending.empty() || stalls > 3)) {
            if (progress == Progress::NeedMore || progress == Progress::HeadDone)
                progress = parser.PutEof();
            break;
        }
    }
    Check(parser, progress);
    return 0;
}

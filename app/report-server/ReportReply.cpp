/*
 * Each reply starts as the shared envelope, gains its own members and is serialised by Dump.
 * ordered_json keeps insertion order, so the order of the assignments is the order of the members
 * in the body.
 */
#include "app/report-server/ReportReply.h"

#include <nlohmann/json.hpp>

namespace Reporting {
namespace {

nlohmann::ordered_json Envelope(bool success, std::string_view message, int code) {
    nlohmann::ordered_json reply;
    reply["success"] = success;
    reply["message"] = std::string(message);
    reply["code"] = code;
    return reply;
}

// Invalid UTF-8 (from a client's text echoed in a message) is replaced, never thrown on.
std::string Dump(const nlohmann::ordered_json& reply) {
    // -1 gives compact output on one line, and false leaves non-ASCII characters as UTF-8 instead
    // of escaping them. The default error handler would throw on an invalid byte.
    return reply.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string ReportReply::Stored(std::int64_t timestampMs) {
    nlohmann::ordered_json reply = Envelope(true, "report stored", 200);
    reply["timestamp"] = timestampMs;
    return Dump(reply);
}

std::string ReportReply::Summary(const DeviceSummary& summary, std::int64_t timestampMs) {
    nlohmann::ordered_json result;
    result["deviceId"] = summary.deviceId;
    result["todayVideo"] = summary.todayVideo;
    result["monthVideo"] = summary.monthVideo;
    result["monthTotal"] = summary.monthTotal;
    result["phoneType"] = summary.phoneType;
    // The envelope is built separately and `result` is added before the timestamp, which keeps the
    // member order of the reply shape.
    nlohmann::ordered_json reply = Envelope(true, "", 200);
    reply["result"] = std::move(result);
    reply["timestamp"] = timestampMs;
    return Dump(reply);
}

std::string ReportReply::Failure(int status, std::string_view message, std::int64_t timestampMs) {
    nlohmann::ordered_json reply = Envelope(false, message, status);
    reply["timestamp"] = timestampMs;
    return Dump(reply);
}

}  // namespace Reporting

#pragma once
// The reply records as the app's reporting client declares them, read the way its JSON reader
// reads them: members matched by name, missing members keep their defaults, and a member of
// the wrong type is an error (here: an exception, which fails the test).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace ReportServerTest {

struct ResultData {
    std::string deviceId;
    float todayVideo = 0.0f;
    float monthVideo = 0.0f;
    float monthTotal = 0.0f;
    std::string phoneType;
};

struct DataResult {
    bool success = false;
    std::string message;
    std::int32_t code = 0;
    std::optional<ResultData> result;
    std::int64_t timestamp = 0;
};

template <typename T>
void ReadMember(const nlohmann::json& object, const char* name, T& out) {
    if (const auto it = object.find(name); it != object.end()) out = it->get<T>();
}

// Numbers only: a JSON string or boolean is not read as a float.
inline void ReadNumber(const nlohmann::json& object, const char* name, float& out) {
    if (const auto it = object.find(name); it != object.end()) {
        if (!it->is_number()) throw std::runtime_error(std::string(name) + " is not a number");
        out = it->get<float>();
    }
}

inline DataResult ReadDataResult(const std::string& text) {
    const nlohmann::json object = nlohmann::json::parse(text);
    DataResult reply;
    ReadMember(object, "success", reply.success);
    ReadMember(object, "message", reply.message);
    if (object.contains("code") && !object.at("code").is_number_integer()) {
        throw std::runtime_error("code is not an integer");
    }
    ReadMember(object, "code", reply.code);
    ReadMember(object, "timestamp", reply.timestamp);
    if (const auto it = object.find("result"); it != object.end() && !it->is_null()) {
        ResultData result;
        ReadMember(*it, "deviceId", result.deviceId);
        ReadNumber(*it, "todayVideo", result.todayVideo);
        ReadNumber(*it, "monthVideo", result.monthVideo);
        ReadNumber(*it, "monthTotal", result.monthTotal);
        ReadMember(*it, "phoneType", result.phoneType);
        reply.result = result;
    }
    return reply;
}

}  // namespace ReportServerTest

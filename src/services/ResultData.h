#pragma once
// The device's totals in the reporting server's answer ("result" of DataResult). Members the
// answer leaves out keep these defaults.

#include <string>

namespace Assets::Scripts {

struct ResultData {
    std::string deviceId;
    float todayVideo = 0;
    float monthVideo = 0;
    float monthTotal = 0;
    std::string phoneType;
};

}  // namespace Assets::Scripts

/*
 * Writes one info line for each stage of an advertised app's download. The handlers keep no state:
 * each builds its text from its own arguments, Progress formats the shared part, and Line adds the
 * tag and sends it to the log.
 */
#include "src/ads/AppDownloadListener.h"

#include "engine/log/Log.h"
#include "src/ads/GroMoreAds.h"

namespace {

void Line(const std::string& text) {
    Engine::Log::Info(std::string(GroMoreAds::LOG_TAG) + text);
}

// Starts with a space so that it can follow the stage text directly: 50 of 200 bytes gives "
// totalBytes=200 currBytes=50 fileName=... appName=...".
std::string Progress(std::int64_t total, std::int64_t current, const std::string& fileName,
                     const std::string& appName) {
    return " totalBytes=" + std::to_string(total) + " currBytes=" + std::to_string(current) +
           " fileName=" + fileName + " appName=" + appName;
}

}  // namespace

void AppDownloadListener::OnIdle() {
    Line("下载未开始");
}

void AppDownloadListener::OnDownloadActive(std::int64_t totalBytes, std::int64_t currBytes,
                                           const std::string& fileName,
                                           const std::string& appName) {
    Line("下载中" + Progress(totalBytes, currBytes, fileName, appName));
}

void AppDownloadListener::OnDownloadPaused(std::int64_t totalBytes, std::int64_t currBytes,
                                           const std::string& fileName,
                                           const std::string& appName) {
    Line("下载暂停" + Progress(totalBytes, currBytes, fileName, appName));
}

void AppDownloadListener::OnDownloadFailed(std::int64_t totalBytes, std::int64_t currBytes,
                                           const std::string& fileName,
                                           const std::string& appName) {
    Line("下载失败" + Progress(totalBytes, currBytes, fileName, appName));
}

void AppDownloadListener::OnDownloadFinished(std::int64_t totalBytes, const std::string& fileName,
                                             const std::string& appName) {
    // The SDK reports one size at the end, so it serves as both total and current: 200 bytes gives
    // totalBytes=200 currBytes=200, the same layout as the other stages.
    Line("下载完成" + Progress(totalBytes, totalBytes, fileName, appName));
}

void AppDownloadListener::OnInstalled(const std::string& fileName, const std::string& appName) {
    Line("安装完成 fileName=" + fileName + " appName=" + appName);
}

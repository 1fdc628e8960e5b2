/*
 * Declares the receiver of the SDK's download events, with one override for each stage from idle
 * to installed. GroMoreAds::ShowRewardAd creates a new one for each view and attaches it before
 * the ad is shown.
 */
#pragma once
// Log lines about the download of an advertised app (attached to every shown ad).

#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "src/standins/mediation/MediationListeners.h"

// The forward declaration is enough here, since the type is only named inside Ref; the source file
// includes the full header for the log tag.
class GroMoreAds;

class AppDownloadListener final : public Standins::Mediation::IAppDownloadListener {
  public:
    explicit AppDownloadListener(Engine::Ref<GroMoreAds> example) : example(std::move(example)) {}

    void OnIdle() override;
    void OnDownloadActive(std::int64_t totalBytes, std::int64_t currBytes,
                          const std::string& fileName, const std::string& appName) override;
    void OnDownloadPaused(std::int64_t totalBytes, std::int64_t currBytes,
                          const std::string& fileName, const std::string& appName) override;
    void OnDownloadFailed(std::int64_t totalBytes, std::int64_t currBytes,
                          const std::string& fileName, const std::string& appName) override;
    void OnDownloadFinished(std::int64_t totalBytes, const std::string& fileName,
                            const std::string& appName) override;
    void OnInstalled(const std::string& fileName, const std::string& appName) override;

    Engine::Ref<GroMoreAds> example;
};

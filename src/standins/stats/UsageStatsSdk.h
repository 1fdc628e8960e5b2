#pragma once
// The simulated usage-statistics SDK: started once per process with an app key and a channel
// id. It records the start (the info line "UsageStatsSdk start appKey=<key> channel=<id>"; the
// app key identifies the application and is not a secret) and keeps the values for whoever
// asks. A second start writes an error line and changes nothing. Main thread only.

#include <string>

namespace Standins::Stats {

class UsageStatsSdk {
  public:
    UsageStatsSdk() = delete;

    static void Start(const std::string& appKey, const std::string& channelId);

    [[nodiscard]] static bool started() noexcept;
    [[nodiscard]] static const std::string& appKey() noexcept;
    [[nodiscard]] static const std::string& channelId() noexcept;
    [[nodiscard]] static int startCount() noexcept;
    // Forgets the start (a new runtime).
    static void Reset();
};

}  // namespace Standins::Stats

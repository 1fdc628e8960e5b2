/*
 * Keeps the one recorded start in a function-local static that the getters read. The string
 * getters return references into that state, so a caller who keeps one sees later changes.
 */
#include "src/standins/stats/UsageStatsSdk.h"

#include "engine/log/Log.h"

namespace Standins::Stats {
namespace {

struct State {
    bool started = false;
    std::string appKey;
    std::string channelId;
    int startCount = 0;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

void UsageStatsSdk::Start(const std::string& appKey, const std::string& channelId) {
    // Counted before the check, so ignored starts count too: two calls leave 2 here and the first
    // call's values.
    ++S().startCount;
    if (S().started) {
        Engine::Log::Error("UsageStatsSdk already started; the second start is ignored");
        return;
    }
    S().started = true;
    S().appKey = appKey;
    S().channelId = channelId;
    Engine::Log::Info("UsageStatsSdk start appKey=" + appKey + " channel=" + channelId);
}

bool UsageStatsSdk::started() noexcept {
    return S().started;
}
const std::string& UsageStatsSdk::appKey() noexcept {
    return S().appKey;
}
const std::string& UsageStatsSdk::channelId() noexcept {
    return S().channelId;
}
int UsageStatsSdk::startCount() noexcept {
    return S().startCount;
}
void UsageStatsSdk::Reset() {
    // Also zeroes the count, and lets the next Start be accepted.
    S() = State{};
}

}  // namespace Standins::Stats

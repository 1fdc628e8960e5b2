#pragma once
// The optional mediation part of the SDK configuration: a custom local configuration (the
// account's enciphered JSON, passed through untouched) and the user segment.

#include <map>
#include <optional>
#include <string>

namespace Standins::Mediation {

struct UserInfoForSegment {
    int age = 0;
    std::string gender;
    std::string channel;
    std::string subChannel;
    std::string userId;
    std::string userValueGroup;
    std::map<std::string, std::string> customInfos;
};

struct MediationConfig {
    std::string customLocalConfig;
    std::optional<UserInfoForSegment> userInfoForSegment;
};

}  // namespace Standins::Mediation

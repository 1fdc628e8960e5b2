#pragma once
// How the simulated mediation SDK behaves: start-up, loads, the networks that bid, the videos,
// rewards, play-again offers and downloads. Times are seconds of real time on the engine clock;
// ranges are [min, max] and drawn uniformly from the SDK's own generator.
//
// Stored as JSON (assets/data/mediation_sim.json); every member is optional and falls back to
// the default below:
//   {"start": {"delaySeconds": 1.5, "success": true, "message": "success",
//              "onWorkerThread": true},
//    "load": {"latencySeconds": [0.8, 2.5], "fillRate": 0.9,
//             "events": ["loaded", "cachedWithAd"], "cachedDelaySeconds": 0.3,
//             "errors": [{"code": 20001, "message": "...", "weight": 3}, ...],
//             "invalidCodeId": {"code": 40006, "message": "..."},
//             "notStarted": {"code": 40000, "message": "..."}},
//    "bidders": [2, 4],
//    "networks": [{"name": "chuanshanjia", "slotIds": ["102345678"], "ecpm": [80, 420],
//                  "ecpmDecimals": [2, 3], "weight": 4, "levelTag": "bidding"}, ...],
//    "video": {"lengthSeconds": [15, 30], "skippable": true, "skipAfterSeconds": 5,
//              "errorRate": 0.0},
//    "reward": {"validRate": 1.0, "type": 0, "name": "金币", "amount": 1},
//    "playAgain": {"rate": 0.3, "maxCount": 2},
//    "skipThenClose": true,
//    "download": {"appRate": 0.3, "appNames": ["..."], "seconds": 4}}
// Load rejects, with a SimulationConfigError naming the file, the entry and the problem: bad
// JSON, an unknown key, a mistyped value, a range whose minimum exceeds its maximum, a rate
// outside 0..1, a negative time, an unknown load event, a network without a name, slot id or
// positive weight, or an empty network table.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Standins::Mediation {

class SimulationConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Range {
    double min = 0;
    double max = 0;
};

struct IntRange {
    int min = 0;
    int max = 0;
};

struct SimError {
    int code = 0;
    std::string message;
    int weight = 1;
};

// The load events, in the order a filled load reports them.
enum class LoadEvent { Loaded, ExpressLoaded, Cached, CachedWithAd };

struct SimNetwork {
    std::string name;
    std::string customName;
    std::vector<std::string> slotIds;
    Range ecpm{10, 100};
    IntRange ecpmDecimals{2, 3};
    int weight = 1;
    std::string levelTag = "bidding";
};

struct SimulationConfig {
    struct Start {
        double delaySeconds = 1.5;
        bool success = true;
        std::string message = "success";
        // Deliver the start result on a worker thread (as the phone's SDK may); false: on the
        // main loop.
        bool onWorkerThread = true;
    } start;
    struct Load {
        Range latencySeconds{0.8, 2.5};
        double fillRate = 0.9;  // chance that one bidding network fills
        std::vector<LoadEvent> events{LoadEvent::Loaded, LoadEvent::CachedWithAd};
        double cachedDelaySeconds = 0.3;  // between the load event and a cached event
        std::vector<SimError> errors{{20001, "没有广告填充", 1}};
        SimError invalidCodeId{40006, "代码位ID不合法", 1};
        SimError notStarted{40000, "SDK未初始化", 1};
    } load;
    IntRange bidders{2, 4};
    std::vector<SimNetwork> networks{
        {"chuanshanjia", "", {"102345678"}, {80, 420}, {2, 3}, 1, "bidding"}};
    struct Video {
        Range lengthSeconds{15, 30};
        bool skippable = true;
        double skipAfterSeconds = 5;
        double errorRate = 0;  // chance that a video fails part-way
    } video;
    struct Reward {
        double validRate = 1;  // chance that the network marks the reward valid
        int type = 0;
        std::string name = "金币";
        int amount = 1;
    } reward;
    struct PlayAgain {
        double rate = 0.3;  // chance of an offer at the end of each video
        int maxCount = 2;   // offers per shown ad
    } playAgain;
    // A skip is followed by the close of the ad.
    bool skipThenClose = true;
    struct Download {
        double appRate = 0.3;  // chance that an ad advertises an app download
        std::vector<std::string> appNames{"消消乐大师"};
        double seconds = 4;
    } download;

    // Reads and checks the file at `path`. Throws SimulationConfigError.
    [[nodiscard]] static SimulationConfig LoadFromFile(const std::filesystem::path& path);
    // Parses and checks `json`; `source` names it in messages. Throws SimulationConfigError.
    [[nodiscard]] static SimulationConfig FromJson(std::string_view json,
                                                   const std::string& source);
};

}  // namespace Standins::Mediation

/*
 * Reads the simulation settings from JSON text or a file into a SimulationConfig. FromJson starts
 * from the built-in defaults and passes each section that is present to its own Read function,
 * which overwrites only the keys it finds. Reader does the type and range checks and reports a
 * failure with the path of the entry, such as "load.errors[2].code". Lists replace their defaults
 * as a whole.
 */
#include "src/standins/mediation/SimulationConfig.h"
#include "src/utilities/JsonReader.h"

#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

using nlohmann::json;

namespace Standins::Mediation {
namespace {

// Checked reads; every failure names the file and the entry.
class Reader : public Utilities::JsonReader<SimulationConfigError> {
  public:
    using JsonReader::Int;
    using JsonReader::JsonReader;

    [[nodiscard]] double Number(const json& v, const std::string& entry) const {
        if (!v.is_number()) Fail(entry, "must be a number");
        return v.get<double>();
    }
    [[nodiscard]] double Seconds(const json& v, const std::string& entry) const {
        double s = Number(v, entry);
        // The negated comparison also turns away NaN, which a plain s < 0 would let through.
        if (!(s >= 0) || s > 3600) Fail(entry, "must be between 0 and 3600 seconds");
        return s;
    }
    [[nodiscard]] double Rate(const json& v, const std::string& entry) const {
        double p = Number(v, entry);
        // Both ends are valid: 0 and 1 pass, 1.01 fails. NaN fails as well, since the test is
        // negated.
        if (!(p >= 0 && p <= 1)) Fail(entry, "must be between 0 and 1");
        return p;
    }
    [[nodiscard]] int Int(const json& v, const std::string& entry, int min, int max) const {
        // This two-argument Int is the base class's. The using declaration above is needed because
        // the overload here would otherwise hide it.
        const std::int32_t i = Int(v, entry);
        if (i < min || i > max)
            Fail(entry, "must be between " + std::to_string(min) + " and " + std::to_string(max));
        return i;
    }
    // [min, max] with min <= max; `seconds`: both are times.
    [[nodiscard]] Range Span(const json& v, const std::string& entry, bool seconds) const {
        if (!v.is_array() || v.size() != 2) Fail(entry, "must be a list [min, max]");
        Range r;
        // The index goes into the entry name, so a bad second value of "video.lengthSeconds" is
        // reported as "video.lengthSeconds[1]".
        r.min = seconds ? Seconds(v[0], entry + "[0]") : Number(v[0], entry + "[0]");
        r.max = seconds ? Seconds(v[1], entry + "[1]") : Number(v[1], entry + "[1]");
        // Equal ends are allowed and give a fixed value, for example [15, 15].
        if (r.min > r.max) Fail(entry, "minimum exceeds maximum");
        return r;
    }
    [[nodiscard]] IntRange IntSpan(const json& v, const std::string& entry, int min,
                                   int max) const {
        if (!v.is_array() || v.size() != 2) Fail(entry, "must be a list [min, max]");
        // Braces evaluate from left to right, so when both numbers are bad the first one is
        // reported.
        IntRange r{Int(v[0], entry + "[0]", min, max), Int(v[1], entry + "[1]", min, max)};
        if (r.min > r.max) Fail(entry, "minimum exceeds maximum");
        return r;
    }
    [[nodiscard]] SimError Error(const json& v, const std::string& entry) const {
        OnlyKeys(v, entry, {"code", "message", "weight"});
        SimError e;
        // Code and message are required because a new SimError is filled here; only the weight may
        // stay at its default.
        if (!v.contains("code") || !v.contains("message")) Fail(entry, "needs code and message");
        // The limits span the whole int range, so negative error codes are accepted too.
        e.code = Int(v["code"], entry + ".code", std::numeric_limits<int>::min(),
                     std::numeric_limits<int>::max());
        e.message = String(v["message"], entry + ".message");
        // Weights start at 1, so an entry cannot be switched off with 0; leave it out of the list
        // instead.
        if (v.contains("weight")) e.weight = Int(v["weight"], entry + ".weight", 1, 1000000);
        return e;
    }
};

// `s` arrives holding the defaults, and a missing key leaves its field alone. The name list given
// to OnlyKeys must grow together with the reads below it.
void ReadStart(const Reader& r, const json& v, SimulationConfig::Start& s) {
    r.OnlyKeys(v, "start", {"delaySeconds", "success", "message", "onWorkerThread"});
    if (v.contains("delaySeconds"))
        s.delaySeconds = r.Seconds(v["delaySeconds"], "start.delaySeconds");
    if (v.contains("success")) s.success = r.Bool(v["success"], "start.success");
    if (v.contains("message")) s.message = r.String(v["message"], "start.message");
    if (v.contains("onWorkerThread"))
        s.onWorkerThread = r.Bool(v["onWorkerThread"], "start.onWorkerThread");
}

LoadEvent ReadLoadEvent(const Reader& r, const json& v, const std::string& entry) {
    std::string name = r.String(v, entry);
    if (name == "loaded") return LoadEvent::Loaded;
    if (name == "expressLoaded") return LoadEvent::ExpressLoaded;
    if (name == "cached") return LoadEvent::Cached;
    if (name == "cachedWithAd") return LoadEvent::CachedWithAd;
    // No return follows, so this function relies on Fail not returning. A new event name needs a
    // branch above and a place in this message.
    r.Fail(entry,
           "unknown load event \"" + name + "\" (loaded, expressLoaded, cached, cachedWithAd)");
}

void ReadLoad(const Reader& r, const json& v, SimulationConfig::Load& l) {
    r.OnlyKeys(v, "load",
               {"latencySeconds", "fillRate", "events", "cachedDelaySeconds", "errors",
                "invalidCodeId", "notStarted"});
    if (v.contains("latencySeconds"))
        l.latencySeconds = r.Span(v["latencySeconds"], "load.latencySeconds", true);
    if (v.contains("fillRate")) l.fillRate = r.Rate(v["fillRate"], "load.fillRate");
    if (v.contains("events")) {
        const json& events = v["events"];
        if (!events.is_array()) r.Fail("load.events", "must be a list");
        // Given events replace the default ones rather than adding to them. An empty list is
        // accepted and leaves no events.
        l.events.clear();
        for (std::size_t i = 0; i < events.size(); ++i)
            l.events.push_back(
                ReadLoadEvent(r, events[i], "load.events[" + std::to_string(i) + "]"));
    }
    if (v.contains("cachedDelaySeconds"))
        l.cachedDelaySeconds = r.Seconds(v["cachedDelaySeconds"], "load.cachedDelaySeconds");
    if (v.contains("errors")) {
        const json& errors = v["errors"];
        // Unlike events, this list may not be empty, so reading a file cannot leave the
        // configuration without a load error to report.
        if (!errors.is_array() || errors.empty()) r.Fail("load.errors", "must be a non-empty list");
        l.errors.clear();
        for (std::size_t i = 0; i < errors.size(); ++i)
            l.errors.push_back(r.Error(errors[i], "load.errors[" + std::to_string(i) + "]"));
    }
    // Replaces the whole error: a weight left out becomes SimError's default, not the value held
    // before.
    if (v.contains("invalidCodeId"))
        l.invalidCodeId = r.Error(v["invalidCodeId"], "load.invalidCodeId");
    if (v.contains("notStarted")) l.notStarted = r.Error(v["notStarted"], "load.notStarted");
}

SimNetwork ReadNetwork(const Reader& r, const json& v, const std::string& entry) {
    r.OnlyKeys(v, entry,
               {"name", "customName", "slotIds", "ecpm", "ecpmDecimals", "weight", "levelTag"});
    SimNetwork n;
    if (!v.contains("name")) r.Fail(entry, "missing \"name\"");
    n.name = r.String(v["name"], entry + ".name");
    if (n.name.empty()) r.Fail(entry + ".name", "must not be empty");
    if (v.contains("customName")) n.customName = r.String(v["customName"], entry + ".customName");
    // The order of the tests matters: v is const, and operator[] on a const json must not be used
    // with a key that is absent.
    if (!v.contains("slotIds") || !v["slotIds"].is_array() || v["slotIds"].empty())
        r.Fail(entry + ".slotIds", "must be a non-empty list");
    for (std::size_t i = 0; i < v["slotIds"].size(); ++i) {
        std::string id = r.String(v["slotIds"][i], entry + ".slotIds[" + std::to_string(i) + "]");
        // Repeated ids are not refused; each is added to the list.
        if (id.empty()) r.Fail(entry + ".slotIds[" + std::to_string(i) + "]", "must not be empty");
        n.slotIds.push_back(std::move(id));
    }
    if (v.contains("ecpm")) n.ecpm = r.Span(v["ecpm"], entry + ".ecpm", false);
    // Span sets no lower limit when the values are not times, so it is checked here. Testing min
    // is enough because max is at least min.
    if (n.ecpm.min < 0) r.Fail(entry + ".ecpm", "must not be negative");
    // Both ends lie within 0 to 6, so [2, 3] passes and [2, 7] fails.
    if (v.contains("ecpmDecimals"))
        n.ecpmDecimals = r.IntSpan(v["ecpmDecimals"], entry + ".ecpmDecimals", 0, 6);
    if (v.contains("weight")) n.weight = r.Int(v["weight"], entry + ".weight", 1, 1000000);
    if (v.contains("levelTag")) n.levelTag = r.String(v["levelTag"], entry + ".levelTag");
    return n;
}

void ReadVideo(const Reader& r, const json& v, SimulationConfig::Video& s) {
    r.OnlyKeys(v, "video", {"lengthSeconds", "skippable", "skipAfterSeconds", "errorRate"});
    if (v.contains("lengthSeconds"))
        s.lengthSeconds = r.Span(v["lengthSeconds"], "video.lengthSeconds", true);
    // Seconds accepts 0, so a zero length is caught here: [0, 30] fails and [0.5, 30] passes. The
    // test also runs when the key is absent and then covers the default.
    if (s.lengthSeconds.min <= 0) r.Fail("video.lengthSeconds", "must be longer than 0 seconds");
    if (v.contains("skippable")) s.skippable = r.Bool(v["skippable"], "video.skippable");
    // Not compared with the video length, so a value beyond the length is accepted.
    if (v.contains("skipAfterSeconds"))
        s.skipAfterSeconds = r.Seconds(v["skipAfterSeconds"], "video.skipAfterSeconds");
    if (v.contains("errorRate")) s.errorRate = r.Rate(v["errorRate"], "video.errorRate");
}

void ReadReward(const Reader& r, const json& v, SimulationConfig::Reward& s) {
    r.OnlyKeys(v, "reward", {"validRate", "type", "name", "amount"});
    if (v.contains("validRate")) s.validRate = r.Rate(v["validRate"], "reward.validRate");
    if (v.contains("type")) s.type = r.Int(v["type"], "reward.type", 0, 1000);
    if (v.contains("name")) s.name = r.String(v["name"], "reward.name");
    // An amount of 0 is valid; only negative values and those above 1000000 fail.
    if (v.contains("amount")) s.amount = r.Int(v["amount"], "reward.amount", 0, 1000000);
}

void ReadPlayAgain(const Reader& r, const json& v, SimulationConfig::PlayAgain& s) {
    r.OnlyKeys(v, "playAgain", {"rate", "maxCount"});
    if (v.contains("rate")) s.rate = r.Rate(v["rate"], "playAgain.rate");
    // 0 is a valid count, and so is a positive count together with a rate of 0; the two are not
    // checked against each other.
    if (v.contains("maxCount")) s.maxCount = r.Int(v["maxCount"], "playAgain.maxCount", 0, 100);
}

void ReadDownload(const Reader& r, const json& v, SimulationConfig::Download& s) {
    r.OnlyKeys(v, "download", {"appRate", "appNames", "seconds"});
    if (v.contains("appRate")) s.appRate = r.Rate(v["appRate"], "download.appRate");
    if (v.contains("appNames")) {
        const json& names = v["appNames"];
        if (!names.is_array() || names.empty())
            r.Fail("download.appNames", "must be a non-empty list");
        // Cleared only after the list was found to be non-empty, so at least one name remains.
        // Unlike slot ids, a name may be empty text.
        s.appNames.clear();
        for (std::size_t i = 0; i < names.size(); ++i)
            s.appNames.push_back(
                r.String(names[i], "download.appNames[" + std::to_string(i) + "]"));
    }
    if (v.contains("seconds")) s.seconds = r.Seconds(v["seconds"], "download.seconds");
}

}  // namespace

SimulationConfig SimulationConfig::LoadFromFile(const std::filesystem::path& path) {
    // Binary mode hands the bytes to the parser unchanged, without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SimulationConfigError(path.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    // The path goes along as the source name, so that messages about the content name the file.
    return FromJson(text.str(), path.string());
}

SimulationConfig SimulationConfig::FromJson(std::string_view text, const std::string& source) {
    Reader r(source);
    const json doc = r.Parse(text);
    // A new top-level section has to be listed here as well as read below.
    r.OnlyKeys(doc, "(file)",
               {"start", "load", "bidders", "networks", "video", "reward", "playAgain",
                "skipThenClose", "download"});
    // A configuration with no sections thus yields the defaults. Errors throw before `c` is
    // returned, so the caller does not receive a half-read configuration.
    SimulationConfig c;
    if (doc.contains("start")) ReadStart(r, doc["start"], c.start);
    if (doc.contains("load")) ReadLoad(r, doc["load"], c.load);
    if (doc.contains("bidders")) c.bidders = r.IntSpan(doc["bidders"], "bidders", 1, 100);
    if (doc.contains("networks")) {
        const json& networks = doc["networks"];
        if (!networks.is_array() || networks.empty())
            r.Fail("networks", "must be a non-empty list");
        // The default networks are dropped as a whole. A file that lists one network leaves
        // exactly one, and keys missing there fall back to SimNetwork's defaults, not to those of
        // a former network at that index.
        c.networks.clear();
        for (std::size_t i = 0; i < networks.size(); ++i)
            c.networks.push_back(
                ReadNetwork(r, networks[i], "networks[" + std::to_string(i) + "]"));
    }
    if (doc.contains("video")) ReadVideo(r, doc["video"], c.video);
    if (doc.contains("reward")) ReadReward(r, doc["reward"], c.reward);
    if (doc.contains("playAgain")) ReadPlayAgain(r, doc["playAgain"], c.playAgain);
    if (doc.contains("skipThenClose"))
        c.skipThenClose = r.Bool(doc["skipThenClose"], "skipThenClose");
    if (doc.contains("download")) ReadDownload(r, doc["download"], c.download);
    return c;
}

}  // namespace Standins::Mediation

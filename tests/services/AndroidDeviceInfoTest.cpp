// The Android device identifiers through the simulated bridge and identifier library: the
// one-time set-up, Init's refetching and log lines, the OAID answered later on the library's
// own thread, and a set-up failure that leaves the class unusable.

#include "src/services/AndroidDeviceInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "src/services/TypeInitializationError.h"
#include "src/standins/JavaBridge.h"
#include "src/standins/SimulatedAndroid.h"
#include "src/standins/SimulatedOaidLibrary.h"

using namespace std::chrono_literals;
using Assets::Scripts::Tools::AndroidDeviceInfo;
using Standins::DeviceProfile;

namespace {

// Every line with the thread that wrote it.
class ThreadLog final : public Engine::LogSink {
  public:
    struct Line {
        std::thread::id thread;
        std::string text;
    };
    // The log keeps this object's address until the destructor takes it out again, which is why
    // copying is ruled out.
    ThreadLog() { Engine::Log::AddSink(this); }
    ~ThreadLog() override { Engine::Log::RemoveSink(this); }
    ThreadLog(const ThreadLog&) = delete;
    ThreadLog& operator=(const ThreadLog&) = delete;

    // May be called from the library's thread while the test reads, hence the lock. The view is
    // copied into a string so the line does not depend on the caller's buffer.
    void Write(Engine::LogLevel, std::string_view line) override {
        std::lock_guard lock(mutex_);
        lines_.push_back({std::this_thread::get_id(), std::string(line)});
    }
    // Hands out a copy, so the caller can walk it without the lock while more lines arrive.
    [[nodiscard]] std::vector<Line> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

// A device with every identifier present. The delay of 100 ms holds back the asynchronous answer
// long enough for a test to see the log as Init left it.
DeviceProfile Profile() {
    DeviceProfile profile;
    profile.imei = "861234567890123";
    profile.androidId = "9774d56d682e549c";
    profile.pseudoId = "35f2a1b0c9d8e7f6";
    profile.guid = "0c6a5f3e-2b1d-4e8f-9a7b-6c5d4e3f2a1b";
    profile.supportedOAID = true;
    profile.oaid = "a1b2c3d4-e5f6-4711-8899-aabbccddeeff";
    profile.oaidDelayMs = 100;
    return profile;
}

class AndroidDeviceInfoTest : public ::testing::Test {
  protected:
    // The class caches its set-up for the whole process, so it is reset before a fresh simulated
    // device is installed.
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        AndroidDeviceInfo::ResetForTesting();
        android_ = &Standins::SimulatedAndroid::Install();
    }
    void TearDown() override {
        // An answer may still be on its way on the library's thread, so it is awaited before the
        // bridge is taken away. The pointer is null until a test installs a library.
        if (library_) {
            EXPECT_TRUE(library_->WaitForAnswers(2s));
        }
        Standins::JavaBridge::Install(nullptr);
        AndroidDeviceInfo::ResetForTesting();
        Engine::Log::SetStderrEnabled(true);
    }
    // Needs the simulated Android from SetUp, since the library is installed into it.
    void InstallLibrary(DeviceProfile profile) {
        library_ = Standins::SimulatedOaidLibrary::Install(*android_, std::move(profile));
    }

    // Declared first and so destroyed last: the sink is still there while the library's handle is
    // released.
    ThreadLog log_;
    Standins::SimulatedAndroid* android_ = nullptr;
    std::shared_ptr<Standins::SimulatedOaidLibrary> library_;
};

// The first call to fields() does the set-up, so the library must be installed before it. The
// second profile then shows that a later call returns the cached values.
TEST_F(AndroidDeviceInfoTest, TheSetUpReadsEveryValueOnce) {
    InstallLibrary(Profile());
    AndroidDeviceInfo::Fields& f = AndroidDeviceInfo::fields();
    EXPECT_TRUE(f.playerClass);
    EXPECT_TRUE(f.currentActivity);
    EXPECT_EQ(f.imei, "861234567890123");
    EXPECT_EQ(f.androidId, "9774d56d682e549c");
    EXPECT_EQ(f.pseudoId, "35f2a1b0c9d8e7f6");
    EXPECT_EQ(f.guid, "0c6a5f3e-2b1d-4e8f-9a7b-6c5d4e3f2a1b");
    EXPECT_TRUE(f.isSupportedOAID);
    EXPECT_EQ(f.oaid, "a1b2c3d4-e5f6-4711-8899-aabbccddeeff");
    EXPECT_TRUE(f.isDebug);
    EXPECT_TRUE(log_.Lines().empty());  // the set-up writes nothing

    DeviceProfile changed = Profile();
    changed.imei = "000000000000000";
    library_->SetProfile(changed);
    EXPECT_EQ(AndroidDeviceInfo::fields().imei, "861234567890123");  // cached, not read again
}

// Init triggers the set-up itself, writes six lines on the calling thread and returns. The seventh
// line comes from the library's thread once the answer is in.
TEST_F(AndroidDeviceInfoTest, InitLogsTheValuesAndTheOaidArrivesLaterOnTheLibrarysThread) {
    InstallLibrary(Profile());
    AndroidDeviceInfo::Init();
    const std::vector<std::string> logged = {
        "AndroidDeviceInfo IMEI: 861234567890123",
        "AndroidDeviceInfo Android ID: 9774d56d682e549c",
        "AndroidDeviceInfo Pseudo ID: 35f2a1b0c9d8e7f6",
        "AndroidDeviceInfo GUID: 0c6a5f3e-2b1d-4e8f-9a7b-6c5d4e3f2a1b",
        "AndroidDeviceInfo 是否支持OAID/AAID: True",
        "AndroidDeviceInfo OAID/AAID: a1b2c3d4-e5f6-4711-8899-aabbccddeeff",
    };
    std::vector<std::string> now;
    for (const auto& line : log_.Lines())
        now.push_back(line.text);
    // Holds only while the answer is still pending, which the profile's delay provides.
    EXPECT_EQ(now, logged);  // Init returned before the answer

    ASSERT_TRUE(library_->WaitForAnswers(2s));
    auto lines = log_.Lines();
    ASSERT_EQ(lines.size(), logged.size() + 1);
    EXPECT_EQ(lines.back().text,
              "AndroidDeviceInfo 获取OAID/AAID a1b2c3d4-e5f6-4711-8899-aabbccddeeff");
    EXPECT_NE(lines.back().thread, std::this_thread::get_id());
    EXPECT_EQ(lines.front().thread, std::this_thread::get_id());
}

// A refusal with an error and a device without support end in the same log line, and the library's
// own error text is not part of it.
TEST_F(AndroidDeviceInfoTest, AFailedAsynchronousQueryIsLogged) {
    struct Case {
        std::string name;
        DeviceProfile profile;
    };
    DeviceProfile refused = Profile();
    refused.oaidError = "the user turned OAID off";
    DeviceProfile unsupported = Profile();
    unsupported.supportedOAID = false;
    for (const Case& c : {Case{"refused", refused}, Case{"unsupported", unsupported}}) {
        SCOPED_TRACE(c.name);
        // Each round needs a new set-up, or the second would keep the values cached by the first.
        AndroidDeviceInfo::ResetForTesting();
        android_ = &Standins::SimulatedAndroid::Install();
        InstallLibrary(c.profile);
        AndroidDeviceInfo::Init();
        ASSERT_TRUE(library_->WaitForAnswers(2s));
        // The sink collects lines across both rounds, so only the last line belongs to the query
        // just awaited.
        EXPECT_EQ(log_.Lines().back().text, "AndroidDeviceInfo 获取OAID/AAID失败");
    }
}

// An empty text, a missing value and a false support flag are all asked for again by Init, while a
// value already present is kept even if the device now reports another.
TEST_F(AndroidDeviceInfoTest, InitFetchesAgainWhatIsMissingOrEmpty) {
    DeviceProfile first = Profile();
    first.imei = "";
    first.androidId = std::nullopt;
    first.supportedOAID = false;
    first.oaid = std::nullopt;
    InstallLibrary(first);
    // A reference to the shared fields, so the values Init fetches later show through it.
    AndroidDeviceInfo::Fields& f = AndroidDeviceInfo::fields();
    EXPECT_EQ(f.imei, "");
    EXPECT_FALSE(f.androidId);
    EXPECT_FALSE(f.oaid);

    DeviceProfile later = Profile();
    later.pseudoId = "changed";  // present at set-up: not read again
    library_->SetProfile(later);
    AndroidDeviceInfo::Init();
    EXPECT_EQ(f.imei, "861234567890123");
    EXPECT_EQ(f.androidId, "9774d56d682e549c");
    EXPECT_EQ(f.pseudoId, "35f2a1b0c9d8e7f6");
    EXPECT_TRUE(f.isSupportedOAID);
    EXPECT_EQ(f.oaid, "a1b2c3d4-e5f6-4711-8899-aabbccddeeff");
}

// A value that is absent gives the same line as an empty one: the label with nothing after it. The
// final line is the failed asynchronous query, so it is awaited before the log is read.
TEST_F(AndroidDeviceInfoTest, MissingValuesAreLoggedAsEmptyTexts) {
    DeviceProfile none;
    none.supportedOAID = false;
    InstallLibrary(none);
    AndroidDeviceInfo::Init();
    ASSERT_TRUE(library_->WaitForAnswers(2s));
    std::vector<std::string> texts;
    for (const auto& line : log_.Lines())
        texts.push_back(line.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "AndroidDeviceInfo IMEI: ", "AndroidDeviceInfo Android ID: ",
                         "AndroidDeviceInfo Pseudo ID: ", "AndroidDeviceInfo GUID: ",
                         "AndroidDeviceInfo 是否支持OAID/AAID: False",
                         "AndroidDeviceInfo OAID/AAID: ", "AndroidDeviceInfo 获取OAID/AAID失败"}));
}

// Values named in the settings replace those derived from the device id, and the rest keep the
// derived ones: imei is overridden here while oaid still matches ForDevice.
TEST_F(AndroidDeviceInfoTest, TheSettingsProfileIsAppliedOverTheDevicesOwnIds) {
    std::string problem;
    library_ = Standins::SimulatedOaidLibrary::InstallForDevice(
        *android_, "0f3a", nlohmann::json::parse(R"({"imei":"861234567890123","oaidDelayMs":0})"),
        &problem);
    ASSERT_TRUE(library_) << problem;
    AndroidDeviceInfo::Fields& f = AndroidDeviceInfo::fields();
    EXPECT_EQ(f.imei, "861234567890123");
    EXPECT_EQ(f.oaid, DeviceProfile::ForDevice("0f3a").oaid);

    // A number where a text belongs refuses the whole profile: the result is null and the reason
    // goes into problem. The result is not stored, so library_ keeps the first installation.
    EXPECT_FALSE(Standins::SimulatedOaidLibrary::InstallForDevice(
        *android_, "0f3a", nlohmann::json::parse(R"({"imei":7})"), &problem));
    EXPECT_EQ(problem, R"(device profile entry "imei" is unknown or does not fit)");
}

// The failure is remembered just as a success would be, so installing the library afterwards does
// not help; ResetForTesting in the fixture is what clears it for other tests.
TEST_F(AndroidDeviceInfoTest, AFailedSetUpLeavesTheClassUnusable) {
    // No identifier library on this device.
    try {
        (void)AndroidDeviceInfo::fields();
        // Reached only if nothing was thrown. It records a failure and returns from the test.
        FAIL() << "the set-up should have failed";
    } catch (const TypeInitializationError& e) {
        EXPECT_NE(std::string(e.what()).find("ClassNotFoundException"), std::string::npos)
            << e.what();
    }
    InstallLibrary(Profile());  // too late: the class stays unusable
    EXPECT_THROW(AndroidDeviceInfo::Init(), TypeInitializationError);
    EXPECT_THROW((void)AndroidDeviceInfo::fields(), TypeInitializationError);
    // Init throws before it writes its first line.
    EXPECT_TRUE(log_.Lines().empty());
}

// The library is present here, so the missing activity alone must be enough to fail the set-up.
TEST_F(AndroidDeviceInfoTest, WithoutAnActivityTheSetUpFails) {
    InstallLibrary(Profile());
    android_->SetActivityPresent(false);
    EXPECT_THROW((void)AndroidDeviceInfo::fields(), TypeInitializationError);
}

}  // namespace

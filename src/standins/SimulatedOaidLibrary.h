#pragma once
// The simulated device-identifier (OAID) library, answering from a DeviceProfile.
//
// Classes, as the library offers them (names in AndroidNames):
//   DeviceIdentifier: getIMEI(context), getAndroidID(context), getPseudoID(), getGUID(context),
//                     getOAID(context) -> texts (null where the profile has nothing);
//   DeviceID:         supportedOAID(context) -> boolean;
//                     getOAID(context, IGetter) -> nothing; answers later, on a thread of the
//                     library's own, with onOAIDGetComplete(oaid), or with onOAIDGetError(an
//                     exception object whose getMessage() says why) when the profile sets
//                     oaidError, OAID is not supported or the profile has no OAID.
// A null or non-context context throws java.lang.NullPointerException or
// IllegalArgumentException, as the library would.
//
// Threads: every method may be called from any thread. Shutdown (with the bridge) drops
// answers not yet given and joins the library's threads, so no callback runs after it.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "src/standins/DeviceProfile.h"
#include "src/standins/SimulatedAndroid.h"

namespace Standins {

class AndroidJavaProxy;

class SimulatedOaidLibrary final : public SimulatedAndroid::Component,
                                   public std::enable_shared_from_this<SimulatedOaidLibrary> {
  public:
    explicit SimulatedOaidLibrary(DeviceProfile profile) : profile_(std::move(profile)) {}
    // Shutdown().
    ~SimulatedOaidLibrary() override;
    SimulatedOaidLibrary(const SimulatedOaidLibrary&) = delete;
    SimulatedOaidLibrary& operator=(const SimulatedOaidLibrary&) = delete;

    // A library answering from `profile`, its classes defined on `android`, which owns it.
    static std::shared_ptr<SimulatedOaidLibrary> Install(SimulatedAndroid& android,
                                                         DeviceProfile profile);

    // A library for the device `uniqueId` (DeviceProfile::ForDevice) with the settings'
    // `profile` object applied; nothing, with `problem` set, when the profile does not fit.
    static std::shared_ptr<SimulatedOaidLibrary> InstallForDevice(SimulatedAndroid& android,
                                                                  std::string_view uniqueId,
                                                                  const nlohmann::json& profile,
                                                                  std::string* problem = nullptr);

    // The profile the following answers come from.
    void SetProfile(DeviceProfile profile);
    [[nodiscard]] DeviceProfile profile() const;

    // Waits until every asynchronous answer asked for has been given; true when it has.
    bool WaitForAnswers(std::chrono::milliseconds limit);
    void Shutdown() override;

  private:
    void DefineDeviceIdentifier(SimulatedAndroid& android);
    void DefineDeviceID(SimulatedAndroid& android);
    void AnswerLater(std::shared_ptr<AndroidJavaProxy> getter);
    void Answer(const std::shared_ptr<AndroidJavaProxy>& getter, const DeviceProfile& profile);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    DeviceProfile profile_;
    std::vector<std::thread> workers_;
    int pending_ = 0;
    bool stopping_ = false;
};

}  // namespace Standins

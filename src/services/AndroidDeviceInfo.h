#pragma once
// The Android device identifiers (IMEI, Android ID, pseudo id, GUID, OAID support, OAID), read
// from the device-identifier library through the Java bridge, cached in static fields and
// written to the log. Nothing else in the system reads them.
//
// The static set-up runs once, at the first use of the class (fields() or Init): it binds the
// player class, the current activity and the library's two classes, then reads every value.
// A Java-side failure there (a missing library class, a missing activity) makes the class
// unusable: that use and every later one throws TypeInitializationError with the cause.
//
// Init fills what is missing, logs every value (while isDebug) and asks the library for the
// OAID asynchronously; the answer arrives on a thread of the library (OaidCallback) and is
// only logged. Log lines, exactly:
//   "AndroidDeviceInfo IMEI: " / "Android ID: " / "Pseudo ID: " / "GUID: " + value
//   "AndroidDeviceInfo 是否支持OAID/AAID: " + True|False
//   "AndroidDeviceInfo OAID/AAID: " + oaid
//   "AndroidDeviceInfo 获取OAID/AAID " + result          the asynchronous answer
//   "AndroidDeviceInfo 获取OAID/AAID失败"                  the asynchronous query failed
// A missing (null) value is written as the empty text.
//
// Threads: fields() and Init belong to the main loop; the callback touches no field.

#include <optional>
#include <string>

#include "src/standins/AndroidJavaClass.h"
#include "src/standins/AndroidJavaObject.h"
#include "src/standins/AndroidJavaProxy.h"

namespace Assets::Scripts::Tools {

class AndroidDeviceInfo {
  public:
    // The static fields, in declaration order. A missing text is nothing.
    struct Fields {
        Standins::AndroidJavaClass playerClass;
        Standins::AndroidJavaObject currentActivity;
        Standins::AndroidJavaClass deviceIdentifierClass;
        Standins::AndroidJavaClass DeviceIDClass;
        std::optional<std::string> imei;
        std::optional<std::string> androidId;
        std::optional<std::string> pseudoId;
        std::optional<std::string> guid;
        bool isSupportedOAID = false;
        std::optional<std::string> oaid;
        bool isDebug = false;
    };

    // The library's IGetter, answered by the library on its own thread.
    class OaidCallback final : public Standins::AndroidJavaProxy {
      public:
        OaidCallback();
        Standins::JavaValue Invoke(std::string_view method,
                                   const Standins::JavaArgs& args) override;
        // Logs the OAID that arrived.
        static void onOAIDGetComplete(const std::string& result);
        // Logs that no OAID arrived.
        static void onOAIDGetError(const Standins::AndroidJavaObject& error);
    };

    AndroidDeviceInfo() = delete;

    // The static fields, after the static set-up; throws TypeInitializationError when it failed.
    [[nodiscard]] static Fields& fields();
    // Fills what is missing, logs, and starts the asynchronous OAID query.
    static void Init();

    // Tests only: forgets the static set-up and its outcome, as a new process would.
    static void ResetForTesting();

  private:
    [[nodiscard]] static std::string HashResult(const std::string& result) { return result; }
};

}  // namespace Assets::Scripts::Tools

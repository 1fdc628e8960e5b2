#pragma once
// Facts about the running application and the device it runs on.
//
// Defaults come from the real machine: the device model from the firmware's product name, the
// device name from the host name, the unique id from the machine id (hashed with the product, so
// the machine id itself never leaves the machine). Each can be overridden by a setting. The
// package identifier and product name are set by the program at start-up.

#include <string>

namespace Engine {

class Application {
  public:
    [[nodiscard]] static const std::string& identifier() noexcept;
    static void SetIdentifier(std::string id);
    [[nodiscard]] static const std::string& productName() noexcept;
    static void SetProductName(std::string name);

    // True when the program plays the phone: the windowed build answers yes so the phone's
    // stand-ins (toast, status bar) show; the headless runtime answers no unless told otherwise.
    [[nodiscard]] static bool isAndroid() noexcept;
    static void SetIsAndroid(bool android) noexcept;

    [[nodiscard]] static std::string deviceModel();
    [[nodiscard]] static std::string deviceName();
    [[nodiscard]] static std::string deviceUniqueIdentifier();
    // Overrides (empty: back to the machine's own value).
    static void SetDeviceModel(std::string model);
    static void SetDeviceName(std::string name);
    static void SetDeviceUniqueIdentifier(std::string id);

    // Asks the main loop to end after the current frame.
    static void Quit() noexcept;
    [[nodiscard]] static bool quitRequested() noexcept;
    static void ResetQuit() noexcept;

    // Whether the app is in the background (window minimised); back ends set it.
    [[nodiscard]] static bool isPaused() noexcept;
    static void SetPaused(bool paused) noexcept;
};

}  // namespace Engine

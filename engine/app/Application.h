#pragma once
// Facts about the running application and the device it runs on.
//
// Defaults come from the real machine: the device model from the firmware's product name, the
// device name from the host name, the unique id from the machine id (hashed with the product, so
// the machine id itself never leaves the machine). Each can be overridden by a setting. The
// package identifier and product name are set by the program at start-up.

#include <atomic>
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

    // Whether the app is paused as in the background: the window is minimised (the back end's
    // SetPaused) or another activity is in front of the player (ActivityInFront).
    // Inline: the player asks every frame.
    [[nodiscard]] static bool isPaused() noexcept {
        return paused_.load() || activitiesInFront_.load() > 0;
    }
    // The back end's part: the window minimised (true) or back (false).
    static void SetPaused(bool paused) noexcept { paused_ = paused; }

  private:
    friend class ActivityInFront;
    static void AddActivityInFront(int delta) noexcept { activitiesInFront_ += delta; }

    // Initialised before any code runs, unlike the state the other operations share.
    static inline constinit std::atomic<bool> paused_{false};
    static inline constinit std::atomic<int> activitiesInFront_{0};
};

// Another activity in front of the player, as the full-screen view of an ad SDK is on the phone.
// While at least one lives the application is paused (Application::isPaused): the player's next
// frame sends the pause notification, game time stands still and the sound pauses; frames go on,
// so the activity's own objects, which run on real time, keep running. The first frame after the
// last one is gone resumes. Main thread only; move-only.
class ActivityInFront {
  public:
    ActivityInFront() noexcept { Application::AddActivityInFront(1); }
    ~ActivityInFront() {
        if (held_) Application::AddActivityInFront(-1);
    }
    ActivityInFront(ActivityInFront&& other) noexcept : held_(other.held_) { other.held_ = false; }
    ActivityInFront& operator=(ActivityInFront&&) = delete;
    ActivityInFront(const ActivityInFront&) = delete;
    ActivityInFront& operator=(const ActivityInFront&) = delete;

  private:
    bool held_ = true;
};

}  // namespace Engine

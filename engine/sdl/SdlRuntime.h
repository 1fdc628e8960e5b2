#pragma once
// The windowed runtime: a player driven by SDL2 in a portrait window, or off-screen.
//
// Construction prepares the engine as the headless runtime does (engine state reset, random
// seed, the real device clock, the settings store's save hook, isAndroid), creates the player
// and, unless a font file is given, starts looking for the UI's font on a thread of its own;
// Open starts SDL. Each turn of the loop: events (input, window), one frame of the
// player with the measured real step (at most 0.1 s, so a stall never jumps the game far),
// drawing, then a sleep until the next frame is due (vsync is asked for, the timer caps the rate
// where vsync does not hold). The view keeps the window's starting aspect with letterbox bars;
// Screen reports the view's pixel size (the renderer's output, so high-DPI screens get sharp
// drawing). The window opens at the largest size of the asked-for aspect, at most the asked-for
// size, that fits the display's usable area with the window manager's frame, centred there.
// Esc (unless the application handles it) or closing the window ends the run, F11 toggles full
// screen. A picture that is
// the same as the last one is not painted or shown again (see Painter). Where OpenGL would be
// drawn by the CPU (no GPU device, or a CPU rasteriser such as llvmpipe, as under Xvfb), SDL's
// software renderer is used instead, unless SDL_RENDER_DRIVER names a renderer.
//
// Minimised, the app is in the background as a phone app would be: Application::isPaused is
// true, no frame of the player runs (game and real time stand still), sound pauses, pointers are
// cancelled, and the loop wakes only a few times a second to look for events.
//
// Off-screen (SdlOptions::offscreen), SDL's offscreen video driver is used, so no display is
// needed: drawing goes to a picture in memory with SDL's software renderer, each frame stands
// for a fixed step and frames are not paced; sound goes to SDL's dummy driver (silent) unless
// SDL_AUDIODRIVER names another. A screenshot, when asked for, is written as PNG
// after the last frame: the frame limit's, or the frame in which the application asked to quit.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Backend.h"
#include "engine/core/Player.h"
#include "engine/sdl/FontLocator.h"
#include "engine/sdl/SdlOptions.h"
#include "engine/sdl/ViewLayout.h"
#include "engine/sdl/WindowFit.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
union SDL_Event;

namespace Engine {

class FramePacer;
class Painter;
class PictureCache;
class SdlAudioDevice;
class SdlInput;
struct SdlInputOutcome;
class TextRenderer;
class UiLayout;

struct SdlStats {
    double firstFrameSeconds = -1;       // from construction to the first picture shown
    double firstFrameAt = 0;             // the system clock then, in seconds since the epoch
    std::int64_t frames = 0;             // frames of the player run
    std::int64_t idleTurns = 0;          // loop turns spent minimised
    int spritesDrawn = 0;                // in the last picture
    std::int64_t picturesPainted = 0;    // frames whose picture was painted and shown
    std::int64_t picturesUnchanged = 0;  // frames whose picture was the last one (not shown again)
};

class SdlRuntime final : public Backend {
  public:
    explicit SdlRuntime(SdlOptions options = {});
    ~SdlRuntime() override;
    SdlRuntime(const SdlRuntime&) = delete;
    SdlRuntime& operator=(const SdlRuntime&) = delete;

    // Opens the window (or the off-screen picture), the UI font and the sound; false, with the
    // reason logged, when the window or the font cannot be had. No sound device is not a
    // failure: the run stays silent.
    [[nodiscard]] bool Open();
    // Opens, calls `buildFirstScene` (register scenes, ask for the first load), then runs the
    // loop until the end. Exit code: 0 when the run ended normally, 1 when it could not start,
    // 2 when an asked-for screenshot could not be written.
    [[nodiscard]] int Run(const std::function<void()>& buildFirstScene);
    // One turn of the loop (after Open); false when the run should end.
    [[nodiscard]] bool Turn();
    // Writes the last drawn picture as PNG; false (logged) on failure.
    bool SaveScreenshot(const std::filesystem::path& path);

    [[nodiscard]] Player& player() noexcept { return *player_; }
    [[nodiscard]] const SdlStats& stats() const noexcept { return stats_; }
    // The bytes of the decoded pictures and rendered texts that the last picture drew.
    [[nodiscard]] std::size_t PictureBytesOnScreen() const noexcept;
    // The bytes of all the decoded pictures and rendered texts kept, drawn lately or not.
    [[nodiscard]] std::size_t PictureBytesHeld() const noexcept;
    // The bytes of the painter's layer of the picture's leading steps (0: none).
    [[nodiscard]] std::size_t LayerBytes() const noexcept;
    [[nodiscard]] bool minimised() const noexcept { return minimised_; }
    [[nodiscard]] const ViewLayout& view() const noexcept { return view_; }
    // The UI as last drawn (what pointers are tested against).
    [[nodiscard]] const UiLayout& uiLayout() const noexcept { return *layout_; }
    // The sound device, or null when the run is silent.
    [[nodiscard]] SdlAudioDevice* audio() const noexcept { return audio_.get(); }
    // The window, or null before Open.
    [[nodiscard]] SDL_Window* window() const noexcept { return window_; }

    // Backend
    bool PollEvents() override;
    double NextStep() override;
    void Present(Player& player) override;
    void WaitForNextFrame() override;

  private:
    [[nodiscard]] bool OpenWindow();
    // Sizes and centres the open window so that it fits the usable area with the window
    // manager's frame around it: at once, and again when the frame becomes known.
    void FitFrame();
    [[nodiscard]] bool OpenRenderer();
    [[nodiscard]] bool OpenText();
    // Starts looking for the UI's font on a thread of its own (fontconfig reads its whole
    // configuration and font list first, which takes a while), so that the search runs beside
    // the scene's building and SDL's start; OpenText takes the answer.
    void StartFontSearch();
    // True when the user named a render driver (SDL_RENDER_DRIVER): then it is kept.
    [[nodiscard]] static bool RenderDriverAsked();
    // False when the machine shows no GPU device (Linux: no /dev/dri node, no NVIDIA device).
    [[nodiscard]] static bool HasGpuDevice();
    // True when the renderer is OpenGL drawn by the CPU (llvmpipe and the like).
    [[nodiscard]] bool OnSoftwareRasteriser() const;
    // Handles `first` (when given) and every pending event; false when the run should end.
    [[nodiscard]] bool Dispatch(const SDL_Event* first);
    // Handles one event; an exception from a UI listener is logged, not passed on.
    void Handle(const SDL_Event& e, SdlInputOutcome& outcome);
    // Waits a little for an event while minimised, then handles what came.
    [[nodiscard]] bool IdleEvents();
    void UpdateView();
    void SetMinimised(bool minimised);
    // F11: full screen on or off (by hand where no window manager would do it).
    void ToggleFullscreen();
    void SyncTextInput();
    // Pictures and texts are made and dropped in large blocks, which the C library keeps for
    // later use (construction sets it to keep one pool for all threads, so that the pictures
    // made on other threads return to it): after a frame
    // that made or dropped some, and at most once a second, the freed memory goes back to the
    // system, so that the resident memory follows what is on the screen.
    void TrimAfterPictures();
    [[nodiscard]] double FixedStep() const noexcept;
    [[nodiscard]] int FrameLimit() const noexcept;

    SdlOptions options_;
    struct FontSearch {
        std::optional<FontFace> face;
        std::string why;  // what is missing, when no face was found
    };
    std::future<FontSearch> fontSearch_;
    std::optional<FontSearch> fontFound_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<FramePacer> pacer_;
    std::unique_ptr<SdlInput> input_;
    std::unique_ptr<UiLayout> layout_;
    std::shared_ptr<SdlAudioDevice> audio_;
    std::unique_ptr<PictureCache> pictures_;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<Painter> painter_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* target_ = nullptr;  // the off-screen picture
    ViewLayout view_;
    SdlStats stats_;
    std::int64_t createdAt_ = 0;  // steady clock ticks at construction
    bool sdlStarted_ = false;
    bool software_ = false;  // SDL's software renderer draws
    int outW_ = 0;           // the renderer's output size last seen
    int outH_ = 0;
    bool minimised_ = false;
    bool shotPending_ = false;
    bool shotWritten_ = false;
    bool fullscreen_ = false;
    ScreenRect windowed_;                // where the window was before full screen by hand
    ScreenRect fitArea_;                 // the display's usable area when the window opened
    int fitTurnsLeft_ = 0;               // turns in which a frame becoming known refits the window
    bool placedUnframed_ = false;        // placed as if without a frame, which may still come
    std::int64_t trimmedAtChanges_ = 0;  // the caches' changes at the last return of memory
    std::int64_t trimmedAtFrame_ = 0;
};

}  // namespace Engine

#include "engine/sdl/SdlRuntime.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "engine/app/Application.h"
#include "engine/audio/AudioListener.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/sdl/FontLocator.h"
#include "engine/sdl/FramePacer.h"
#include "engine/sdl/Painter.h"
#include "engine/sdl/PictureCache.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/TextRenderer.h"
#include "engine/sdl/UiDrawer.h"
#include "engine/sdl/UiLayout.h"
#include "engine/sdl/WindowManagerCheck.h"
#include "engine/sdl/WorldDrawer.h"
#include "engine/time/DeviceClock.h"
#include "engine/time/Time.h"

namespace Engine {
namespace {

constexpr double kMaxStep = 0.1;
constexpr double kCaretPeriod = 1.06;  // seconds of one caret blink (on, then off)
// Loop turns (about two seconds) in which the window manager's frame may still become known.
constexpr int kFrameFitTurns = 120;
// Frames between two returns of freed memory to the system, at the most.
constexpr std::int64_t kTrimFrames = 60;

// The C library's allocator keeps one pool of memory for every thread: the pictures made on
// other threads are freed on this one, and a pool of their own for each of those threads kept
// their freed pages for the rest of the run. Process-wide; set before the first thread starts.
void SetAllocatorForPictures() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

std::int64_t SteadyNow() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

void LogSdlError(const std::string& what) {
    Log::Error("SdlRuntime: " + what + " (" + SDL_GetError() + ")");
}

}  // namespace

SdlRuntime::SdlRuntime(SdlOptions options)
    : options_(std::move(options)),
      pacer_(std::make_unique<FramePacer>()),
      input_(std::make_unique<SdlInput>()),
      layout_(std::make_unique<UiLayout>()),
      createdAt_(SteadyNow()) {
    SetAllocatorForPictures();
    if (!options_.screenshotPath.empty()) options_.offscreen = true;
    input_->SetEscapeQuits(options_.escapeQuits);
    ResetEngineState();
    if (options_.seed)
        Random::Seed(*options_.seed);
    else
        Random::SeedFromEntropy();
    DeviceClock::UseReal();
    Application::SetIsAndroid(options_.isAndroid);
    StartFontSearch();
    player_ = std::make_unique<Player>();
    player_->AddPauseHook([this](bool paused) {
        if (!audio_) return;
        if (paused)
            audio_->Pause();
        else
            audio_->Resume();
    });
}

SdlRuntime::~SdlRuntime() {
    player_.reset();
    AudioDevice::Set(nullptr);
    audio_.reset();
    painter_.reset();
    text_.reset();
    pictures_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (target_) SDL_FreeSurface(target_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) {
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
    Application::SetPaused(false);
}

bool SdlRuntime::Open() {
    if (options_.offscreen) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");  // silent unless SDL_AUDIODRIVER says else
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        LogSdlError("cannot start SDL video");
        return false;
    }
    sdlStarted_ = true;
    IMG_Init(IMG_INIT_PNG);
    if (TTF_Init() != 0) {
        LogSdlError("cannot start SDL_ttf");
        return false;
    }
    if (!OpenWindow() || !OpenRenderer() || !OpenText()) return false;
    pictures_ = std::make_unique<PictureCache>(renderer_, options_.artDir, software_, true);
    painter_ = std::make_unique<Painter>(renderer_);
    audio_ = SdlAudioDevice::Open(options_.soundDir);
    if (audio_) {
        AudioDevice::Set(audio_);
        audio_->SetPaused(AudioListener::pause());
    }
    SDL_StopTextInput();  // SDL starts with text input on; only a focused field wants it
    pacer_->SetRate(options_.fpsCap);
    UpdateView();
    return true;
}

bool SdlRuntime::OpenWindow() {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.offscreen) flags |= SDL_WINDOW_HIDDEN;
    // Off-screen there is no screen to fit: the picture has the asked-for size.
    SDL_Rect usable{};
    const bool fit = !options_.offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0;
    const ScreenRect area{usable.x, usable.y, usable.w, usable.h};
    WindowPlace place{0, 0, options_.width, options_.height};
    if (fit) place = FitWindow(options_.width, options_.height, area);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, place.w, place.h, flags);
    if (!window_) {
        LogSdlError("cannot open the window");
        return false;
    }
    if (options_.fullscreen && !options_.offscreen) {
        ToggleFullscreen();  // as F11 does, so that it holds without a window manager too
    } else if (fit) {
        fitArea_ = area;
        fitTurnsLeft_ = kFrameFitTurns;
        FitFrame();
    }
    return true;
}

void SdlRuntime::FitFrame() {
    if (fitTurnsLeft_ <= 0) return;
    --fitTurnsLeft_;
    // The window manager tells its frame some time after the window is shown (none without a
    // window manager): the window is fitted again once the frame is known.
    FrameBorders frame;
    if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) !=
        0)
        frame = {};
    const bool known = frame.top != 0 || frame.left != 0 || frame.bottom != 0 || frame.right != 0;
    if (!known && placedUnframed_) return;  // nothing new to fit yet
    placedUnframed_ = !known;
    if (known) fitTurnsLeft_ = 0;
    const ScreenRect& area = fitArea_;
    const WindowPlace place = FitWindow(options_.width, options_.height, area, frame);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w != place.w || h != place.h) SDL_SetWindowSize(window_, place.w, place.h);
    SDL_SetWindowPosition(window_, place.x, place.y);
    Log::Info("SdlRuntime: window " + std::to_string(place.w) + "x" + std::to_string(place.h) +
              " at " + std::to_string(place.x) + "," + std::to_string(place.y) + " in a usable " +
              std::to_string(area.w) + "x" + std::to_string(area.h) + " area");
}

bool SdlRuntime::OpenRenderer() {
    if (options_.offscreen) {
        target_ = SDL_CreateRGBSurfaceWithFormat(0, options_.width, options_.height, 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
        if (target_) renderer_ = SDL_CreateSoftwareRenderer(target_);
    } else {
        // Without a GPU device, OpenGL would be drawn by the CPU: not even loaded then.
        const bool tryGpu = RenderDriverAsked() || HasGpuDevice();
        if (tryGpu)
            renderer_ = SDL_CreateRenderer(window_, -1,
                                           SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (renderer_ && !RenderDriverAsked() && OnSoftwareRasteriser()) {
            // OpenGL drawn by the CPU (no GPU, as under Xvfb) costs several times SDL's own
            // software renderer for the same picture.
            Log::Info("SdlRuntime: OpenGL is drawn by the CPU here; using the software renderer");
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
        if (!renderer_) {
            // The software renderer's picture goes to the window through the system's shared
            // memory, not through an OpenGL texture (which the CPU would draw again here).
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!renderer_) {
        LogSdlError("cannot create a renderer");
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    Log::Info(std::string("SdlRuntime: video ") + SDL_GetCurrentVideoDriver() + ", renderer " +
              (info.name ? info.name : "?"));
    return true;
}

bool SdlRuntime::RenderDriverAsked() {
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return driver && *driver;
}

bool SdlRuntime::HasGpuDevice() {
#ifdef __linux__
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
#else
    return true;
#endif
}

bool SdlRuntime::OnSoftwareRasteriser() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return false;
    const std::string name = info.name;
    if (name.rfind("opengl", 0) != 0) return false;
    // The renderer has just made its GL context current on this thread.
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
    if (!text) return false;
    const std::string gl = reinterpret_cast<const char*>(text);
    for (const char* cpu : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (gl.find(cpu) != std::string::npos) return true;
    return false;
}

void SdlRuntime::StartFontSearch() {
    if (!options_.fontFile.empty()) return;
    auto search = [] {
        FontSearch found;
        found.face = FontLocator::FindChineseFont(found.why);
        return found;
    };
    try {
        fontSearch_ = std::async(std::launch::async, search);
    } catch (const std::system_error&) {
        fontSearch_ = std::async(std::launch::deferred, search);  // no thread: searched when asked
    }
}

bool SdlRuntime::OpenText() {
    FontFace face{options_.fontFile, 0};
    if (face.file.empty()) {
        if (fontSearch_.valid()) fontFound_ = fontSearch_.get();
        if (!fontFound_) {
            fontFound_.emplace();
            fontFound_->face = FontLocator::FindChineseFont(fontFound_->why);
        }
        if (!fontFound_->face) {
            Log::Error("SdlRuntime: no font for the UI's text: " + fontFound_->why);
            return false;
        }
        face = *fontFound_->face;
    } else if (!std::filesystem::is_regular_file(face.file)) {
        Log::Error("SdlRuntime: no font for the UI's text: no such file: " + face.file.string());
        return false;
    }
    text_ = std::make_unique<TextRenderer>(renderer_, face, software_);
    return true;
}

int SdlRuntime::Run(const std::function<void()>& buildFirstScene) {
    if (!Open()) return 1;
    try {
        if (buildFirstScene) buildFirstScene();
    } catch (const std::exception& e) {
        Log::Error(std::string("SdlRuntime: the first scene could not be built: ") + e.what());
        return 1;
    }
    while (Turn()) {
    }
    if (!options_.screenshotPath.empty() && !shotWritten_) return 2;
    return 0;
}

int SdlRuntime::FrameLimit() const noexcept {
    if (options_.frames > 0) return options_.frames;
    return options_.screenshotPath.empty() ? 0 : 1;
}

bool SdlRuntime::Turn() {
    if (!(minimised_ ? IdleEvents() : PollEvents())) return false;
    if (minimised_) return true;
    Input::BeginFrame();
    player_->Frame(NextStep());
    ++stats_.frames;
    const int limit = FrameLimit();
    // A run that the application ends itself also ends with this frame (and its screenshot).
    const bool last = (limit > 0 && stats_.frames >= limit) || Application::quitRequested();
    shotPending_ = last && !options_.screenshotPath.empty();
    Present(*player_);
    if (last) return false;
    WaitForNextFrame();
    return true;
}

bool SdlRuntime::IdleEvents() {
    ++stats_.idleTurns;
    SDL_Event e;
    const int waitMs = 1000 / (options_.idleFps > 0 ? options_.idleFps : 5);
    const bool got = SDL_WaitEventTimeout(&e, waitMs) == 1;
    return Dispatch(got ? &e : nullptr);
}

void SdlRuntime::UpdateView() {
    int outW = options_.width;
    int outH = options_.height;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    int winW = outW;
    int winH = outH;
    if (window_ && !options_.offscreen) SDL_GetWindowSize(window_, &winW, &winH);
    if (outW <= 0 || outH <= 0 || winW <= 0 || winH <= 0) return;  // minimised to nothing
    if ((outW != outW_ || outH != outH_) && painter_) painter_->Invalidate();
    outW_ = outW;
    outH_ = outH;
    view_.Fit(outW, outH, options_.width, options_.height);
    Screen::SetSize(view_.width(), view_.height());
    input_->SetMapping(view_, static_cast<float>(outW) / static_cast<float>(winW),
                       static_cast<float>(outH) / static_cast<float>(winH), winW, winH);
}

bool SdlRuntime::PollEvents() {
    return Dispatch(nullptr);
}

bool SdlRuntime::Dispatch(const SDL_Event* first) {
    SdlInputOutcome outcome;
    if (first) Handle(*first, outcome);
    SDL_Event e;
    while (SDL_PollEvent(&e))
        Handle(e, outcome);
    if (outcome.toggleFullscreen && window_ && !options_.offscreen) ToggleFullscreen();
    if (outcome.minimised) SetMinimised(*outcome.minimised);
    if (outcome.toggleFullscreen) fitTurnsLeft_ = 0;  // the player has taken over the size
    FitFrame();
    // Every change of the window's size (a size-changed event, full screen, the drawable size
    // of a high-DPI screen) is followed before the next picture is drawn.
    UpdateView();
    SyncTextInput();
    return !outcome.quit;
}

void SdlRuntime::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    if (WindowManagerRunning(window_)) {
        SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    // No window manager carries the request out: the window covers the display by hand, and
    // goes back to where it was.
    if (fullscreen_) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_Rect display{};
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) != 0) {
            LogSdlError("no display bounds for full screen");
            fullscreen_ = false;
            return;
        }
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
    } else {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    Log::Info(std::string("SdlRuntime: no window manager; ") +
              (fullscreen_ ? "the window covers the display" : "the window is back"));
}

void SdlRuntime::Handle(const SDL_Event& e, SdlInputOutcome& outcome) {
    if (e.type == SDL_WINDOWEVENT && painter_ &&
        (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
         e.window.event == SDL_WINDOWEVENT_RESTORED ||
         e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
        painter_->Invalidate();  // the window's content is to be drawn again
    // A UI listener's failure is logged, as a behaviour's is, and does not end the run.
    try {
        input_->Handle(e, *layout_, outcome);
    } catch (const std::exception& ex) {
        Log::Error(std::string("SdlRuntime: exception in a UI event: ") + ex.what());
    }
}

void SdlRuntime::SetMinimised(bool minimised) {
    if (minimised == minimised_) return;
    minimised_ = minimised;
    Application::SetPaused(minimised);
    // No frame runs while minimised: the notification and the sound's pause go out now.
    player_->SyncApplicationPause();
    if (minimised)
        input_->CancelPointers();
    else
        pacer_->Restart();
}

void SdlRuntime::SyncTextInput() {
    const bool wanted = static_cast<bool>(input_->router().SyncFocus(*layout_));
    if (wanted && !SDL_IsTextInputActive()) SDL_StartTextInput();
    if (!wanted && SDL_IsTextInputActive()) {
        SDL_StopTextInput();
        input_->ClearComposition();
    }
}

double SdlRuntime::FixedStep() const noexcept {
    return 1.0 / (options_.fpsCap > 0 ? options_.fpsCap : 60);
}

double SdlRuntime::NextStep() {
    if (options_.offscreen) return FixedStep();
    return pacer_->Step(FixedStep(), kMaxStep);
}

void SdlRuntime::Present(Player& player) {
    if (!renderer_) return;
    painter_->Begin(view_, WorldDrawer::Background());
    stats_.spritesDrawn = WorldDrawer::Draw(player, *painter_, *pictures_);
    layout_->Build(player, view_.width(), view_.height());
    FieldState field;
    field.focused = input_->router().SyncFocus(*layout_);
    field.composition = input_->composition();
    field.caretVisible = std::fmod(Time::realtimeAsDouble(), kCaretPeriod) < kCaretPeriod / 2;
    UiDrawer(*painter_, *pictures_, *text_).Draw(*layout_, field);
    pictures_->FinishPictures();  // the pictures made beside the drawing, before it is painted
    // The picture is read back from the renderer: it must be there, not just on the screen.
    if (shotPending_ && !target_) painter_->Invalidate();
    const bool painted = painter_->End();
    if (painted)
        ++stats_.picturesPainted;
    else
        ++stats_.picturesUnchanged;
    if (shotPending_) {
        shotPending_ = false;
        shotWritten_ = SaveScreenshot(options_.screenshotPath);
    }
    // An unchanged picture is not shown again: the window keeps showing it.
    if (painted) SDL_RenderPresent(renderer_);
    text_->EndFrame();
    pictures_->EndFrame();
    if (stats_.firstFrameSeconds < 0) {
        stats_.firstFrameSeconds =
            std::chrono::duration<double>(
                std::chrono::steady_clock::duration(SteadyNow() - createdAt_))
                .count();
        stats_.firstFrameAt =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count();
    }
    TrimAfterPictures();
}

void SdlRuntime::TrimAfterPictures() {
    const std::int64_t changes = pictures_->changes() + text_->changes();
    if (changes == trimmedAtChanges_ ||
        (trimmedAtFrame_ > 0 && stats_.frames - trimmedAtFrame_ < kTrimFrames))
        return;
    trimmedAtChanges_ = changes;
    trimmedAtFrame_ = stats_.frames;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

std::size_t SdlRuntime::PictureBytesOnScreen() const noexcept {
    return (pictures_ ? pictures_->drawnBytes() : 0) + (text_ ? text_->drawnBytes() : 0);
}

std::size_t SdlRuntime::PictureBytesHeld() const noexcept {
    return (pictures_ ? pictures_->heldBytes() : 0) + (text_ ? text_->heldBytes() : 0);
}

std::size_t SdlRuntime::LayerBytes() const noexcept {
    return painter_ ? painter_->layerBytes() : 0;
}

void SdlRuntime::WaitForNextFrame() {
    if (!options_.offscreen) pacer_->Wait();
}

bool SdlRuntime::SaveScreenshot(const std::filesystem::path& path) {
    if (!renderer_) return false;
    SDL_Surface* shot = target_;
    if (!shot) {
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                         shot->pitch) != 0) {
            SDL_FreeSurface(shot);
            shot = nullptr;
        }
    }
    bool ok = shot && IMG_SavePNG(shot, path.c_str()) == 0;
    if (shot && shot != target_) SDL_FreeSurface(shot);
    if (!ok) {
        LogSdlError("cannot write the screenshot " + path.string());
        return false;
    }
    Log::Info("SdlRuntime: screenshot written to " + path.string());
    return true;
}

}  // namespace Engine

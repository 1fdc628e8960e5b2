/*
 * Makes the inputs of the SDL tests and reads their results back. Pictures and sounds are
 * generated as strings and written into a scratch folder, a written PNG is loaded into a surface
 * with a fixed byte order for pixel checks, and user actions are pushed as events into SDL's
 * queue. The queue is handled only when the program next polls it, so a test has to let the
 * runtime take a turn before it checks the effect.
 */
#include "SdlTestSupport.h"

#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

namespace SdlTest {

ScratchDir::ScratchDir() {
    std::random_device rd;
    // Two random numbers make a clash unlikely between tests running at the same time, which would
    // otherwise delete each other's files.
    path_ = std::filesystem::temp_directory_path() /
            ("sdl-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    if (std::getenv("SDL_TEST_KEEP")) {  // to look at the pictures a test drew
        std::fprintf(stderr, "kept %s\n", path_.c_str());
        return;
    }
    // With an error code remove_all reports a failure instead of throwing; an exception leaving a
    // destructor would end the test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path ScratchDir::Write(const std::string& name, const std::string& text) const {
    auto p = path_ / name;
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    // Binary mode keeps the bytes of a WAV unchanged.
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

std::string SquareSvg(const std::string& fill) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
           "viewBox=\"0 0 64 64\"><rect x=\"0\" y=\"0\" width=\"64\" height=\"64\" fill=\"" +
           fill + "\"/></svg>";
}

std::string PcmWav(std::uint32_t rate, std::uint16_t channels, const std::vector<Sint16>& samples) {
    std::string out;
    // WAV numbers are little-endian. Shifting the bytes out low end first gives that order on any
    // host.
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out += "RIFF";
    // The size of what follows this field: "WAVE" 4, the format chunk 8 + 16, the LIST chunk 8 + 5
    // + 1 of padding, the data header 8, then the samples. Three mono samples give 50 + 6 = 56. A
    // change to a chunk below must be matched here.
    u32(4 + 24 + 14 + 8 + bytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(channels);
    u32(rate);
    // Bytes a second, then bytes a frame: 44,100 Hz stereo gives 176,400 and 4.
    u32(rate * channels * 2);
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out += "LIST";
    u32(5);  // an odd size: the chunk is padded
    out += "INFO!";
    out.push_back('\0');
    out += "data";
    u32(bytes);
    for (Sint16 v : samples)
        u16(static_cast<std::uint16_t>(v));
    return out;
}

std::string ToneWav(double seconds) {
    const std::uint32_t rate = 22050;
    // Rounded down to whole samples: 0.5 seconds gives 11,025.
    const auto count = static_cast<std::uint32_t>(seconds * rate);
    std::vector<Sint16> samples(count);
    for (std::uint32_t i = 0; i < count; ++i)
        samples[i] = static_cast<Sint16>(8000 * std::sin(2 * 3.14159265 * 440 * i / rate));
    return PcmWav(rate, 1, samples);
}

Picture::Picture(const std::filesystem::path& png) {
    SDL_Surface* raw = IMG_Load(png.c_str());
    if (!raw) return;
    // One known layout whatever the PNG holds, so At can index bytes directly. If loading or
    // converting fails, the surface stays null, `loaded` is false and the sizes are 0.
    surface_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
}

Picture::~Picture() {
    if (surface_) SDL_FreeSurface(surface_);
}

int Picture::width() const noexcept {
    return surface_ ? surface_->w : 0;
}

int Picture::height() const noexcept {
    return surface_ ? surface_->h : 0;
}

Rgba Picture::At(int x, int y) const {
    // A point outside, or a picture that did not load, reads as zeros, so CountBright may be given
    // a rectangle that overlaps the edge.
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {};
    // Rows are stepped by the pitch, which may be larger than width * 4.
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
    const std::uint8_t* p = row + x * 4;  // ABGR8888 is R, G, B, A in memory order
    return {p[0], p[1], p[2], p[3]};
}

int Picture::CountBright(int x, int y, int w, int h, int level) const {
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            Rgba c = At(i, j);
            if (c.r >= level && c.g >= level && c.b >= level) ++n;
        }
    return n;
}

namespace {

// Events need the id of a window. Without one under the mouse this falls back to the window with
// id 1, the first id SDL hands out.
Uint32 WindowId() {
    SDL_Window* w = SDL_GetMouseFocus();
    if (!w) w = SDL_GetWindowFromID(1);
    return w ? SDL_GetWindowID(w) : 1;
}

}  // namespace

void PushMouseButton(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = WindowId();
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void PushMouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowId();
    e.motion.which = 0;
    // The left button is marked as held, so the motion is a drag.
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void PushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = WindowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

void PushText(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId();
    // Copies at most one byte less than the buffer holds. The event was zeroed, so the text stays
    // terminated even when it is cut.
    std::strncpy(e.text.text, utf8.c_str(), sizeof(e.text.text) - 1);
    SDL_PushEvent(&e);
}

void PushWindowEvent(SDL_WindowEventID event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId();
    e.window.event = static_cast<Uint8>(event);
    SDL_PushEvent(&e);
}

}  // namespace SdlTest

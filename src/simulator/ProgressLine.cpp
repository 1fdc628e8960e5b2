#include "src/simulator/ProgressLine.h"

#include <unistd.h>

#include <cmath>

ProgressLine::ProgressLine(std::FILE* stream, bool shown, int total)
    : stream_(stream), shown_(shown), total_(total) {}

ProgressLine::ProgressLine(int total) : ProgressLine(stderr, ::isatty(STDERR_FILENO) == 1, total) {}

ProgressLine::~ProgressLine() {
    Clear();
}

void ProgressLine::Update(int done) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    // Redrawn a few times a second at most, even when a line written meanwhile cleared it.
    if (everDrawn_ && now - last_ < kInterval) return;
    everDrawn_ = true;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(stream_, "\r\033[K%s", Text(done, total_, seconds).c_str());
    std::fflush(stream_);
    drawn_ = true;
}

void ProgressLine::Clear() {
    if (!drawn_) return;
    std::fprintf(stream_, "\r\033[K");
    std::fflush(stream_);
    drawn_ = false;
}

std::string ProgressLine::Text(int done, int total, double seconds) {
    char text[128];
    if (done <= 0 || seconds <= 0) {
        std::snprintf(text, sizeof text, "%d/%d games", done, total);
        return text;
    }
    const double rate = done / seconds;
    const double left = (total - done) / rate;
    std::snprintf(text, sizeof text, "%d/%d games  %.1f games/s  %.0f s left", done, total, rate,
                  std::ceil(left));
    return text;
}

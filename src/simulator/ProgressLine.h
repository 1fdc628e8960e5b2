#pragma once
// The progress of a long run on a terminal: one line on stderr, "412/1000 games  38.2 games/s
// 15 s left", rewritten in place a few times a second and cleared at the end. Nothing at all
// is written when the stream is not a terminal (a file, a pipe), so logs and captured output
// stay clean. Wall time is used only for this display.

#include <chrono>
#include <cstdio>
#include <string>

class ProgressLine {
  public:
    // Shown on `stream` when `shown` (normally: the stream is a terminal).
    ProgressLine(std::FILE* stream, bool shown, int total);
    // On stderr when stderr is a terminal.
    explicit ProgressLine(int total);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // `done` games of the total have ended; redraws at most every kInterval.
    void Update(int done);
    // Removes the line.
    void Clear();
    // The line's text for `done` games after `seconds` of wall time.
    [[nodiscard]] static std::string Text(int done, int total, double seconds);

    static constexpr std::chrono::milliseconds kInterval{250};

  private:
    std::FILE* stream_;
    bool shown_;
    int total_;
    bool drawn_ = false;
    bool everDrawn_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_{};
};

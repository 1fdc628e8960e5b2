/*
 * Sends each log line, under one process-wide lock, to stderr, then to the open file, then to the
 * registered sinks. LogCapture is such a sink: it stores lines in memory, and its readers take the
 * same lock, so they never read while a line is being added. Its own Write takes no lock and
 * relies on being called through Log::Write.
 */
#include "engine/log/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace Engine {
namespace {

// The mutex is recursive so that a sink may log, or read a LogCapture, from inside its Write
// without deadlocking its own thread.
struct LogState {
    std::recursive_mutex mutex;
    std::vector<LogSink*> sinks;
    bool stderrEnabled = true;
    std::ofstream file;
};

// Built on first use, so logging also works from the initialisers of other static objects.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

namespace Log {

std::string_view LevelTag(LogLevel level) noexcept {
    switch (level) {
        case LogLevel::Debug:
            return "D";
        case LogLevel::Info:
            return "I";
        case LogLevel::Error:
            return "E";
    }
    return "?";
}

void Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.stderrEnabled) {
        // A string_view need not end in a null, so the precisions bound what fprintf reads.
        std::fprintf(stderr, "[%.*s] %.*s\n", 1, LevelTag(level).data(),
                     static_cast<int>(line.size()), line.data());
    }
    if (s.file.is_open()) {
        s.file << '[' << LevelTag(level) << "] " << line << '\n';
        s.file.flush();
    }
    // A sink must not add or remove sinks from its Write: that would change the vector under this
    // loop.
    for (LogSink* sink : s.sinks)
        sink->Write(level, line);
}

void Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Error(std::string_view line) {
    Write(LogLevel::Error, line);
}
void Debug(std::string_view line) {
    Write(LogLevel::Debug, line);
}

void AddSink(LogSink* sink) {
    std::lock_guard lock(State().mutex);
    State().sinks.push_back(sink);
}

void RemoveSink(LogSink* sink) {
    std::lock_guard lock(State().mutex);
    auto& sinks = State().sinks;
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void SetStderrEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().stderrEnabled = enabled;
}

bool OpenFile(const std::filesystem::path& path) {
    std::error_code ec;
    // The error code keeps this from throwing; if the directory is missing, the open below fails
    // and decides the result.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    {
        std::lock_guard lock(State().mutex);
        // An ofstream that is already open refuses a second open. The old file therefore stays
        // closed even when the new one fails.
        State().file.close();
        State().file.open(path, std::ios::app);
        if (State().file.is_open()) return true;
    }
    Error("cannot open log file " + path.string());
    return false;
}

void CloseFile() {
    std::lock_guard lock(State().mutex);
    State().file.close();
}

}  // namespace Log

LogCapture::LogCapture() {
    Log::AddSink(this);
}
// Unregisters before lines_ is destroyed; taking the lock waits for a Write under way on another
// thread.
LogCapture::~LogCapture() {
    Log::RemoveSink(this);
}

void LogCapture::Write(LogLevel level, std::string_view line) {
    lines_.push_back({level, std::string(line)});
}

// Returns a copy, since a reference would be read after the lock is released.
std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(State().mutex);
    return lines_;
}

std::vector<std::string> LogCapture::Texts() const {
    std::lock_guard lock(State().mutex);
    std::vector<std::string> out;
    for (const auto& l : lines_)
        out.push_back(l.text);
    return out;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::lock_guard lock(State().mutex);
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

bool LogCapture::Has(std::string_view text) const {
    return Count(text) > 0;
}

bool LogCapture::HasFragment(std::string_view fragment) const {
    std::lock_guard lock(State().mutex);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.text.find(fragment) != std::string::npos; });
}

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(State().mutex);
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(State().mutex);
    lines_.clear();
}

}  // namespace Engine

#pragma once
// The platform's log: info, error and debug lines.
//
// Every line goes to each registered sink in the order it was written. The
// default sinks are stderr and, once OpenFile was called, a log file. Tests
// register a LogCapture to read back the exact lines that behaviours write.
// All functions are thread-safe; sinks are called under one lock, so lines
// from different threads never interleave.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Debug, Info, Error };

// Receives every log line. Write is called under the log's lock.
class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

namespace Log {

void Info(std::string_view line);
void Error(std::string_view line);
void Debug(std::string_view line);
void Write(LogLevel level, std::string_view line);

// Registers or removes a sink; the caller keeps ownership.
void AddSink(LogSink* sink);
void RemoveSink(LogSink* sink);

// Turns the stderr sink on or off (on by default).
void SetStderrEnabled(bool enabled);
// Appends every following line to this file; returns false (and logs why) when it cannot be opened.
bool OpenFile(const std::filesystem::path& path);
void CloseFile();

// "I", "E" or "D".
std::string_view LevelTag(LogLevel level) noexcept;

}  // namespace Log

// Collects the lines written while it lives. Not copyable: it is registered by address.
class LogCapture final : public LogSink {
  public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(LogLevel level, std::string_view line) override;

    [[nodiscard]] std::vector<Line> Lines() const;
    // The texts only, of every level or of one level.
    [[nodiscard]] std::vector<std::string> Texts() const;
    [[nodiscard]] std::vector<std::string> Texts(LogLevel level) const;
    // True when some line equals `text` exactly.
    [[nodiscard]] bool Has(std::string_view text) const;
    // True when some line contains `fragment`.
    [[nodiscard]] bool HasFragment(std::string_view fragment) const;
    [[nodiscard]] int Count(std::string_view text) const;
    void Clear();

  private:
    std::vector<Line> lines_;
};

}  // namespace Engine

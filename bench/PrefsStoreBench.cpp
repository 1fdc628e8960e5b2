// Settings store costs: a durable single write, a durable batch, an in-memory write and a read.
// The store lives in $MATCH3_BENCH_DIR (default: the system's temporary folder); durable figures
// depend on that disk's fsync, and mean nothing on tmpfs.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"

namespace {

namespace fs = std::filesystem;
using Engine::PrefsStore;

// Opens a fresh store holding `keys` keys for the length of one benchmark.
class BenchStore {
  public:
    explicit BenchStore(int keys) {
        const char* dir = std::getenv("MATCH3_BENCH_DIR");
        folder_ = fs::path(dir != nullptr ? dir : fs::temp_directory_path().string()) /
                  ("prefs-bench-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        Engine::Log::SetStderrEnabled(false);
        PrefsStore::Open(folder_ / "prefs.sqlite");
        for (int i = 0; i < keys; ++i)
            PrefsStore::SetInt("key" + std::to_string(i), i);
        PrefsStore::Save();
    }
    ~BenchStore() {
        PrefsStore::Close();
        fs::remove_all(folder_);
        Engine::Log::SetStderrEnabled(true);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

  private:
    fs::path folder_;
};

void BM_SetIntThenSave(benchmark::State& state) {
    BenchStore store(100);
    std::int32_t score = 0;
    for (auto _ : state) {
        PrefsStore::SetInt("match3-highscore", ++score);
        PrefsStore::Save();
    }
}
BENCHMARK(BM_SetIntThenSave)->Unit(benchmark::kMicrosecond);

void BM_HundredWritesThenSave(benchmark::State& state) {
    BenchStore store(100);
    std::int32_t round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < 100; ++i)
            PrefsStore::SetInt("key" + std::to_string(i), round + i);
        PrefsStore::Save();
    }
}
BENCHMARK(BM_HundredWritesThenSave)->Unit(benchmark::kMicrosecond);

void BM_SetIntInMemory(benchmark::State& state) {
    BenchStore store(100);
    std::int32_t score = 0;
    for (auto _ : state)
        PrefsStore::SetInt("match3-highscore", ++score);
}
BENCHMARK(BM_SetIntInMemory);

void BM_GetIntExisting(benchmark::State& state) {
    BenchStore store(100);
    PrefsStore::SetInt("match3-highscore", 1234);
    for (auto _ : state)
        benchmark::DoNotOptimize(PrefsStore::GetInt("match3-highscore"));
}
BENCHMARK(BM_GetIntExisting);

}  // namespace

/*
 * Plays a batch of games as the options ask and turns the outcome into an exit status. Run first
 * loads the compared summary and sets up the extra-time services, so bad input ends it before a
 * game starts; then it calls Play and builds the summary and report from the records. Play passes
 * each result as text to InOrder, straight from this process or through the worker pool, and
 * InOrder restores game order and the running best score. The stored best is read before the first
 * game and written back after the last.
 */
#include "src/simulator/Simulator.h"

#include <fstream>
#include <iomanip>
#include <sstream>
#include <thread>

#include "engine/prefs/PrefsStore.h"
#include "src/match3/GameData.h"
#include "src/match3/scenes/SceneDataError.h"
#include "src/simulator/ExtraTimeStage.h"
#include "src/simulator/ProgressLine.h"
#include "src/simulator/ReportPage.h"
#include "src/simulator/RunSummary.h"
#include "src/simulator/WorkerPool.h"
#include "src/utilities/Digest.h"

namespace {

using Record = GameTally::GameRecord;

// Puts finished games in order: a game's line is written once it and every game before it
// have ended; `best` runs over the games in order.
class InOrder {
  public:
    // One slot more than there are games, so that game numbers, which start at 1, index the list
    // directly.
    InOrder(int games, std::int32_t best, std::ostream& out, ProgressLine& progress)
        : lines_(static_cast<std::size_t>(games) + 1),
          best_(best),
          out_(out),
          progress_(progress) {}

    // Game `game` ended with `line` (ToJsonLine; empty: the frame limit stopped it).
    void Add(int game, const std::string& line) {
        // An empty slot means that the game has not ended yet, so a game stopped by the frame
        // limit needs a mark of its own.
        lines_[static_cast<std::size_t>(game)] = line.empty() ? "-" : line;
        ++finished_;
        // If games end in the order 3, 1, 2, the line of 3 is held, 1 is written at once, and the
        // arrival of 2 releases both 2 and 3.
        while (!stopped_ && next_ < lines_.size() && !lines_[next_].empty())
            Write(lines_[next_++]);
        progress_.Update(finished_);
    }
    [[nodiscard]] std::vector<Record>& records() noexcept { return records_; }
    [[nodiscard]] std::int32_t best() const noexcept { return best_; }

  private:
    // A stopped game, or a line that does not parse, ends the output for good: later games may
    // still arrive and count as progress, but are neither written nor recorded.
    void Write(const std::string& line) {
        std::optional<Record> record = line == "-" ? std::nullopt : Autoplay::FromJsonLine(line);
        if (!record) {
            stopped_ = true;
            return;
        }
        best_ = std::max(best_, record->score);
        // Replaces the best the game was played with. A worker process does not see the scores of
        // the others, so only here, in game order, is the running best the same for any number of
        // workers.
        record->best = best_;
        // The progress line is removed first, as both may show on the same terminal.
        progress_.Clear();
        out_ << Autoplay::ToJsonLine(*record) << '\n' << std::flush;
        records_.push_back(*record);
    }

    std::vector<std::string> lines_;
    // The first game not yet written; the ones before it are all out.
    std::size_t next_ = 1;
    int finished_ = 0;
    bool stopped_ = false;
    std::int32_t best_;
    std::ostream& out_;
    ProgressLine& progress_;
    std::vector<Record> records_;
};

// Returns text even when no worker is involved, so that both ways of playing feed InOrder the same
// format. Empty text stands for a game without a record.
std::string PlayOne(const AutoplayOptions& options, std::uint64_t runSeed, int game) {
    std::optional<Record> record = Autoplay::PlayGame(options, runSeed, game);
    return record ? Autoplay::ToJsonLine(*record) : std::string();
}

// Callers must look at `error`, not at the text, to tell a failure from an empty file. Binary mode
// keeps the bytes as they are on disk, which the digests depend on.
std::string ReadFile(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Sha256(const std::string& text) {
    std::ostringstream hex;
    hex << "sha256:";
    // The width applies to one output only and so is set again for each byte; the cast prints a
    // number instead of a character. Byte 10 becomes "0a".
    for (std::uint8_t byte : Utilities::Sha256(text))
        hex << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(byte);
    return hex.str();
}

}  // namespace

// Zero or negative `jobs` means one worker per hardware thread, and hardware_concurrency may
// itself return 0. 8 jobs for 3 games give 3 workers; the inner max keeps the clamp's bounds valid
// when `games` is 0.
int Simulator::Workers(int jobs, int games) noexcept {
    int workers = jobs;
    if (workers <= 0) workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(workers, 1, std::max(games, 1));
}

// `options.autoplay` must be set, as it is dereferenced here.
AutoplayOptions Simulator::AutoplayFrom(const ProgramOptions& options) {
    AutoplayOptions a{.games = *options.autoplay,
                      .seed = options.seed,
                      .step = options.step,
                      .package = options.package,
                      .assetDir = options.assetDir.value_or(std::filesystem::path("assets")),
                      .storeFile = std::nullopt,
                      .maxFrames = options.frames,
                      .bot = options.bot,
                      .extraTime = options.extraTime,
                      .makeStage = {}};
    // Without a data directory storeFile stays empty.
    if (options.dataDir)
        a.storeFile = Engine::PrefsStore::DefaultPath(options.package, *options.dataDir);
    if (options.extraTime)
        a.makeStage = [](const HeadlessSession::Settings& s) {
            return std::make_unique<ExtraTimeStage>(s);
        };
    return a;
}

// The run seed is taken once, before any worker is forked, so that all games derive from the same
// one whichever process plays them.
std::vector<Record> Simulator::Play(const AutoplayOptions& options, int jobs, std::ostream& out) {
    const std::uint64_t runSeed = Autoplay::RunSeed(options);
    const int workers = Workers(jobs, options.games);
    ProgressLine progress(options.games);
    InOrder inOrder(options.games, Autoplay::StoredBest(options), out, progress);
    if (workers == 1) {
        for (int game = 1; game <= options.games; ++game) {
            const std::string line = PlayOne(options, runSeed, game);
            inOrder.Add(game, line);
            // InOrder writes nothing after a stopped game, so playing on would be wasted.
            if (line.empty()) break;
        }
    } else {
        WorkerPool::Run(
            workers, options.games,
            [&](int game) {
                // The worker's failure reaches this process as text: keep what kind it was.
                try {
                    return PlayOne(options, runSeed, game);
                } catch (const SceneDataError& e) {
                    // The exception's type is lost on the way through the pipe, so the kind goes
                    // into the message, worded as Run prints it for a game played in this process.
                    throw std::runtime_error(std::string("bad scene data: ") + e.what());
                } catch (const GameDataError& e) {
                    throw std::runtime_error(std::string("bad game data: ") + e.what());
                }
            },
            [&](int game, const std::string& line) { inOrder.Add(game, line); });
    }
    progress.Clear();
    // The best covers the stored one and the games written, not those held back behind a stopped
    // game. An exception above skips this, leaving the store without the new best.
    Autoplay::StoreBest(options, inOrder.best());
    // records() returns a reference, so without the move the whole list would be copied.
    return std::move(inOrder.records());
}

std::string Simulator::GameDataDigest(const std::filesystem::path& assetDir) {
    std::string error;
    const std::string text = ReadFile(assetDir / "data" / "gamedata.json", error);
    if (!error.empty()) return "unreadable";
    return Sha256(text);
}

std::string Simulator::DataDigest(const std::filesystem::path& assetDir) {
    const std::filesystem::path data = assetDir / "data";
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path().lexically_relative(data));
    if (ec || files.empty()) return "unreadable";
    // Directory iteration has no fixed order; sorting makes the digest the same for the same
    // files.
    std::sort(files.begin(), files.end());
    std::string all;
    for (const std::filesystem::path& file : files) {
        std::string error;
        const std::string text = ReadFile(data / file, error);
        if (!error.empty()) return "unreadable";
        // The NULs and the length mark where each path and content ends, so bytes cannot shift
        // from one file to the next unnoticed. File `a` holding `bc` adds a, NUL, 2, NUL, bc.
        all += file.generic_string() + '\0' + std::to_string(text.size()) + '\0' + text;
    }
    return Sha256(all);
}

int Simulator::Run(const ProgramOptions& options, std::ostream& out, std::ostream& err) {
    const AutoplayOptions autoplay = AutoplayFrom(options);
    std::optional<nlohmann::json> compare;
    if (options.compare) {
        std::string error;
        const std::string text = ReadFile(*options.compare, error);
        // After a failed read `compare` stays empty and `error` keeps the read's reason, so one
        // test below covers both failures.
        if (error.empty()) compare = RunSummary::FromText(text, error);
        if (!compare) {
            err << "match3: --compare " << options.compare->string() << ": " << error << '\n';
            return kBadData;
        }
    }
    if (options.extraTime) {
        // Has to come before Play: the workers are forked there and start with this process's
        // state as it is then.
        if (std::optional<std::string> error = ExtraTimeStage::ConfigureServices()) {
            err << "match3: " << *error << '\n';
            return kBadData;
        }
    }
    std::vector<Record> records;
    try {
        records = Play(autoplay, options.jobs, out);
    } catch (const SceneDataError& e) {
        err << "match3: bad scene data: " << e.what() << '\n';
        return kBadData;
    } catch (const GameDataError& e) {
        err << "match3: bad game data: " << e.what() << '\n';
        return kBadData;
    } catch (const WorkerError& e) {
        // A failure of the game itself inside a worker counts as bad data, as it does in the
        // handlers above; a worker that vanished is a lost run.
        err << "match3: " << e.what() << '\n';
        return e.answered() ? kBadData : kLost;
    }
    // Leaves before the summary and report, which therefore never describe a partial run.
    if (static_cast<int>(records.size()) < autoplay.games) {
        err << "match3: the frame limit ended the run after " << records.size() << " of "
            << autoplay.games << " games\n";
        return kFrameLimit;
    }
    // The summary and its digest of the game data only for a run that shows them.
    if (!options.summary && !options.report) return 0;
    nlohmann::ordered_json summary = RunSummary::Of(records);
    // Added after the other figures, so it is the last key, both in the printed line and in what
    // the report gets.
    summary["gameData"] = GameDataDigest(autoplay.assetDir);
    if (options.summary) out << RunSummary::Line(summary) << '\n' << std::flush;
    if (options.report) {
        // Holds references to `records`, `summary` and `compare`, which must outlive the Write
        // call.
        const ReportPage::Run run{
            .arguments = options.arguments,
            .records = records,
            .summary = summary,
            .compare = compare,
            .compareName = options.compare ? options.compare->filename().string() : std::string()};
        if (std::optional<std::string> error = ReportPage::Write(*options.report, run)) {
            err << "match3: --report " << options.report->string() << ": " << *error << '\n';
            return kLost;
        }
    }
    return 0;
}

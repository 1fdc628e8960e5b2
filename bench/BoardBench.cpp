// The board engine's hot paths: the hint search on a full 6 x 6 board (the counting search and
// the trial-swap search it replaces), the match search from one gem, and one whole swap turn
// with its cascades on the headless runtime.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/resources/Resources.h"
#include "engine/ui/UiElements.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameController.h"
#include "src/match3/GameData.h"
#include "src/match3/GameObservers.h"
#include "src/match3/GemPrefabs.h"
#include "src/match3/HintController.h"
#include "src/match3/MoveFinder.h"
#include "src/match3/SoundController.h"
#include "src/match3/TouchController.h"
#include "src/match3/UIController.h"

namespace {

using Engine::Ref;

std::string AssetPath(const char* file) {
    return std::string(MATCH3_ASSET_DIR) + "/data/" + file;
}

// One runtime with the board, the controllers it calls and the game's own configuration.
class Bench {
  public:
    static Bench& Get() {
        static Bench bench;
        return bench;
    }

    Engine::HeadlessRuntime rt{Engine::HeadlessOptions{.seed = 3}};
    Ref<BoardController> board;

    // A game-like 6 x 6 board: random kinds of the game's asset, no line on it.
    void DealGameBoard(unsigned seed) {
        std::mt19937 rng(seed);
        Reset(6, 6);
        for (int y = 5; y >= 0; --y) {
            for (int x = 0; x < 6; ++x) {
                const auto& gems = data_->gems;
                auto pickRow = [&] { return &gems[rng() % gems.size()]; };
                Ref<BaseGem> gem = board->CreateGem(x, y, pickRow(), {}, 0);
                while (gem->GetMatch()->isValid())
                    gem->SetType(*pickRow());
            }
        }
    }

    // A new 6 x 6 board filled by the board itself (gems dropping in row by row); returns the
    // seconds until the last gem has landed.
    float FillBoard() {
        Reset(6, 6);
        return BoardController::CreateBoard();
    }

    // A board from text, top row first; letters A.. are the kinds in the asset's row order.
    void SetBoard(const std::vector<std::string>& rows) {
        Reset(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const int y = static_cast<int>(rows.size()) - 1 - r;
            for (int x = 0; x < static_cast<int>(rows[0].size()); ++x) {
                const std::size_t row = static_cast<std::size_t>(
                    rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)] - 'A');
                Ref<BaseGem> gem = board->CreateGem(x, y, &data_->gems[row],
                                                    BoardController::GetWorldPosition(x, y), 0);
                gem->animator->Advance(1);  // done creating
            }
        }
    }

  private:
    Bench() {
        Engine::Log::SetStderrEnabled(false);
        RegisterGemPrefabs(GemPrefabAssets::LoadFromFile(AssetPath("gemprefabs.json")));
        data_ = GameData::LoadFromFile(AssetPath("gamedata.json"));
        Engine::Resources::AddAsset(data_);
        auto game = Engine::GameObject::Create("Game")->AddComponent<GameController>();
        game->SetEnabled(false);
        game->swapSpeed = 5;
        game->fallSpeed = 8;
        game->_timeLeft = 1e9f;
        auto uiObject = Engine::GameObject::Create("UI");
        auto ui = uiObject->AddComponent<UIController>();
        auto text = [&](const char* name, bool pulsed, Ref<Engine::GameObject> parent) {
            auto o = Engine::GameObject::Create(name, parent);
            if (pulsed) o->AddComponent<Engine::Animator>();
            return o->AddComponent<Engine::Text>();
        };
        auto scoreBox = Engine::GameObject::Create("Score", uiObject);
        scoreBox->AddComponent<Engine::Animator>();
        ui->scoreText = text("scoreText", false, scoreBox);
        ui->comboScoreText = text("comboScoreText", true, uiObject);
        ui->comboMultiplierText = text("comboMultiplierText", false, uiObject);
        ui->goalScoreText = text("goalScoreText", true, uiObject);
        ui->timeLeftText = text("timeLeftText", true, uiObject);
        ui->highscoreText = text("highscoreText", false, uiObject);
        ui->msgText = text("msgText", true, uiObject);
        Engine::GameObject::Create("Sound")->AddComponent<SoundController>();
        Engine::GameObject::Create("Touch")->AddComponent<TouchController>();
        Engine::GameObject::Create("Hints")->AddComponent<HintController>();
        board = Engine::GameObject::Create("Board")->AddComponent<BoardController>();
    }

    void Reset(int w, int h) {
        for (const auto& child : board->gameObject()->children())
            Engine::DestroyImmediate(child);
        board->_width = w;
        board->_height = h;
        BoardController::gemBoard = Utilities::Array2D<Ref<BaseGem>>(w, h);
    }

    std::shared_ptr<GameData> data_;

  public:
    [[nodiscard]] const std::vector<GemData>& gems() const { return data_->gems; }
};

void BM_FindHints_Full6x6(benchmark::State& state) {
    Bench::Get().DealGameBoard(static_cast<unsigned>(state.range(0)));
    for (auto _ : state) {
        HintController::FindHints();
        benchmark::DoNotOptimize(HintController::instance()->hints.data());
    }
    state.counters["movable"] = static_cast<double>(HintController::instance()->hints.size());
}
BENCHMARK(BM_FindHints_Full6x6)->Arg(1)->Arg(2)->Arg(3);

void BM_FindHints_TrialSwap6x6(benchmark::State& state) {
    Bench::Get().DealGameBoard(static_cast<unsigned>(state.range(0)));
    for (auto _ : state) {
        HintController::TrialSwapSearch();
        benchmark::DoNotOptimize(HintController::instance()->hints.data());
    }
}
BENCHMARK(BM_FindHints_TrialSwap6x6)->Arg(1);

// The counting search alone, on plain numbers (no objects read, no hint records made).
void BM_MoveFinder6x6(benchmark::State& state) {
    std::mt19937 rng(1);
    MoveFinder::Board b;
    b.Resize(6, 6);
    for (int i = 0; i < 36; ++i) {
        b.kind[static_cast<std::size_t>(i)] = static_cast<int>(rng() % 6);
        b.minMatch[static_cast<std::size_t>(i)] = 3;
    }
    MoveFinder finder;
    std::vector<MoveFinder::Move> moves;
    for (auto _ : state) {
        finder.Find(b, moves);
        benchmark::DoNotOptimize(moves.data());
    }
}
BENCHMARK(BM_MoveFinder6x6);

// The bitboard search alone on the masks of the board BM_FindHints_Full6x6 deals (the same
// board and moves, no hint records).
void BM_MoveFinderMasks_SameBoard(benchmark::State& state) {
    Bench::Get().DealGameBoard(static_cast<unsigned>(state.range(0)));
    const MoveFinder::Masks masks = BoardController::kindGrid.masks();
    std::vector<MoveFinder::Move> moves;
    for (auto _ : state) {
        MoveFinder::FindByMasks(masks, moves);
        benchmark::DoNotOptimize(moves.data());
    }
    state.counters["movable"] = static_cast<double>(moves.size());
}
BENCHMARK(BM_MoveFinderMasks_SameBoard)->Arg(1)->Arg(2)->Arg(3);

// The board of the match searches below, and its gem for argument 0 (a plain gem in no line) or
// 1 (the far end of an L's arm), with the benchmark's label set.
Ref<BaseGem> MatchSearchGem(benchmark::State& state) {
    Bench::Get().SetBoard({"BCDEFB", "CDEFBC", "ACEBCD", "ADBCDE", "AAAEBC", "BCDEFB"});
    const bool l = state.range(0) == 1;
    state.SetLabel(l ? "L arm end" : "no line");
    return BoardController::GetGem(l ? 2 : 4, l ? 1 : 3);
}

// GetCrossMatch from a plain gem (no line) and from the far end of an L's arm (the worst case:
// both line searches, three crossing searches and a join).
void BM_GetCrossMatch(benchmark::State& state) {
    Ref<BaseGem> gem = MatchSearchGem(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(gem->GetMatch());
}
BENCHMARK(BM_GetCrossMatch)->Arg(0)->Arg(1);

// The swap turn's search of a swapped gem on the same board: a gem in no line gets no record at
// all, the L's arm end the same record as GetCrossMatch.
void BM_GetValidMatch(benchmark::State& state) {
    Ref<BaseGem> gem = MatchSearchGem(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(BoardController::GetValidMatch(gem));
}
BENCHMARK(BM_GetValidMatch)->Arg(0)->Arg(1);

// One swap turn: the swap, three cascades, refills and the settle, stepped on the virtual
// clock (1/60 s frames) as fast as the CPU allows. The figure is the CPU time of the whole turn.
// Every turn starts from the same board and the same random draws, so every turn is the same.
struct CascadeCount : GameObserver {
    int cascades = 0;
    void OnCascade() override { ++cascades; }
};

const std::vector<std::string> kSwapTurnBoard{"EFEDFED", "BDFDEDE", "DAEFDEF", "AFCEDFD",
                                              "ABBCCDD"};
constexpr std::uint64_t kSwapTurnSeed = 7;
constexpr Vector2Int kSwapFrom{1, 2};
constexpr Vector2Int kSwapTo{0, 2};

// The kinds of the board after a turn, column by column from the bottom.
std::vector<std::int32_t> BoardKinds() {
    std::vector<std::int32_t> kinds;
    for (int x = 0; x < BoardController::width(); ++x)
        for (int y = 0; y < BoardController::height(); ++y)
            kinds.push_back(static_cast<std::int32_t>(BoardController::GetGem(x, y)->type()));
    return kinds;
}

void BM_SwapTurnWithCascades(benchmark::State& state) {
    Bench& bench = Bench::Get();
    CascadeCount count;
    GameObservers::Add(&count);
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The hint countdown of the last turn would show a hint (and draw) in a later one.
        HintController::StopCurrentHint();
        HintController::StopHinting();
        bench.SetBoard(kSwapTurnBoard);
        Engine::Random::Seed(kSwapTurnSeed);
        state.ResumeTiming();
        BoardController::TryMatch(BoardController::GetGem(kSwapFrom),
                                  BoardController::GetGem(kSwapTo));
        frames = 0;
        while (BoardController::updatingBoard) {
            bench.rt.Step();
            ++frames;
        }
    }
    GameObservers::Remove(&count);
    state.counters["frames"] = frames;
    state.counters["cascades"] =
        static_cast<double>(count.cascades) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SwapTurnWithCascades)->Unit(benchmark::kMicrosecond);

// A trace of every gem's position at the end of every frame of seeded play (the board's own
// fill, the swap turn above, turns on the first move the hint search finds, then the shuffle of
// a board without a move): one hash, to compare two builds that must move every gem alike.
void BM_SwapTurnPositionTrace(benchmark::State& state) {
    Bench& bench = Bench::Get();
    std::uint32_t hash = 2166136261u;
    auto mix = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i, v >>= 8)
            hash = (hash ^ (v & 0xffu)) * 16777619u;
    };
    auto trace = [&] {
        for (const auto& child : Bench::Get().board->gameObject()->children()) {
            const Engine::Vector3 p = child->position();
            mix(std::bit_cast<std::uint32_t>(p.x));
            mix(std::bit_cast<std::uint32_t>(p.y));
            mix(std::bit_cast<std::uint32_t>(p.z));
        }
    };
    int frames = 0;
    for (auto _ : state) {
        hash = 2166136261u;
        frames = 0;
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            HintController::StopCurrentHint();
            HintController::StopHinting();
            Engine::Random::Seed(seed);
            // The board's own fill first, then the turns on the text board.
            const float landing = bench.FillBoard();
            for (int frame = 0; frame < static_cast<int>(landing * 60) + 2; ++frame) {
                bench.rt.Step();
                ++frames;
                trace();
            }
            bench.SetBoard(kSwapTurnBoard);
            for (int turn = 0; turn < 11; ++turn) {
                if (turn == 10) {
                    // A board without a move: the board update shuffles it.
                    bench.SetBoard({"ABCDE", "DEABC", "BCDEA", "EABCD", "CDEAB"});
                    BoardController::UpdateBoard();
                } else if (turn == 0) {
                    BoardController::TryMatch(BoardController::GetGem(kSwapFrom),
                                              BoardController::GetGem(kSwapTo));
                } else {
                    HintController::FindHints();
                    const auto& hints = HintController::instance()->hints;
                    if (hints.empty()) break;
                    BoardController::TryMatch(hints.front()->gem, hints.front()->swaps.front());
                }
                while (BoardController::updatingBoard) {
                    bench.rt.Step();
                    ++frames;
                    trace();
                }
            }
        }
    }
    state.SetLabel("trace " + std::to_string(hash));
    state.counters["frames"] = frames;
}
BENCHMARK(BM_SwapTurnPositionTrace)->Iterations(1)->Unit(benchmark::kMillisecond);

// The reference for the swap turn: the same turn on a plain array of kinds, with the board's
// rules (lines through the swapped gems, the chain passes in the board's order, crossing lines
// joined and a special gem left in the crossing cell, falling, the same refill draws in the same
// order, the score, the move search at the end), and no objects, motions or frames.
class ArrayBoard {
  public:
    static constexpr std::int32_t kSpecial = static_cast<std::int32_t>(GemType::Special);
    std::int32_t w = 0, h = 0, score = 0, combo = 0, kindCount = 0;
    std::array<std::int32_t, 64> kind{};

    void Set(const std::vector<std::string>& rows, const std::vector<GemData>& gems) {
        h = static_cast<std::int32_t>(rows.size());
        w = static_cast<std::int32_t>(rows[0].size());
        kindCount = static_cast<std::int32_t>(gems.size());
        kinds_.clear();
        for (const GemData& g : gems)
            kinds_.push_back(static_cast<std::int32_t>(g.type));
        for (std::int32_t r = 0; r < h; ++r)
            for (std::int32_t x = 0; x < w; ++x)
                At(x, h - 1 - r) = kinds_[static_cast<std::size_t>(
                    rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)] - 'A')];
        score = combo = 0;
    }

    // The swap, its lines, the chain passes and the move search; false when undone.
    [[gnu::noinline]] bool Turn(Vector2Int a, Vector2Int b, std::vector<MoveFinder::Move>& moves) {
        std::swap(At(a.x, a.y), At(b.x, b.y));
        Line m1 = Match(a), m2 = Match(b);
        if (!m1.valid && !m2.valid) {
            std::swap(At(a.x, a.y), At(b.x, b.y));
            return false;
        }
        std::vector<Line> records;
        for (Line* m : {&m1, &m2})
            if (m->valid) records.push_back(*m);
        Resolve(records);
        for (;;) {
            records = ChainPass();
            if (records.empty()) break;
            Resolve(records);
        }
        MoveFinder::Masks masks;
        masks.width = w;
        masks.height = h;
        for (std::int32_t x = 0; x < w; ++x)
            for (std::int32_t y = 0; y < h; ++y) {
                const std::int32_t k = At(x, y);
                masks.kindCells[static_cast<std::size_t>(k)] |= Bit({x, y});
                if (k == kSpecial) masks.always |= Bit({x, y});
            }
        MoveFinder::FindByMasks(masks, moves);
        combo = 0;
        return true;
    }

    std::int32_t& At(std::int32_t x, std::int32_t y) {
        return kind[static_cast<std::size_t>(x * h + y)];
    }

  private:
    // A record: its cells in the board's order, whether it crosses and where.
    struct Line {
        std::array<Vector2Int, 16> cells;
        std::int32_t n = 0;
        bool valid = false;
        bool cross = false;
        Vector2Int pivot;
        [[nodiscard]] const Vector2Int* begin() const { return cells.data(); }
        [[nodiscard]] const Vector2Int* end() const { return cells.data() + n; }
    };

    [[nodiscard]] MoveFinder::Bits Bit(Vector2Int c) const {
        return MoveFinder::Bits{1} << (c.y * w + c.x);
    }
    [[nodiscard]] bool Inside(Vector2Int c) const {
        return c.x >= 0 && c.y >= 0 && c.x < w && c.y < h;
    }

    // The cell, then the cells before it nearest first, then those after, of its kind.
    Line Run(Vector2Int from, Vector2Int step) {
        Line line;
        const std::int32_t k = At(from.x, from.y);
        line.cells[static_cast<std::size_t>(line.n++)] = from;
        for (Vector2Int dir : {Vector2Int{-step.x, -step.y}, step})
            for (Vector2Int c = from + dir; Inside(c) && At(c.x, c.y) == k; c = c + dir)
                line.cells[static_cast<std::size_t>(line.n++)] = c;
        line.valid = k != kSpecial && line.n >= 3;
        line.pivot = from;
        return line;
    }

    static bool Join(Line& a, const Line& b) {
        for (Vector2Int c : a) {
            const Vector2Int* shared = std::find(b.begin(), b.end(), c);
            if (shared == b.end()) continue;
            const std::int32_t before = a.n;
            for (const Vector2Int* o = b.begin(); o != b.end(); ++o)
                if (o != shared && a.n < 16) a.cells[static_cast<std::size_t>(a.n++)] = *o;
            a.pivot = c;
            a.cross = a.n > before;
            return true;
        }
        return false;
    }

    // The length of the run of the cell's kind through it along `step`.
    std::int32_t RunLength(Vector2Int from, Vector2Int step) {
        const std::int32_t k = At(from.x, from.y);
        std::int32_t n = 1;
        for (Vector2Int dir : {Vector2Int{-step.x, -step.y}, step})
            for (Vector2Int c = from + dir; Inside(c) && At(c.x, c.y) == k; c = c + dir)
                ++n;
        return n;
    }

    Line Match(Vector2Int from) {
        Line across = Run(from, {1, 0}), upright = Run(from, {0, 1});
        if (!across.valid && upright.valid)
            for (std::int32_t i = 0; i < upright.n && !across.valid; ++i)
                across = Run(upright.cells[static_cast<std::size_t>(i)], {1, 0});
        if (!upright.valid && across.valid)
            for (std::int32_t i = 0; i < across.n && !upright.valid; ++i)
                upright = Run(across.cells[static_cast<std::size_t>(i)], {0, 1});
        if (across.valid && upright.valid && Join(across, upright)) return across;
        return across.valid ? across : upright;
    }

    std::vector<Line> ChainPass() {
        std::vector<Line> records;
        MoveFinder::Bits taken = 0;
        for (std::int32_t x = 0; x < w; ++x)
            for (std::int32_t y = 0; y < h; ++y) {
                if (taken & Bit({x, y}) || At(x, y) == kSpecial) continue;
                if (RunLength({x, y}, {1, 0}) < 3 && RunLength({x, y}, {0, 1}) < 3) continue;
                Line m = Match({x, y});
                if (!m.valid) continue;
                for (Vector2Int c : m)
                    taken |= Bit(c);
                const std::int32_t k = At(m.pivot.x, m.pivot.y);
                auto same = std::find_if(records.begin(), records.end(), [&](const Line& r) {
                    return At(r.pivot.x, r.pivot.y) == k;
                });
                if (same == records.end() || !Join(*same, m)) records.push_back(m);
            }
        return records;
    }

    // Clears and scores the records, leaves the special gems, lets the columns fall and refills
    // them top cell first, column by column in the order the records name them.
    void Resolve(const std::vector<Line>& records) {
        std::array<std::int32_t, 64> lowest;
        lowest.fill(-1);
        std::vector<std::int32_t> columns;
        std::int32_t points = 0;
        for (const Line& r : records)
            for (Vector2Int c : r) {
                std::int32_t& low = lowest[static_cast<std::size_t>(c.x)];
                if (low < 0) columns.push_back(c.x);
                if (low < 0 || c.y < low) low = c.y;
            }
        for (const Line& r : records) {
            for (Vector2Int c : r)
                At(c.x, c.y) = -1;
            if (r.cross) At(r.pivot.x, r.pivot.y) = kSpecial;
            combo = std::min(combo + 1, GameData::maxCombo());
            points += r.n;
        }
        score += points * combo;
        for (std::int32_t x : columns) {
            std::int32_t to = lowest[static_cast<std::size_t>(x)];
            for (std::int32_t y = to; y < h; ++y)
                if (At(x, y) >= 0) At(x, to++) = At(x, y);
            for (std::int32_t y = h - 1; y >= to; --y)
                At(x, y) = kinds_[static_cast<std::size_t>(Engine::Random::Range(0, kindCount))];
        }
    }

    std::vector<std::int32_t> kinds_;
};

void BM_SwapTurnArrayBoard(benchmark::State& state) {
    Bench& bench = Bench::Get();
    const std::vector<GemData>& gems = bench.gems();
    // The board's own turn once, for the board it leaves.
    bench.SetBoard(kSwapTurnBoard);
    Engine::Random::Seed(kSwapTurnSeed);
    GameController::SetScore(0);
    BoardController::TryMatch(BoardController::GetGem(kSwapFrom), BoardController::GetGem(kSwapTo));
    while (BoardController::updatingBoard)
        bench.rt.Step();
    const std::vector<std::int32_t> expected = BoardKinds();
    const std::int32_t expectedScore = GameController::score();
    ArrayBoard array;
    std::vector<MoveFinder::Move> moves;
    for (auto _ : state) {
        array.Set(kSwapTurnBoard, gems);
        Engine::Random::Seed(kSwapTurnSeed);
        benchmark::DoNotOptimize(array.Turn(kSwapFrom, kSwapTo, moves));
    }
    const std::vector<std::int32_t> got(array.kind.begin(), array.kind.begin() + array.w * array.h);
    // 1 when the array board left the board's own kinds and score (the same work was done).
    state.counters["sameBoard"] = got == expected && array.score == expectedScore ? 1 : 0;
    state.counters["movable"] = static_cast<double>(moves.size());
}
BENCHMARK(BM_SwapTurnArrayBoard);

}  // namespace

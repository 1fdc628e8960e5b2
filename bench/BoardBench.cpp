// The board engine's hot paths: the hint search on a full 6 x 6 board (the counting search and
// the trial-swap search it replaces), the match search from one gem, and one whole swap turn
// with its cascades on the headless runtime.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/log/Log.h"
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

// GetCrossMatch from a plain gem (no line) and from the far end of an L's arm (the worst case:
// both line searches, three crossing searches and a join).
void BM_GetCrossMatch(benchmark::State& state) {
    Bench& bench = Bench::Get();
    bench.SetBoard({"BCDEFB", "CDEFBC", "ACEBCD", "ADBCDE", "AAAEBC", "BCDEFB"});
    const bool l = state.range(0) == 1;
    Ref<BaseGem> gem = BoardController::GetGem(l ? 2 : 4, l ? 1 : 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(gem->GetMatch());
    state.SetLabel(l ? "L arm end" : "no line");
}
BENCHMARK(BM_GetCrossMatch)->Arg(0)->Arg(1);

// One swap turn: the swap, three cascades, refills and the settle, stepped on the virtual
// clock (1/60 s frames) as fast as the CPU allows. The figure is the CPU time of the whole turn.
struct CascadeCount : GameObserver {
    int cascades = 0;
    void OnCascade() override { ++cascades; }
};

void BM_SwapTurnWithCascades(benchmark::State& state) {
    Bench& bench = Bench::Get();
    CascadeCount count;
    GameObservers::Add(&count);
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.SetBoard({"EFEDFED", "BDFDEDE", "DAEFDEF", "AFCEDFD", "ABBCCDD"});
        state.ResumeTiming();
        BoardController::TryMatch(BoardController::GetGem(1, 2), BoardController::GetGem(0, 2));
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

}  // namespace

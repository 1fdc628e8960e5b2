// sdl-demo: a scene of generic engine components on the SDL runtime, and its cost.
//
// Shows a 6 x 6 grid of tinted sprites that bob and pulse (an animator look), a score text in
// Chinese that changes every frame, a panel whose group fades in and out, a button and an input
// field. At the end it prints the frames run, the first-frame time and the process's CPU use.
//
// Usage: sdl-demo [--seconds S] [--minimise-after S] [--empty] [--resize WxH] [runtime flags:
// --screenshot FILE
//        --frames N --offscreen --fps N --size WxH]
//   --seconds S          end after S seconds of wall time (default: run until closed)
//   --minimise-after S   act as if the window were minimised after S seconds; the CPU use
//                        while minimised is printed separately
//   --empty              only a camera: the cost of the loop and of showing a frame
//   --resize WxH         resize the window after the tenth frame (to look at the letterbox)
#include <SDL.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/input/Camera.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Resources.h"
#include "engine/sdl/SdlRuntime.h"
#include "engine/time/Time.h"
#include "engine/ui/UiElements.h"

namespace {

using namespace Engine;

constexpr const char* kGemController = R"({
  "default": "idle",
  "states": [{"name": "idle", "clip": {"name": "gemIdle", "length": 1.2, "loop": true},
              "look": {"pulse": 0.12}}]
})";

// Moves its object up and down around where it started.
class Bobber final : public Behaviour {
  public:
    float phase = 0;

  protected:
    void Start() override { base_ = gameObject()->position(); }
    void Update() override {
        float dy = 0.15f * std::sin(Time::time() * 2.0f + phase);
        gameObject()->SetPosition({base_.x, base_.y + dy, base_.z});
    }

  private:
    Vector3 base_{};
};

// Writes the frame count into its Text and fades a group in and out.
class Hud final : public Behaviour {
  public:
    Ref<Text> score;
    Ref<CanvasGroup> panel;

  protected:
    void Update() override {
        score->SetText("分数 " + std::to_string(Time::frameCount()));
        panel->SetAlpha(0.65f + 0.35f * std::sin(Time::time() * 1.5f));
    }
};

Ref<GameObject> Rect(Ref<GameObject> parent, const char* name, Vector2 anchor, Vector2 pos,
                     Vector2 size) {
    auto obj = GameObject::Create(name, parent);
    obj->AddComponent<RectTransform>()->SetCentered(anchor, pos, size);
    return obj;
}

Ref<Text> Label(Ref<GameObject> parent, const std::string& text, int size, Color color) {
    auto obj = GameObject::Create("label", parent);
    obj->AddComponent<RectTransform>()->SetStretch();
    auto t = obj->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = size;
    t->color = color;
    return t;
}

void BuildWorld() {
    auto cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    auto camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 7.0f / camera->aspect() * 0.5f;  // 7 world units across
    auto gem = std::make_shared<Sprite>("gem", "gem.svg", Vector2{0.9f, 0.9f});
    auto tile = std::make_shared<Sprite>("tile", "tile.svg", Vector2{0.98f, 0.98f});
    Resources::AddAsset(gem);
    Resources::AddAsset(tile);
    auto controller = AnimatorController::FromJson("gem", kGemController);
    const Color palette[] = {{1, 0.3f, 0.3f, 1}, {0.3f, 0.8f, 1, 1}, {0.4f, 1, 0.4f, 1},
                             {1, 0.9f, 0.3f, 1}, {0.8f, 0.4f, 1, 1}, {1, 0.6f, 0.2f, 1}};
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            Vector3 at{static_cast<float>(x) - 2.5f, static_cast<float>(y) - 2.5f, 0};
            auto cell = GameObject::Create("cell");
            cell->SetPosition(at);
            auto back = cell->AddComponent<SpriteRenderer>();
            back->SetSprite(Ref<Sprite>(tile));
            back->color = {1, 1, 1, 0.12f};
            auto g = GameObject::Create("gem");
            g->SetPosition(at);
            auto r = g->AddComponent<SpriteRenderer>();
            r->SetSprite(Ref<Sprite>(gem));
            r->color = palette[(x * 7 + y * 3) % 6];
            r->sortingOrder = 1;
            g->AddComponent<Animator>(controller);
            g->AddComponent<Bobber>()->phase = static_cast<float>(x + y);
        }
    }
}

void BuildUi() {
    auto canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto top = Rect(canvas, "top", {0.5f, 1}, {0, -120}, {1000, 140});
    top->AddComponent<Image>()->color = {0, 0, 0, 0.35f};
    top->GetComponent<Image>()->cornerRadius = 30;
    auto score = Label(top, "分数 0", 64, {1, 1, 1, 1});

    auto panel = Rect(canvas, "panel", {0.5f, 0}, {0, 420}, {900, 160});
    auto group = panel->AddComponent<CanvasGroup>();
    auto bg = panel->AddComponent<Image>();
    bg->color = {0.2f, 0.5f, 0.9f, 1};
    bg->cornerRadius = 40;
    Label(panel, "提示：拖动宝石交换位置", 52, {1, 1, 1, 1});

    auto button = Rect(canvas, "button", {0.5f, 0}, {-220, 200}, {400, 140});
    auto bimg = button->AddComponent<Image>();
    bimg->color = {0.95f, 0.6f, 0.1f, 1};
    bimg->cornerRadius = 70;
    button->AddComponent<Button>()->onClick.AddListener(
        [] { Log::Info("sdl-demo: 开始 clicked"); });
    Label(button, "开始", 60, {1, 1, 1, 1});

    auto field = Rect(canvas, "field", {0.5f, 0}, {220, 200}, {400, 120});
    auto fimg = field->AddComponent<Image>();
    fimg->color = {1, 1, 1, 0.9f};
    fimg->cornerRadius = 16;
    auto input = field->AddComponent<InputField>();
    input->SetText("渠道 42");
    auto style = field->AddComponent<Text>();
    style->fontSize = 44;
    style->color = {0.1f, 0.1f, 0.1f, 1};
    style->alignment = TextAnchor::MiddleLeft;
    input->onEndEdit.AddListener([](const std::string& t) { Log::Info("sdl-demo: field " + t); });

    auto hud = canvas->AddComponent<Hud>();
    hud->score = score;
    hud->panel = group;
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);  // every thread of the process
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU time, wall time and frames at one moment, taken from SDL's timer thread.
struct Sample {
    double cpu = 0;
    double wall = 0;
    std::int64_t frames = 0;
};

struct Meter {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> frames{0};
    std::mutex lock;
    std::map<std::string, Sample> samples;

    void Take(const std::string& name) {
        Sample s{CpuSeconds(),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                 frames.load()};
        std::lock_guard<std::mutex> g(lock);
        samples[name] = s;
    }
    // Prints the CPU use between two samples.
    void Report(const char* what, const std::string& from, const std::string& to) {
        std::lock_guard<std::mutex> g(lock);
        if (!samples.contains(from) || !samples.contains(to)) return;
        const Sample& a = samples[from];
        const Sample& b = samples[to];
        double wall = b.wall - a.wall;
        std::int64_t frames = b.frames - a.frames;
        std::printf("sdl-demo: %s %.1f s: %lld frames, cpu %.2f%% of a core", what, wall,
                    static_cast<long long>(frames), 100 * (b.cpu - a.cpu) / wall);
        if (frames > 0)
            std::printf(", %.2f ms cpu per frame",
                        1000 * (b.cpu - a.cpu) / static_cast<double>(frames));
        std::printf("\n");
    }
};

struct TimerJob {
    Meter* meter;
    std::string sample;  // taken when the timer fires
    bool minimise = false;
    bool quit = false;
};

Uint32 OnTimer(Uint32, void* param) {
    auto* job = static_cast<TimerJob*>(param);
    if (!job->sample.empty()) job->meter->Take(job->sample);
    SDL_Event e{};
    if (job->minimise) {
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_MINIMIZED;
        SDL_PushEvent(&e);
    }
    if (job->quit) {
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
    return 0;
}

void AddTimer(double seconds, TimerJob& job) {
    SDL_AddTimer(static_cast<Uint32>(seconds * 1000), OnTimer, &job);
}

struct DemoArgs {
    double seconds = 0;
    double minimiseAfter = 0;
    bool empty = false;
    int resizeW = 0;  // the window's size in points after the tenth frame (0: unchanged)
    int resizeH = 0;
};

DemoArgs ParseDemoArgs(const std::vector<std::string>& rest) {
    DemoArgs a;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == "--empty") {
            a.empty = true;
            continue;
        }
        if (i + 1 >= rest.size()) throw std::invalid_argument(rest[i] + ": value missing");
        if (rest[i] == "--seconds")
            a.seconds = std::stod(rest[++i]);
        else if (rest[i] == "--minimise-after")
            a.minimiseAfter = std::stod(rest[++i]);
        else if (rest[i] == "--resize" &&
                 std::sscanf(rest[++i].c_str(), "%dx%d", &a.resizeW, &a.resizeH) == 2)
            continue;
        else
            throw std::invalid_argument("unknown flag " + rest[i]);
    }
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    SdlOptions options;
    options.title = "sdl-demo";
    options.artDir = SDL_DEMO_ART_DIR;
    DemoArgs demo;
    try {
        demo = ParseDemoArgs(ApplyCommandLine(options, argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sdl-demo: %s\n", e.what());
        return 64;
    }
    SdlRuntime runtime(options);
    Meter meter;
    // Steady state from 1 s on (after start-up); minimised from 1 s after the minimise.
    TimerJob active{&meter, "active"};
    TimerJob minimise{&meter, "minimise", true};
    TimerJob idle{&meter, "idle"};
    TimerJob quit{&meter, "end", false, true};
    int code = runtime.Run([&] {
        if (demo.empty) {
            GameObject::Create("Main Camera")->SetTag("MainCamera");
        } else {
            BuildWorld();
            BuildUi();
        }
        runtime.player().AddFrameEndHook([&meter, &runtime, &demo] {
            if (++meter.frames == 10 && demo.resizeW > 0)
                SDL_SetWindowSize(runtime.window(), demo.resizeW, demo.resizeH);
        });
        AddTimer(1, active);
        if (demo.minimiseAfter > 0) {
            AddTimer(demo.minimiseAfter, minimise);
            AddTimer(demo.minimiseAfter + 1, idle);
        }
        if (demo.seconds > 0) AddTimer(demo.seconds, quit);
    });
    meter.Take("end");
    const auto& s = runtime.stats();
    std::printf("sdl-demo: %lld frames, first frame %.1f ms, sprites %d, %lld idle turns\n",
                static_cast<long long>(s.frames), s.firstFrameSeconds * 1000, s.spritesDrawn,
                static_cast<long long>(s.idleTurns));
    if (demo.minimiseAfter > 0) {
        meter.Report("animating", "active", "minimise");
        meter.Report("minimised", "idle", "end");
    } else {
        meter.Report("animating", "active", "end");
    }
    return code;
}

/*
 * Runs the SDL runtime off-screen and checks it from outside, through the pixels of the screenshot
 * it writes, the engine's input and time state, and the log. Tests of whole runs call Run with a
 * function that builds the first scene and look at its exit code: 0 for success, 1 when the start
 * fails, 2 when the screenshot cannot be written. Tests of input call Open once and then Turn by
 * hand, pushing SDL events before the turn that should handle them. A turn must have drawn the UI
 * before a pointer event can hit it, so the input fixture takes one turn while setting up.
 */
#include "engine/sdl/SdlRuntime.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "SdlTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/app/Application.h"
#include "engine/core/Errors.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "engine/time/Time.h"
#include "engine/ui/UiElements.h"

namespace Engine {
namespace {

using SdlTest::Picture;
using SdlTest::Rgba;

// The scene's camera shows 16 world units of height in a 540 x 960 view: 60 pixels a unit,
// world (0, 0) at target pixel (270, 480).
class SdlRuntimeTest : public testing::Test {
  protected:
    SdlOptions Options() {
        SdlOptions o;
        o.offscreen = true;
        o.artDir = dir.path();
        o.idleFps = 200;
        return o;
    }
    // The tag marks this as the scene's main camera. An orthographicSize of 8 is half the visible
    // height, which gives the 16 units, and 960 / 16 = 60 pixels a unit.
    static void MakeCamera() {
        auto cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        auto c = cam->AddComponent<Camera>();
        c->orthographicSize = 8;
        c->backgroundColor = {0, 0, 0.4f, 1};
    }
    // The sprite is 2 x 2 world units, so it covers a 120 px square around its position. The
    // fixture's list keeps shared ownership of it until the test is over, beyond the end of this
    // call.
    Ref<SpriteRenderer> MakeSprite(const std::string& file, Vector3 at, Color color = {}) {
        sprites.push_back(std::make_shared<Sprite>(file, file, Vector2{2, 2}));
        auto obj = GameObject::Create(file);
        obj->SetPosition(at);
        auto r = obj->AddComponent<SpriteRenderer>();
        r->SetSprite(Ref<Sprite>(sprites.back()));
        r->color = color;
        return r;
    }
    static Ref<GameObject> MakeCanvas() {
        auto canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        return canvas;
    }
    // The anchor is a fraction of the parent measured from the lower left, while SDL points and
    // picture pixels count down from the top: an anchor y of 0.75 lies at pixel 960 * (1 - 0.75) =
    // 240. Sizes are in canvas units, two to a pixel in the 540 x 960 view, so 400 x 200 covers
    // 200 x 100 pixels.
    static Ref<GameObject> MakeRect(Ref<GameObject> parent, const std::string& name, Vector2 anchor,
                                    Vector2 size) {
        auto obj = GameObject::Create(name, parent);
        obj->AddComponent<RectTransform>()->SetCentered(anchor, {0, 0}, size);
        return obj;
    }
    // Leaves room for rounding in blending and rasterising: a channel may be off by 4. Alpha is
    // not compared.
    static void ExpectNear(Rgba c, Rgba want, const char* what) {
        EXPECT_NEAR(c.r, want.r, 4) << what;
        EXPECT_NEAR(c.g, want.g, 4) << what;
        EXPECT_NEAR(c.b, want.b, 4) << what;
    }

    SdlTest::ScratchDir dir;
    LogCapture log;
    std::vector<std::shared_ptr<Sprite>> sprites;
    // The camera's clear colour in bytes: 0.4 * 255 = 102.
    const Rgba background{0, 0, 102, 255};
};

TEST_F(SdlRuntimeTest, AScreenshotShowsSpritesChineseTextAndAHalfTransparentGroup) {
    dir.Write("red.svg", SdlTest::SquareSvg("#ff0000"));
    SdlOptions o = Options();
    o.screenshotPath = dir.path() / "shot.png";
    o.frames = 3;
    SdlRuntime rt(o);
    int code = rt.Run([this] {
        MakeCamera();
        MakeSprite("red.svg", {-2, 4, 0});
        auto canvas = MakeCanvas();
        auto label = MakeRect(canvas, "label", {0.5f, 0.5f}, {1000, 200});
        // Replaces the placement MakeRect gave. 300 canvas units down are 150 pixels, so the
        // label's centre is at y = 480 + 150 = 630 and its 100 pixel height spans 580 to 680, the
        // strip searched for glyphs below.
        label->GetComponent<RectTransform>()->SetCentered({0.5f, 0.5f}, {0, -300}, {1000, 200});
        auto text = label->AddComponent<Text>();
        text->SetText("你好世界");
        text->fontSize = 120;
        auto panel = MakeRect(canvas, "panel", {0.5f, 0.2f}, {400, 200});
        // The alpha is set on the group, not on the image, so the blended pixel checked below
        // shows that the group's value reaches what is drawn under it.
        panel->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
        auto image = panel->AddComponent<Image>();
        image->cornerRadius = 40;
    });
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(log.Has("SdlRuntime: screenshot written to " + o.screenshotPath.string()));
    EXPECT_EQ(rt.stats().frames, 3);

    Picture shot(o.screenshotPath);
    ASSERT_TRUE(shot.loaded());
    EXPECT_EQ(shot.width(), 540);
    EXPECT_EQ(shot.height(), 960);
    // World (-2, 4) is pixel (270 - 120, 480 - 240) = (150, 240). The square spans x 90 to 210 and
    // y 180 to 300, so the two background checks that follow lie 10 pixels outside its left and
    // lower edges.
    ExpectNear(shot.At(150, 240), {255, 0, 0, 255}, "the sprite at world (-2, 4)");
    ExpectNear(shot.At(80, 240), background, "left of the sprite's 120 px square");
    ExpectNear(shot.At(150, 310), background, "below it");
    EXPECT_GT(shot.CountBright(20, 580, 500, 100, 200), 300) << "white glyphs of the text";
    EXPECT_EQ(shot.CountBright(20, 400, 500, 100, 200), 0) << "no text above its rectangle";
    // Half white over (0, 0, 102) gives 127.5, 127.5 and 178.5, rounded here to 128, 128 and 179.
    ExpectNear(shot.At(270, 768), {128, 128, 179, 255}, "white at alpha 0.5 over the background");
    // The panel covers x 170 to 370 and y 718 to 818. This pixel is one step inside its corner, so
    // it would be tinted if the corner were square.
    ExpectNear(shot.At(171, 719), background, "the panel's rounded corner");
}

TEST_F(SdlRuntimeTest, AnimatorLooksAndMissingPicturesShowInTheDrawing) {
    dir.Write("green.svg", SdlTest::SquareSvg("#00ff00"));
    SdlOptions o = Options();
    o.screenshotPath = dir.path() / "looks.png";
    o.frames = 5;
    SdlRuntime rt(o);
    int code = rt.Run([this] {
        MakeCamera();
        auto shrunk = MakeSprite("green.svg", {2, 4, 0});
        // The controller has a single state whose look halves the scale, so the renderer must take
        // the animator's look into account and not just the object's own transform.
        shrunk->gameObject()->AddComponent<Animator>(AnimatorController::FromJson(
            "half", R"({"states": [{"name": "s", "look": {"scale": [0.5, 0.5]}}]})"));
        MakeSprite("missing.svg", {-2, -4, 0}, {1, 1, 0, 1});
    });
    ASSERT_EQ(code, 0);
    Picture shot(o.screenshotPath);
    ASSERT_TRUE(shot.loaded());
    ExpectNear(shot.At(390, 240), {0, 255, 0, 255}, "the shrunk sprite's centre");
    // The halved sprite reaches 30 pixels from its centre and the full one 60, so a point 45
    // pixels away tells the two apart.
    ExpectNear(shot.At(390 - 45, 240), background, "inside the full size, outside half of it");
    ExpectNear(shot.At(150, 720), {255, 255, 0, 255}, "a missing picture: a box of its colour");
    // The picture is asked for again in later frames, so a count of one shows that the failure is
    // remembered.
    EXPECT_EQ(log.Count("SdlRuntime: cannot load picture 'missing.svg' (no such file: " +
                        (dir.path() / "missing.svg").string() + ")"),
              1)
        << "logged once over five frames";
}

TEST_F(SdlRuntimeTest, ScreenSizeIsTheViewsPixelSize) {
    SdlOptions o = Options();
    o.width = 360;
    o.height = 640;
    SdlRuntime rt(o);
    // Open prepares the runtime without running a frame; the turn after it is what the test relies
    // on before reading Screen.
    ASSERT_TRUE(rt.Open());
    ASSERT_TRUE(rt.Turn());
    EXPECT_EQ(Screen::width(), 360);
    EXPECT_EQ(Screen::height(), 640);
}

// Drives an opened runtime one turn at a time, with a button in the upper half of the view and a
// text field in the lower half. Points such as (100, 800) hit neither, so presses there reach the
// game as touches.
class SdlRuntimeInput : public SdlRuntimeTest {
  protected:
    void SetUp() override {
        runtime = std::make_unique<SdlRuntime>(Options());
        ASSERT_TRUE(runtime->Open());
        MakeCamera();
        auto canvas = MakeCanvas();
        auto b = MakeRect(canvas, "button", {0.5f, 0.75f}, {400, 200});  // around (270, 240)
        b->AddComponent<Image>();
        // The listeners write to the fixture's own members, so the fixture must outlive the scene
        // they belong to.
        b->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
        auto f = MakeRect(canvas, "field", {0.5f, 0.25f}, {600, 120});  // around (270, 720)
        field = f->AddComponent<InputField>();
        field->onEndEdit.AddListener([this](const std::string& t) { ended.push_back(t); });
        ASSERT_TRUE(runtime->Turn());  // the first picture: what the pointer is tested against
    }
    // Ends the runtime while the fixture's members still exist. Left to the destructors, `runtime`
    // would go last of this class's members, after `clicks` and `ended`, which the listeners refer
    // to.
    void TearDown() override { runtime.reset(); }
    bool Turn() { return runtime->Turn(); }

    std::unique_ptr<SdlRuntime> runtime;
    Ref<InputField> field;
    int clicks = 0;
    std::vector<std::string> ended;
};

TEST_F(SdlRuntimeInput, AMouseClickOnAButtonClicksItAndIsNoTouch) {
    SdlTest::PushMouseButton(true, 270, 240);
    // The release is a few pixels from the press but still on the button, which spans x 170 to 370
    // and y 190 to 290. Both events are handled in a single turn.
    SdlTest::PushMouseButton(false, 272, 250);
    ASSERT_TRUE(Turn());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlRuntimeInput, TheMouseElsewhereIsFingerZeroInViewPixelsFromTheLowerLeft) {
    SdlTest::PushMouseButton(true, 100, 800);
    ASSERT_TRUE(Turn());
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(t.position.x, 100);
    // SDL counts y from the top and touches count it from the bottom: 960 - 800 = 160. Moving up
    // to y = 780 therefore gives a positive delta of 20 further down.
    EXPECT_FLOAT_EQ(t.position.y, 160);
    SdlTest::PushMouseMotion(130, 780);
    ASSERT_TRUE(Turn());
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaPosition.x, 30);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaPosition.y, 20);
    SdlTest::PushMouseButton(false, 130, 780);
    ASSERT_TRUE(Turn());
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(SdlRuntimeInput, TouchFingersCountOnceWithoutTheMouseSDLMakesUpFromThem) {
    // Finger events carry positions as fractions of the window: 0.2 * 540 = 108 across and 0.75 *
    // 960 = 720 down, which is 240 from the bottom.
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.2f;
    e.tfinger.y = 0.75f;
    SDL_PushEvent(&e);
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    // This id marks a mouse event that SDL derived from a touch. It is aimed at the same point as
    // the finger, so without the filter the press would count twice.
    m.button.which = SDL_TOUCH_MOUSEID;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.x = 108;
    m.button.y = 720;
    SDL_PushEvent(&m);
    ASSERT_TRUE(Turn());
    ASSERT_EQ(Input::touchCount(), 1);
    // SDL's id 77 is not passed on. The finger gets 1, as 0 belongs to the mouse.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_NEAR(Input::GetTouch(0).position.x, 108, 0.01);
    EXPECT_NEAR(Input::GetTouch(0).position.y, 240, 0.01);
}

TEST_F(SdlRuntimeInput, TypingGoesToTheClickedFieldUntilEnterEndsIt) {
    SdlTest::PushMouseButton(true, 270, 720);
    SdlTest::PushMouseButton(false, 270, 720);
    ASSERT_TRUE(Turn());
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(SDL_IsTextInputActive());
    // Text and keys share one queue and must be applied in order: the backspace removes the "a"
    // typed just before it and leaves the two Chinese characters whole.
    SdlTest::PushText("中文");
    SdlTest::PushText("a");
    SdlTest::PushKey(SDLK_BACKSPACE);
    ASSERT_TRUE(Turn());
    EXPECT_EQ(field->text(), "中文");
    SdlTest::PushKey(SDLK_RETURN);
    ASSERT_TRUE(Turn());
    // Enter reports the text once and also switches SDL's text input off, so later key presses are
    // no longer typing.
    EXPECT_EQ(ended, std::vector<std::string>{"中文"});
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(SdlRuntimeInput, MinimisingPausesTheGameUntilTheWindowIsBack) {
    // Counts are compared with this starting value because the fixture's setup has already run a
    // frame.
    auto frames = Time::frameCount();
    SdlTest::PushMouseButton(true, 100, 800);  // a finger down when the window goes away
    ASSERT_TRUE(Turn());
    SdlTest::PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Turn());
    EXPECT_TRUE(runtime->minimised());
    EXPECT_TRUE(Application::isPaused());
    EXPECT_EQ(Time::frameCount(), frames + 1) << "no frame runs while minimised";
    EXPECT_EQ(runtime->stats().idleTurns, 2) << "the turn that saw the event, then two idle ones";
    SdlTest::PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(Turn());
    EXPECT_FALSE(Application::isPaused());
    // One frame ran for the press before minimising and one after the restore; the three turns
    // between added none.
    EXPECT_EQ(Time::frameCount(), frames + 2);
    ASSERT_EQ(Input::touchCount(), 1);
    // No frame could report the cancelled finger while minimised, so the first frame after the
    // restore has to deliver it.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled) << "the finger was taken away";
}

// Hears the application-pause notification.
struct PauseListener final : Behaviour {
    // The values in order of arrival, so a notification that is missing or sent twice changes the
    // list.
    std::vector<bool> heard;
    void OnApplicationPause(bool pause) override { heard.push_back(pause); }
};

// The pause has two causes, a minimised window and an activity in front. The application stays
// paused while either holds, and listeners hear only the change of the combined state. The causes
// differ in one way: minimising stops the frames, while an activity lets them run with a time step
// of zero.
TEST_F(SdlRuntimeInput, MinimisingAndAnActivityInFrontSendThePauseAndHoldTheSound) {
    auto listener = GameObject::Create("listener")->AddComponent<PauseListener>();
    ASSERT_TRUE(Turn());
    SdlAudioDevice* audio = runtime->audio();
    ASSERT_NE(audio, nullptr) << "off-screen runs open SDL's dummy sound driver";
    SdlTest::PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(Turn());
    EXPECT_EQ(listener->heard, (std::vector<bool>{true})) << "sent though no frame runs";
    EXPECT_TRUE(audio->held());
    SdlTest::PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(Turn());
    EXPECT_EQ(listener->heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(audio->held());

    auto frames = Time::frameCount();
    // The object's lifetime is the activity's time in front; the optional lets the test end it
    // midway with reset.
    auto inFront = std::make_optional<ActivityInFront>();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Turn());
    EXPECT_EQ(Time::frameCount(), frames + 3) << "frames go on for the activity";
    EXPECT_EQ(Time::deltaTime(), 0.0f) << "game time stands still";
    EXPECT_EQ(listener->heard, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(audio->held());
    // Minimised and back while the activity is still in front: still paused.
    SdlTest::PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(Turn());
    SdlTest::PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(Turn());
    EXPECT_TRUE(Application::isPaused());
    EXPECT_TRUE(audio->held());
    inFront.reset();
    ASSERT_TRUE(Turn());
    // The second minimise and restore added no entries, as the activity kept the application
    // paused throughout. Only its removal sends the last `false`.
    EXPECT_EQ(listener->heard, (std::vector<bool>{true, false, true, false}));
    EXPECT_GT(Time::deltaTime(), 0.0f);
    EXPECT_FALSE(audio->held());
}

TEST_F(SdlRuntimeInput, LosingTheFocusLetsGoOfTheFingerButDoesNotPause) {
    SdlTest::PushMouseButton(true, 100, 800);
    ASSERT_TRUE(Turn());
    const auto frames = Time::frameCount();
    const float gameTime = Time::time();
    SdlTest::PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(Turn());
    // Two turns are needed: the first frame still reports the finger, as cancelled, and the second
    // has no touch left.
    ASSERT_TRUE(Turn());
    EXPECT_FALSE(runtime->minimised());
    EXPECT_FALSE(Application::isPaused());
    EXPECT_EQ(Time::frameCount(), frames + 2);
    EXPECT_GT(Time::time(), gameTime) << "the game's clock runs on";
    EXPECT_EQ(Input::touchCount(), 0) << "the finger was cancelled in the first of those frames";
}

TEST_F(SdlRuntimeInput, EscapeOrAQuitRequestEndsTheRun) {
    SdlTest::PushKey(SDLK_ESCAPE);
    // A false result from Turn tells the caller to stop. The fixture's options leave `escapeQuits`
    // at its default, with which Escape ends the run.
    EXPECT_FALSE(Turn());
    Application::Quit();
    EXPECT_FALSE(Turn());
}

// Pushes the event a keyboard sends while a key is held down. It differs from SdlTest::PushKey in
// the repeat mark, which is what separates it from a new press.
void PushKeyRepeat(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = 1;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

TEST_F(SdlRuntimeInput, AKeyPressReachesTheEngineForOneFrameAndARepeatIsNoPress) {
    SdlTest::PushKey(SDLK_p);
    ASSERT_TRUE(Turn());
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::P));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::M));
    PushKeyRepeat(SDLK_p);
    // Fails if either the first press lasted into a second frame or the repeat was taken for a
    // press.
    ASSERT_TRUE(Turn());
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::P));
    SdlTest::PushKey(SDLK_SPACE);
    SdlTest::PushKey(SDLK_m);
    ASSERT_TRUE(Turn());
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::M));
}

TEST_F(SdlRuntimeInput, LettersTypedIntoAFieldAreNoKeysOfTheGame) {
    SdlTest::PushMouseButton(true, 270, 720);
    SdlTest::PushMouseButton(false, 270, 720);
    ASSERT_TRUE(Turn());
    ASSERT_TRUE(field->isFocused());
    // A real key stroke in a text field arrives as a key event followed by a text event, so both
    // are pushed. The field takes the text, and the key event must not also trigger the game's
    // shortcuts.
    SdlTest::PushKey(SDLK_m);
    SdlTest::PushText("m");
    SdlTest::PushKey(SDLK_SPACE);
    SdlTest::PushText(" ");
    ASSERT_TRUE(Turn());
    EXPECT_EQ(field->text(), "m ");
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::M));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
}

TEST_F(SdlRuntimeTest, EscIsTheApplicationsKeyWhenItHandlesEsc) {
    SdlOptions o = Options();
    o.escapeQuits = false;
    SdlRuntime rt(o);
    ASSERT_TRUE(rt.Open());
    SdlTest::PushKey(SDLK_ESCAPE);
    EXPECT_TRUE(rt.Turn());
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
}

TEST_F(SdlRuntimeInput, AFailingClickListenerIsLoggedAndTheRunGoesOn) {
    auto canvas = MakeCanvas();
    auto b = MakeRect(canvas, "failing", {0.5f, 0.5f}, {200, 200});  // around (270, 480)
    b->AddComponent<Image>();
    b->AddComponent<Button>()->onClick.AddListener([] { throw NullReferenceError(); });
    // The new button has to be drawn once before the pointer can find it; the fixture's first turn
    // was taken before it existed.
    ASSERT_TRUE(Turn());
    SdlTest::PushMouseButton(true, 270, 480);
    SdlTest::PushMouseButton(false, 270, 480);
    EXPECT_TRUE(Turn());
    EXPECT_TRUE(log.HasFragment("SdlRuntime: exception in a UI event: "));
    // One more turn shows that the exception left the runtime able to carry on.
    EXPECT_TRUE(Turn());
}

// Asks the application to quit in the frame numbered `atFrame`.
class QuitAtFrame final : public Behaviour {
  public:
    int atFrame = 3;

  protected:
    void Update() override {
        // The request comes in the middle of a frame. That frame is still finished and drawn, so
        // frame 3 is counted and gives the screenshot.
        if (Time::frameCount() == atFrame) Application::Quit();
    }
};

TEST_F(SdlRuntimeTest, AQuitRequestEndsTheRunWithThatFramesScreenshot) {
    SdlOptions o = Options();
    o.screenshotPath = dir.path() / "quit.png";
    // A limit far beyond the quitting frame, so the count of 3 below can only come from the
    // request.
    o.frames = 1000;
    SdlRuntime rt(o);
    EXPECT_EQ(rt.Run([] {
        MakeCamera();
        GameObject::Create("quitter")->AddComponent<QuitAtFrame>();
    }),
              0);
    EXPECT_EQ(rt.stats().frames, 3);
    Picture shot(o.screenshotPath);
    ASSERT_TRUE(shot.loaded());
    ExpectNear(shot.At(270, 480), background, "the last frame's picture");
}

TEST_F(SdlRuntimeTest, AMissingFontStopsTheStartWithAClearLine) {
    SdlOptions o = Options();
    o.fontFile = dir.path() / "none.ttf";
    SdlRuntime rt(o);
    // The font is needed to start, so the failure ends Run with code 1 and names the path in the
    // log instead of surfacing when a text is first drawn.
    EXPECT_EQ(rt.Run(nullptr), 1);
    EXPECT_TRUE(
        log.Has("SdlRuntime: no font for the UI's text: no such file: " + o.fontFile.string()));
}

TEST_F(SdlRuntimeTest, AScreenshotThatCannotBeWrittenEndsWithCodeTwo) {
    SdlOptions o = Options();
    // The folder is never created, so the frames run normally and only the writing at the end
    // fails. That gets its own code, apart from a failed start.
    o.screenshotPath = dir.path() / "no-such-folder" / "shot.png";
    SdlRuntime rt(o);
    EXPECT_EQ(rt.Run([] { MakeCamera(); }), 2);
    EXPECT_TRUE(log.HasFragment("SdlRuntime: cannot write the screenshot"));
}

TEST_F(SdlRuntimeTest, AFailingFirstSceneIsReportedNotThrown) {
    SdlRuntime rt(Options());
    // Run catches what the scene function throws, turns it into an exit code and adds the
    // exception's message to the log line.
    EXPECT_EQ(rt.Run([] { throw std::runtime_error("broken asset"); }), 1);
    EXPECT_TRUE(log.Has("SdlRuntime: the first scene could not be built: broken asset"));
}

}  // namespace
}  // namespace Engine

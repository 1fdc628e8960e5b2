#pragma once
// The card at the end of a game: over the game screen, after the "Game Over" message and before
// the home screen, it shows the final score, the goals reached, the best score and "New best!"
// when the game beat the best score it started with. "Play again" starts the next game at once;
// "Home" goes on to the home screen. The card covers the whole screen, so while it shows no
// touch reaches what lies under it ("+120 s" included). It sits between the message and the
// operator panel's place, so in operator mode the panel stays usable beside it.
//
// The game over (GameController::IEGameOver) shows it and waits until a choice is made
// (Showing() false), then acts on choice(). The one card of the game scene; its static
// operations act on the registered instance. A scene without a card goes straight home.

#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/UiElements.h"
#include "src/utilities/SingletonBehaviour.h"

class GameOverCard : public Utilities::SingletonBehaviour<GameOverCard> {
  public:
    enum class Choice { None, PlayAgain, Home };

    // What the card tells of a finished game.
    struct Result {
        std::int32_t score = 0;
        int goals = 0;
        std::int32_t best = 0;
        bool newBest = false;
    };

    // The card's root (inactive while hidden), its texts and its two buttons.
    Engine::Ref<Engine::GameObject> card;
    Engine::Ref<Engine::Text> scoreText;
    Engine::Ref<Engine::Text> goalsText;
    Engine::Ref<Engine::Text> bestText;
    Engine::Ref<Engine::GameObject> newBest;
    Engine::Ref<Engine::Button> playAgainButton;
    Engine::Ref<Engine::Button> homeButton;

    // A live card is registered.
    [[nodiscard]] static bool Present();
    // Fills the texts from `result` and shows the card; the choice goes back to None.
    static void Show(const Result& result);
    // The card is on the screen, waiting for a choice.
    [[nodiscard]] static bool Showing();
    // The choice that closed the card last (None while it shows, or without a card).
    [[nodiscard]] static Choice choice();
    // The buttons: each closes a showing card with its choice; nothing when none shows.
    static void PlayAgain();
    static void Home();

    // "Goals reached: {0}" and "Best: {0}".
    [[nodiscard]] static std::string GoalsText(int goals);
    [[nodiscard]] static std::string BestText(std::int32_t best);

  private:
    static void Close(Choice choice);

    bool showing_ = false;
    Choice choice_ = Choice::None;
};

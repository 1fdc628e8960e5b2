/*
 * Keeps the end-of-game card's state in two fields of the registered instance, one for whether it
 * shows and one for the choice made. Show fills the card and clears the choice, and both buttons
 * end in Close, which records the choice and hides the card. A caller therefore waits for
 * Showing() to turn false before it reads choice().
 */
#include "src/match3/GameOverCard.h"

#include "src/utilities/FormatText.h"

bool GameOverCard::Present() {
    return static_cast<bool>(instance());
}

void GameOverCard::Show(const Result& result) {
    Engine::Ref<GameOverCard> self = instance();
    if (!self) return;
    self->scoreText->SetText(Framework::FormatText("{0}", {result.score}));
    self->goalsText->SetText(GoalsText(result.goals));
    self->bestText->SetText(BestText(result.best));
    self->newBest->SetActive(result.newBest);
    self->card->SetActive(true);
    self->showing_ = true;
    self->choice_ = Choice::None;
}

bool GameOverCard::Showing() {
    Engine::Ref<GameOverCard> self = instance();
    return self && self->showing_;
}

GameOverCard::Choice GameOverCard::choice() {
    Engine::Ref<GameOverCard> self = instance();
    return self ? self->choice_ : Choice::None;
}

void GameOverCard::PlayAgain() {
    Close(Choice::PlayAgain);
}

void GameOverCard::Home() {
    Close(Choice::Home);
}

void GameOverCard::Close(Choice choice) {
    Engine::Ref<GameOverCard> self = instance();
    // The first choice wins: a Home that follows PlayAgain finds showing_ false and returns, so
    // choice_ stays PlayAgain.
    if (!self || !self->showing_) return;
    self->showing_ = false;
    self->choice_ = choice;
    self->card->SetActive(false);
}

std::string GameOverCard::GoalsText(int goals) {
    return Framework::FormatText("Goals reached: {0}", {goals});
}

std::string GameOverCard::BestText(std::int32_t best) {
    return Framework::FormatText("Best: {0}", {best});
}

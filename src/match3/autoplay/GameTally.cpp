/*
 * Gathers one game's figures in current_ from observer callbacks, which can arrive from the
 * registration in the constructor until the destructor unregisters. A game over files the figures
 * in records_ and readies current_ for the next game.
 */
#include "src/match3/autoplay/GameTally.h"

#include "engine/time/Time.h"
#include "src/match3/GameController.h"
#include "src/match3/GameObservers.h"

GameTally::GameTally(int firstGame) {
    current_.game = firstGame;
    GameObservers::Add(this);
}

GameTally::~GameTally() {
    GameObservers::Remove(this);
}

void GameTally::OnGameStarted() {
    playStartedAt_ = Engine::Time::timeAsDouble();
}

void GameTally::OnGoalReached(std::int32_t /*newGoal*/) {
    ++current_.goals;
}

void GameTally::OnGameOver(std::int32_t score) {
    current_.score = score;
    current_.best = GameController::highscore();
    current_.gameSeconds = Engine::Time::timeAsDouble() - playStartedAt_;
    records_.push_back(current_);
    // Copied first because the reset wipes current_. After game 3, current_ is game 4 with the
    // same seed, zero counts and, if game 3 had one, a fresh ExtraTime.
    const GameRecord last = current_;
    current_ = GameRecord{};
    current_.game = last.game + 1;
    current_.seed = last.seed;
    if (last.extraTime) current_.extraTime = ExtraTime{};
}

// Use the pointer at once: the next game over resets current_ and may reallocate records_.
GameTally::ExtraTime* GameTally::ExtraTimeOf(int game) noexcept {
    if (current_.game == game) return current_.extraTime ? &*current_.extraTime : nullptr;
    for (GameRecord& r : records_)
        if (r.game == game) return r.extraTime ? &*r.extraTime : nullptr;
    return nullptr;
}

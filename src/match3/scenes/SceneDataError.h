#pragma once
// A scene data file that cannot be built: the message names the file, the entry and what is
// wrong ("assets/data/scenes/GameScene.json: objects/Controllers/components[2] (UIController):
// field 'scoreText': no object at 'Canvas/GameScreen/Score'"). The program does not start.

#include <stdexcept>
#include <string>

class SceneDataError : public std::runtime_error {
  public:
    SceneDataError(const std::string& file, const std::string& entry, const std::string& problem)
        : std::runtime_error(file + ": " + entry + ": " + problem) {}
};

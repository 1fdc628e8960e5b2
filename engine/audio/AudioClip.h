#pragma once
// A sound clip: a name, a length, and (for a back end that makes sound) the file it comes from.

#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace Engine {

class AudioClip final : public Object {
  public:
    AudioClip(std::string name, float length, std::string file = {})
        : length_(length), file_(std::move(file)) {
        SetName(std::move(name));
    }
    [[nodiscard]] float length() const noexcept { return length_; }
    // Path of the sound file; empty for a clip that is only a length.
    [[nodiscard]] const std::string& file() const noexcept { return file_; }
    // Back end data (a decoded sound), owned by the back end that set it.
    std::shared_ptr<void> backendData;

  private:
    float length_;
    std::string file_;
};

}  // namespace Engine

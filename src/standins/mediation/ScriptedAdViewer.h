#pragma once
// A scripted viewer. By default it watches every video to the end, accepts a play-again offer
// and presses close; with `skipWhenAllowed` it presses skip as soon as skip is offered.
// It reacts `reactionSeconds` after a button appears (measured on the view's clock).

#include "src/standins/mediation/AdViewer.h"

namespace Standins::Mediation {

class ScriptedAdViewer final : public AdViewer {
  public:
    struct Options {
        bool skipWhenAllowed = false;
        bool acceptPlayAgain = true;
        bool clickDownloadBar = false;  // once per view, when the video starts
        double reactionSeconds = 1.0;
    };

    ScriptedAdViewer() = default;
    explicit ScriptedAdViewer(Options options) : options_(options) {}
    [[nodiscard]] const Options& options() const noexcept { return options_; }

    void Watch(AdView& view) override;

  private:
    Options options_;
};

}  // namespace Standins::Mediation

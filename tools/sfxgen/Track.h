#pragma once
// A mono mixing buffer at kSampleRate. Voices add into it; then it is filtered once and turned
// into 16-bit samples normalised to a peak level. A looping track wraps everything that runs past
// its end round to its start, so a loop's tail rings on into its own beginning without a seam.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace SfxGen {

class Track {
  public:
    // A silent track of `length` samples; `loops` selects wrap-around mixing and filtering.
    Track(std::size_t length, bool loops);

    // Adds `value` at sample `index`: wrapped into range when looping, dropped when outside
    // otherwise.
    void Add(std::int64_t index, double value) noexcept;
    // A gentle two-pole low-pass at `cutoffHz` over the whole track (seamless when looping).
    void LowPass(double cutoffHz);
    // The track scaled so that its largest magnitude sits at `peakDbfs` (e.g. −3), rounded to
    // 16-bit samples. A silent track stays silent.
    [[nodiscard]] std::vector<std::int16_t> ToPcm(double peakDbfs) const;

    [[nodiscard]] std::size_t Length() const noexcept { return samples_.size(); }
    [[nodiscard]] bool Loops() const noexcept { return loops_; }

  private:
    void OnePoleStage(double cutoffHz);

    std::vector<double> samples_;
    bool loops_;
};

}  // namespace SfxGen

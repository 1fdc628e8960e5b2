#pragma once
// A two-dimensional array: element [i, j] with i in [0, GetLength(0)) and j in [0, GetLength(1)).
// The board indexes it [column x, row y]. Out-of-range indices throw IndexOutOfRangeError.

#include <cstddef>
#include <vector>

#include "engine/core/Errors.h"

namespace Utilities {

template <class T>
class Array2D {
  public:
    Array2D() = default;
    Array2D(int length0, int length1)
        : length0_(length0 < 0 ? 0 : length0),
          length1_(length1 < 0 ? 0 : length1),
          data_(static_cast<std::size_t>(length0_) * static_cast<std::size_t>(length1_)) {}

    [[nodiscard]] int GetLength(int dimension) const noexcept {
        return dimension == 0 ? length0_ : length1_;
    }
    [[nodiscard]] int Length() const noexcept { return length0_ * length1_; }

    T& operator()(int i, int j) { return data_[Index(i, j)]; }
    const T& operator()(int i, int j) const { return data_[Index(i, j)]; }

    // Row-major storage: element [i, j] is at i * GetLength(1) + j.
    [[nodiscard]] std::vector<T>& raw() noexcept { return data_; }
    [[nodiscard]] const std::vector<T>& raw() const noexcept { return data_; }

  private:
    [[nodiscard]] std::size_t Index(int i, int j) const {
        if (i < 0 || j < 0 || i >= length0_ || j >= length1_) throw Engine::IndexOutOfRangeError();
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(length1_) +
               static_cast<std::size_t>(j);
    }

    int length0_ = 0;
    int length1_ = 0;
    std::vector<T> data_;
};

}  // namespace Utilities

#pragma once
// The board's kinds as plain numbers and bit masks, kept up to date by the writes that change
// them, so that the searches which only need kinds (the hint search, the screen of the chain
// search) read no gem object.
//
// The writes that keep it: a gem taking a cell (BaseGem::SetPosition: the new cell holds it,
// the cell it left, if that still names it, holds a gem standing elsewhere), a gem changing its
// kind or minimum match (BaseGem::SetType, SetMinMatch), a cell emptied (DestroyGems) and a
// new board array (CreateBoard). Anything else that writes the board array (a whole new array
// from outside, a cell written directly) or destroys a gem in its cell is caught by Describes,
// which the readers ask first: they then read the gem objects as before.
//
// Cell indices: `cells` and the masks use y * width + x (as MoveFinder); the gem entries use
// the board array's own order, x * height + y.

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "src/match3/MoveFinder.h"
#include "src/match3/Vector2Int.h"
#include "src/utilities/Array2D.h"

class BaseGem;

class KindGrid {
  public:
    using Bits = MoveFinder::Bits;

    // An empty grid of `width` x `height` cells, none of them holding a gem.
    void Reset(std::int32_t width, std::int32_t height);
    // `gem` no longer stands in `from`, the cell it named, which keeps it as its entry.
    void Leave(const BaseGem& gem, Vector2Int from);
    // `gem` now stands in `cell` of a board array of `width` x `height` (a grid of another
    // size is reset first).
    void Put(const BaseGem& gem, Vector2Int cell, std::int32_t width, std::int32_t height);
    // Leave(gem, from), then Put(gem, cell, width, height), in one call.
    void Move(const BaseGem& gem, Vector2Int from, Vector2Int cell, std::int32_t width,
              std::int32_t height);
    // `gem` changed its kind or minimum match.
    void Refresh(const BaseGem& gem);
    // `cell` was emptied.
    void Clear(Vector2Int cell);

    // True when the grid holds exactly `board`: the same size, every cell's entry the gem the
    // grid recorded there, alive and standing in that cell.
    [[nodiscard]] bool Describes(const Utilities::Array2D<Engine::Ref<BaseGem>>& board) const;
    // The kinds and minimum matches, index y * width + x (valid where Describes holds).
    [[nodiscard]] const MoveFinder::Board& cells() const noexcept { return cells_; }
    // True when `masks()` holds the board: at most 64 cells, every kind in 0 .. 15 and every
    // minimum match 3 or less.
    [[nodiscard]] bool masked() const noexcept;
    [[nodiscard]] const MoveFinder::Masks& masks() const noexcept { return masks_; }
    // The cells (bit y * width + x) whose gem is not of kind Special and stands in a row or
    // column run of its own kind at least its minimum match long: exactly the gems whose match
    // in their cell is valid. Only where Describes holds and the board has at most 64 cells.
    [[nodiscard]] Bits MatchCandidates() const;

  private:
    [[nodiscard]] bool Inside(Vector2Int cell) const noexcept {
        return cell.x >= 0 && cell.y >= 0 && cell.x < cells_.width && cell.y < cells_.height;
    }
    [[nodiscard]] std::size_t EntryOf(Vector2Int cell) const noexcept {
        return static_cast<std::size_t>(cell.x * cells_.height + cell.y);
    }
    [[nodiscard]] std::int32_t CellOf(Vector2Int cell) const noexcept {
        return cell.y * cells_.width + cell.x;
    }
    // Takes the cell's kind and minimum match out of the masks, or puts them in.
    void Unmask(std::int32_t c);
    void Mask(std::int32_t c);
    // The length of the run of `kind` through cell c along `step`, c included.
    [[nodiscard]] std::int32_t RunThrough(std::int32_t c, std::int32_t kind, Vector2Int step) const;

    MoveFinder::Board cells_;
    MoveFinder::Masks masks_;
    // Per entry (board array order): the gem recorded there and whether it stands in the cell.
    std::vector<const BaseGem*> gems_;
    std::vector<std::uint8_t> standing_;
    std::int32_t standingCount_ = 0;
    // True for boards of at most 64 cells, whose cells the masks hold.
    bool masksOn_ = false;
    // Cells whose kind lies outside 0 .. 15 or whose minimum match exceeds 3 (mask boards only).
    Bits unmasked_ = 0;
    // Cells in the masks (standing gems of boards of at most 64 cells).
    Bits inMasks_ = 0;
    // Cells whose gem is of a class that searches its own way (not a plain BaseGem).
    Bits ownWay_ = 0;
};

#pragma once
// The move search on plain numbers: which gems of a full board can be swapped with a
// neighbour to make a match, in the order and with the partners the trial-swap search over the
// board objects finds (HintController).
//
// Why a trial swap reduces to counting: a pair is only tried when the two kinds differ, so the
// gem that moves into its neighbour's cell never runs on into its own former cell (the
// neighbour, of another kind, now stands there), and every other cell its lines cross is
// untouched by the swap. Its match is valid exactly when its minimum match is 1 or less (a
// special gem's is 0) or when the run of its kind through the new cell, counted on the
// unchanged board, reaches its minimum match in either direction.
//
// Two ways to answer, with the same result: FindByMasks works on one 64-bit mask per kind
// (boards of at most 64 cells whose minimum matches are all 3 or less, which covers the game's
// boards); FindByCounting counts runs per cell and direction and takes any board.

#include <array>
#include <cstdint>
#include <vector>

class MoveFinder {
  public:
    // One movable gem: its cell index (y * width + x) and its partners in the order tried.
    struct Move {
        std::int32_t cell = 0;
        std::int32_t partnerCount = 0;
        std::array<std::int32_t, 4> partners{};
        bool operator==(const Move&) const = default;
    };

    // The board's kinds (as the gems' `type` reads) and minimum matches, index y * width + x.
    struct Board {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::vector<std::int32_t> kind;
        std::vector<std::int32_t> minMatch;
        void Resize(std::int32_t w, std::int32_t h);
    };

    // The same board as one bit mask per kind: bit y * width + x is cell (x, y). Only for
    // boards of at most 64 cells whose kinds lie in 0 .. kKinds - 1.
    static constexpr int kKinds = 16;
    using Bits = std::uint64_t;
    struct Masks {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::array<Bits, kKinds> kindCells{};
        // Cells whose minimum match is 1 or less, and those whose minimum match is 2.
        Bits always = 0;
        Bits needTwo = 0;
    };

    // Every movable gem of `board`, in order of first success; `out` is cleared first.
    void Find(const Board& board, std::vector<Move>& out);
    void FindByCounting(const Board& board, std::vector<Move>& out);
    // False (and `out` untouched) when the board is too large or a minimum match exceeds 3.
    bool FindByMasks(const Board& board, std::vector<Move>& out);
    // The same on masks whose minimum matches are all 3 or less (`always`, `needTwo`, else 3).
    static void FindByMasks(const Masks& masks, std::vector<Move>& out);
    // The cells standing in a row or column run of their own kind of at least 2 (`pairs`) and
    // at least 3 (`lines`) gems.
    static void LinedCells(const Masks& masks, Bits& pairs, Bits& lines);

  private:
    void CountRuns(const Board& board);
    [[nodiscard]] bool MakesMatch(const Board& board, std::int32_t from, std::int32_t to) const;
    void Record(std::vector<Move>& out, std::int32_t gem, std::int32_t partner);

    // Per cell: length of the run of its own kind going left, right, down and up (itself
    // included).
    std::vector<std::int32_t> left_, right_, down_, up_;
    // Per cell: index in `out` of its move, or -1.
    std::vector<std::int32_t> moveOf_;
};

// The one puzzle on screen: ten tiles, ten slots and five equations, and the dealing of a new one.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/puzzle.h"
#include "core/random_source.h"

namespace corvil {

// Every position and size is in twips, in the main window's client area.
struct Board {
    std::array<float, kTileCount> tileLeft{};
    std::array<float, kTileCount> tileTop{};
    std::array<std::int32_t, kTileCount> homeX{};
    std::array<std::int32_t, kTileCount> homeY{};

    std::array<float, kSlotCount> slotLeft{};
    std::array<float, kSlotCount> slotTop{};
    std::array<float, kSlotCount> slotWidth{};
    std::array<float, kSlotCount> slotHeight{};
    // "" for an empty slot, else the index of the tile standing in it as one digit.
    std::array<std::string, kSlotCount> slotText{};

    std::array<std::string, kEquationCount> opText{};
    std::array<std::string, kEquationCount> resultText{};
    std::string instructionText;
    // The puzzle the operators and results were made from.
    Puzzle puzzle;
    // Counts the puzzles dealt: the moves made on one puzzle are no moves on the next.
    std::uint64_t puzzlesDealt = 0;
};

struct TileHome {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct SlotRect {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

// Gives the board its fixed geometry, once, and puts every tile at its home.
void SetUpBoard(Board& board, const std::array<TileHome, kTileCount>& homes,
                const std::array<SlotRect, kSlotCount>& slotRects);

// Puts `puzzle` on the board, whose arrangement is a permutation of 0..9: the instruction, its
// operators and results; every slot ends empty and every tile at its home.
void LayPuzzle(Board& board, const Puzzle& puzzle);

// Deals a new puzzle from 47 draws (DrawPuzzle) and lays it.
void NewQuestion(Board& board, RandomSource& random);

}  // namespace corvil

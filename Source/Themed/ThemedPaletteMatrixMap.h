// Two-way map between the cells of a palette's matrix and its entries. A cell index numbers the
// cells row by row (row × columns + column), as the matrix does; the entries fill the cells row
// first or column first, so the two numberings differ. Out-of-range arguments report a debug
// assertion and answer -1 (or the pair -1, -1) instead of indexing outside the grid.
#pragma once

#include <cstdint>
#include <vector>

struct ThemedPaletteMatrixPair
{
    int32_t row = -1;
    int32_t col = -1;
    bool operator==(const ThemedPaletteMatrixPair&) const = default;
};

class ThemedPaletteMatrixMap
{
public:
    void Reset(int32_t rows, int32_t cols);
    void AddMap(ThemedPaletteMatrixPair pair, int32_t macroIndex);

    int32_t Rows() const { return mRows; }
    int32_t Cols() const { return mCols; }

    int32_t MatrixPairToMatrixIndex(ThemedPaletteMatrixPair pair) const;
    ThemedPaletteMatrixPair MatrixIndexToMatrixPair(int32_t matrixIndex) const;
    int32_t MatrixIndexToMacroIndex(int32_t matrixIndex) const;
    int32_t MacroIndexToMatrixIndex(int32_t macroIndex) const;
    int32_t MatrixPairToMacro(ThemedPaletteMatrixPair pair) const;
    ThemedPaletteMatrixPair MacroIndexToMatrixPair(int32_t macroIndex) const;

private:
    int32_t mRows = 0;
    int32_t mCols = 0;
    // Indexed by cell and by entry (both below rows × columns); -1 where nothing is mapped.
    std::vector<int32_t> mMatrixToMacroMap;
    std::vector<int32_t> mMacroToMatrixMap;
};

#include "Themed/ThemedPaletteMatrixMap.h"

#include "XCAF/XErrorHandler.h"

namespace
{
// Reports the failed condition; the caller answers "unmapped" instead of going on with it.
bool Holds(bool condition, const char* text)
{
    if (!condition)
        QVAssertText(false, text);
    return condition;
}
} // namespace

void ThemedPaletteMatrixMap::Reset(int32_t rows, int32_t cols)
{
    mRows = rows;
    mCols = cols;
    const size_t cells = rows > 0 && cols > 0 ? size_t(rows) * size_t(cols) : 0;
    mMatrixToMacroMap.assign(cells, -1);
    mMacroToMatrixMap.assign(cells, -1);
}

void ThemedPaletteMatrixMap::AddMap(ThemedPaletteMatrixPair pair, int32_t macroIndex)
{
    if (!Holds(macroIndex >= 0, "macroIndex >= 0") ||
        !Holds(int64_t(macroIndex) < int64_t(mRows) * mCols, "macroIndex < mRows * mCols"))
        return;
    const int32_t matrixIndex = MatrixPairToMatrixIndex(pair);
    if (matrixIndex < 0)
        return;
    if (!Holds(mMacroToMatrixMap[size_t(macroIndex)] < 0, "mMacroToMatrixMap.find(macroIndex) == end") ||
        !Holds(mMatrixToMacroMap[size_t(matrixIndex)] < 0, "mMatrixToMacroMap.find(matrixIndex) == end"))
        return;
    mMatrixToMacroMap[size_t(matrixIndex)] = macroIndex;
    mMacroToMatrixMap[size_t(macroIndex)] = matrixIndex;
}

int32_t ThemedPaletteMatrixMap::MatrixPairToMatrixIndex(ThemedPaletteMatrixPair pair) const
{
    if (!Holds(mRows > 0, "mRows > 0") || !Holds(mCols > 0, "mCols > 0") ||
        !Holds(0 <= pair.row, "0 <= matrixPair.row") || !Holds(pair.row < mRows, "matrixPair.row < mRows") ||
        !Holds(0 <= pair.col, "0 <= matrixPair.col") || !Holds(pair.col < mCols, "matrixPair.col < mCols"))
        return -1;
    return pair.row * mCols + pair.col;
}

ThemedPaletteMatrixPair ThemedPaletteMatrixMap::MatrixIndexToMatrixPair(int32_t matrixIndex) const
{
    if (!Holds(mRows > 0, "mRows > 0") || !Holds(mCols > 0, "mCols > 0") ||
        !Holds(matrixIndex >= 0, "matrixIndex >= 0") ||
        !Holds(int64_t(matrixIndex) < int64_t(mRows) * mCols, "matrixIndex < mRows * mCols"))
        return {};
    return {matrixIndex / mCols, matrixIndex % mCols};
}

int32_t ThemedPaletteMatrixMap::MatrixIndexToMacroIndex(int32_t matrixIndex) const
{
    return matrixIndex >= 0 && size_t(matrixIndex) < mMatrixToMacroMap.size() ? mMatrixToMacroMap[size_t(matrixIndex)]
                                                                                : -1;
}

int32_t ThemedPaletteMatrixMap::MacroIndexToMatrixIndex(int32_t macroIndex) const
{
    return macroIndex >= 0 && size_t(macroIndex) < mMacroToMatrixMap.size() ? mMacroToMatrixMap[size_t(macroIndex)]
                                                                              : -1;
}

int32_t ThemedPaletteMatrixMap::MatrixPairToMacro(ThemedPaletteMatrixPair pair) const
{
    const int32_t matrixIndex = MatrixPairToMatrixIndex(pair);
    return matrixIndex < 0 ? -1 : MatrixIndexToMacroIndex(matrixIndex);
}

ThemedPaletteMatrixPair ThemedPaletteMatrixMap::MacroIndexToMatrixPair(int32_t macroIndex) const
{
    const int32_t matrixIndex = MacroIndexToMatrixIndex(macroIndex);
    return matrixIndex < 0 ? ThemedPaletteMatrixPair{} : MatrixIndexToMatrixPair(matrixIndex);
}

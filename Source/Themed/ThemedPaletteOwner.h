// The window that shows a palette's content, as the content sees it. The palette windows sit
// above the content and implement this, so the content asks which letter to highlight and tells
// of every action it runs without knowing the window classes. Main thread only.
#pragma once

#include <cstdint>

#include <QString>

class ThemedPaletteController;

class ThemedPaletteOwner
{
public:
    // No letter of the name is highlighted.
    static constexpr int64_t kNotFound = INT64_MAX;

    // The position in `name` of the letter that the window's typing selects; kNotFound for none.
    virtual int64_t highlightLetterForName(const QString& name) = 0;
    // The content ran (or opened) the entry of a cell.
    virtual void ActionWasPerformed(ThemedPaletteController* content) = 0;

protected:
    ~ThemedPaletteOwner() = default;
};

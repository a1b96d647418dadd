// Hands out the lines of a text one at a time, without their line breaks. A CR LF pair is one
// break, and so is a lone CR or a lone LF. A text that ends with a break has no empty last line.
#pragma once

#include <optional>

#include <QString>

class LinesIn
{
public:
    // Without a text (nullopt) every read is a programming error and answers nothing.
    explicit LinesIn(std::optional<QString> text);

    // The next line that is not blank (unless blank lines are included); nullopt at the end.
    std::optional<QString> nextObject();
    // The next line, blank or not; nullopt at the end.
    std::optional<QString> nextLine();

    bool includeBlank() const { return mIncludeBlank; }
    void setIncludeBlank(bool includeBlank) { mIncludeBlank = includeBlank; }

private:
    std::optional<QString> mText;
    qsizetype mPosition = 0;
    bool mIncludeBlank = false;
};

#include "Utility/Text/LinesIn.h"

#include "XCAF/XErrorHandler.h"

LinesIn::LinesIn(std::optional<QString> text) : mText(std::move(text)) {}

std::optional<QString> LinesIn::nextLine()
{
    if (!mText)
    {
        QVAssertText(false, "mString");
        return std::nullopt;
    }
    const qsizetype length = mText->size();
    if (mPosition >= length)
        return std::nullopt;
    // A scan for the first CR or LF finds what the pattern "\r\n|\r|\n" finds, at a fraction of
    // the cost of a regular expression per line.
    const QChar* data = mText->constData();
    qsizetype end = mPosition;
    while (end < length && data[end] != u'\r' && data[end] != u'\n')
        ++end;
    QString line = mText->sliced(mPosition, end - mPosition);
    if (end >= length)
        mPosition = length;
    else if (data[end] == u'\r' && end + 1 < length && data[end + 1] == u'\n')
        mPosition = end + 2;
    else
        mPosition = end + 1;
    return line;
}

std::optional<QString> LinesIn::nextObject()
{
    std::optional<QString> line = nextLine();
    while (!mIncludeBlank && line && line->isEmpty())
        line = nextLine();
    return line;
}

#include "Utility/Tokens/BracketedStrings.h"

#include <vector>

#include "XCAF/XErrorHandler.h"

namespace
{
bool IsLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}
} // namespace

const BracketedStrings::BracketSet& BracketedStrings::CalculationBrackets()
{
    static const BracketSet set{QStringLiteral("(["), QStringLiteral(")]")};
    return set;
}

const BracketedStrings::BracketSet& BracketedStrings::JSONBrackets()
{
    static const BracketSet set{QStringLiteral("([{"), QStringLiteral(")]}")};
    return set;
}

QChar BracketedStrings::OpenToClosingBracket(QChar opening)
{
    switch (opening.unicode())
    {
    case u'(':
        return u')';
    case u'<':
        return u'>';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'\u00AB':
        return u'\u00BB';
    default:
        QVAssertMessage(false, "unknown opening bracket");
        return opening;
    }
}

QVRange BracketedStrings::GetBracketedRange(const QString& text, qsizetype start, QChar terminator,
                                            const BracketSet& brackets)
{
    const qsizetype length = text.size();
    if (start < 0 || start > length)
        return kQVNoRange;
    qsizetype first = start;
    bool sawOpening = false;
    for (; first < length; ++first)
    {
        const QChar c = text[first];
        if (c == terminator)
            break;
        if (IsLineBreak(c))
            return kQVNoRange;
        sawOpening = sawOpening || brackets.opening.contains(c);
    }
    if (first == length)
        return kQVNoRange;
    const QVRange firstRange(start, first - start + 1);
    if (!sawOpening)
        return firstRange;

    // The argument may run past the first terminator when that one sits inside brackets.
    std::vector<QChar> expected;
    for (qsizetype i = start; i < length; ++i)
    {
        const QChar c = text[i];
        if (IsLineBreak(c))
            break;
        if (c == terminator && expected.empty())
            return QVRange(start, i - start + 1);
        if (const qsizetype open = brackets.opening.indexOf(c); open >= 0)
            expected.push_back(brackets.closing[open]);
        else if (brackets.closing.contains(c))
        {
            if (expected.empty() || expected.back() != c)
                break;
            expected.pop_back();
        }
    }
    return firstRange;
}

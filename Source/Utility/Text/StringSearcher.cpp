#include "Utility/Text/StringSearcher.h"

#include <QRegularExpression>

#include "Utility/Text/StringSearchee.h"

namespace
{

const QString kAllTerm = QStringLiteral("all:");

// Sizes, times and the enabled state are for the language's own terms, not for plain words.
bool IsText(StringSearchee::ElementKind kind)
{
    using Kind = StringSearchee::ElementKind;
    switch (kind)
    {
    case Kind::Size:
    case Kind::Created:
    case Kind::Modified:
    case Kind::Used:
    case Kind::Enabled:
        return false;
    default:
        return true;
    }
}

} // namespace

StringSearcher::StringSearcher(const QString& searchString)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    mTerms = searchString.split(whiteSpace, Qt::SkipEmptyParts);
}

bool StringSearcher::MatchesAll() const
{
    if (mTerms.isEmpty())
        return false;
    for (const QString& term : mTerms)
        if (term.compare(kAllTerm, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

bool StringSearcher::Matches(const StringSearchee& searchee)
{
    if (mTerms.isEmpty())
        return false;
    for (const QString& term : mTerms)
    {
        if (term.compare(kAllTerm, Qt::CaseInsensitive) == 0)
            continue;
        bool found = false;
        for (const StringSearchee::Element& element : searchee.Elements())
        {
            if (IsText(element.kind) && element.text.contains(term, Qt::CaseInsensitive))
            {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

#include "Macros/MMacroText.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVDisplayText.h"

namespace MMacroText
{

int LocalizedStandardCompare(const QString& a, const QString& b)
{
    const int c = QVLocalizedStandardCompare(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString CleanName(const QString& name)
{
    return qvr::qvr_cleanName(name);
}

bool IsMatchedByRegex(const QString& text, const QString& pattern, bool caseInsensitive)
{
    return qvr::isMatchedByRegex(text, pattern, caseInsensitive ? kQVRegexCaseInsensitive : kQVRegexNoOptions);
}

QString WithoutSortingCharacters(const QString& text)
{
    return qvr::stringWithoutSortingCharacters(text);
}

} // namespace MMacroText

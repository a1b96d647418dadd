#include "Macros/WindowTitles.h"

#include "Macros/MMacroText.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{

const QString kBrowserSuffix = QStringLiteral(" - Google Chrome");

QString WithoutBrowserSuffix(const QString& title)
{
    return title.endsWith(kBrowserSuffix) ? title.chopped(kBrowserSuffix.size()) : title;
}

} // namespace

bool WindowTitleIsCaseInsensitiveEqual(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b)
        return !a && !b;
    return qvr::qvr_localizedCaseInsensitiveIsEqualToString(WithoutBrowserSuffix(*a), WithoutBrowserSuffix(*b));
}

bool WindowTitleIsEqual(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b)
        return !a && !b;
    return WithoutBrowserSuffix(*a) == WithoutBrowserSuffix(*b);
}

bool WindowTitleIsMatchedByRegex(const std::optional<QString>& title, const QString& pattern)
{
    if (!title || pattern.isEmpty())
        return false;
    if (MMacroText::IsMatchedByRegex(*title, pattern, true))
        return true;
    const QString stripped = WithoutBrowserSuffix(*title);
    return stripped.size() != title->size() && MMacroText::IsMatchedByRegex(stripped, pattern, true);
}

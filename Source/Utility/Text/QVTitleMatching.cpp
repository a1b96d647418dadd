#include "Utility/Text/QVTitleMatching.h"

#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"

namespace qvr
{

QString canonicalOrderMenuGlyphs(const QString& text)
{
    if (text.isEmpty() || !isMatchedByRegex(text, QStringLiteral(u"[⌥⇧⌘⌃][⌥⇧⌘⌃]")))
        return text;
    const QString swap = QStringLiteral("$2$1");
    QString result =
        stringByReplacingOccurrencesOfRegex(text, QStringLiteral(u"([⌥⇧⌘]+)(⌃)"), swap, kQVRegexNoOptions);
    result =
        stringByReplacingOccurrencesOfRegex(result, QStringLiteral(u"([⇧⌘]+)(⌥)"), swap, kQVRegexNoOptions);
    result =
        stringByReplacingOccurrencesOfRegex(result, QStringLiteral(u"([⌘]+)(⇧)"), swap, kQVRegexNoOptions);
    return result;
}

QString stringBySimplifyingDotDotDot(const QString& text)
{
    QString result = text;
    result.replace(QLatin1String("..."), SystemDefinedKeys::GetNSEllipsis());
    result = stringByReplacingOccurrencesOfRegex(
        result, QStringLiteral(u"\"|“|”|«[ \u00A0]*|[ \u00A0]*»|'|‘|’"), QStringLiteral("'"));
    return result.normalized(QString::NormalizationForm_D);
}

bool equalToStringIgnoringDotDotDot(const QString& text, const QString& other)
{
    return stringBySimplifyingDotDotDot(text) == stringBySimplifyingDotDotDot(other);
}

bool equalToStringAllowingOrAndIgnoringDotDotDot(const QString& text, const QString& other)
{
    if (equalToStringIgnoringDotDotDot(text, other))
        return true;
    if (!other.contains(QLatin1Char('|')))
        return false;
    const QString simplified = stringBySimplifyingDotDotDot(text);
    for (const QString& part : other.split(QLatin1Char('|')))
        if (simplified == stringBySimplifyingDotDotDot(part))
            return true;
    return false;
}

bool vaguelyEqualToString(const QString& text, const QString& other)
{
    if (other.startsWith(QLatin1Char('^')))
        return isMatchedByRegex(text, other);
    return equalToStringAllowingOrAndIgnoringDotDotDot(text, other);
}

bool containsStringIgnoringDotDotDot(const QString& text, const QString& other)
{
    // The platform's search never finds the empty text.
    if (other.isEmpty())
        return false;
    const QString& ellipsis = SystemDefinedKeys::GetNSEllipsis();
    QString haystack = text;
    QString needle = other;
    haystack.replace(QLatin1String("..."), ellipsis);
    needle.replace(QLatin1String("..."), ellipsis);
    return haystack.contains(needle);
}

} // namespace qvr

#include "MFramework/ElementSupport.h"

#include "Utility/Text/QVBasicStringExtension.h"

namespace ElementSupport
{
QString ExpandTokens(const QString& text, TokenTextProcessingModeType mode)
{
    // Without a context nothing but "%" starts a token, and "\\" an escape in the normal mode.
    const bool plain = mode == kNormal ? !text.contains(u'%') && !text.contains(u'\\') : !text.contains(u'%');
    if (plain || mode == kNothing)
        return text;
    return TokenText::GetResult(text, {.mode = mode});
}

QString LocalizedText(const char* key)
{
    return qvr::localized(QLatin1StringView(key));
}

int CompareText(const QString& a, const QString& b)
{
    const int order = QVLocalizedStandardCompare(a, b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
} // namespace ElementSupport

#include "Utility/Tokens/TokenText.h"

#include <atomic>

#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
bool NeedsExpansion(const QString& text, bool escapes)
{
    return text.contains(QLatin1Char('%')) || (escapes && text.contains(QLatin1Char('\\')));
}

void NoteNotExpanded()
{
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        QVLog("always", "Token expansion is not available on this system; texts with tokens are used as typed");
}
} // namespace

namespace TokenText
{

QString GetResult(const QString& text, float* timeSaved, bool allTokens, ConcealPasswords conceal,
                  const QVariantMap* context)
{
    return GetResult(text, timeSaved, allTokens ? kNormal : kTextTokensOnly, conceal, context);
}

QString GetResult(const QString& text, float* timeSaved, TokenTextProcessingModeType mode, ConcealPasswords,
                  const QVariantMap*)
{
    if (timeSaved)
        *timeSaved = 0;
    if (mode != kNothing && NeedsExpansion(text, mode == kNormal))
        NoteNotExpanded();
    return text;
}

void SaveProcessingModeToDictionary(QVariantMap& dictionary, TokenTextProcessingModeType mode, const QString& key)
{
    if (mode == kNormal)
        return;
    const QString name = kTokenTextProcessingModes.StoredName(mode);
    if (name.isNull())
    {
        QVAssertMessage(false, "unknown processing mode");
        return;
    }
    dictionary.insert(key, name);
}

TokenTextProcessingModeType GetProcessingModeFromDictionary(const QVariantMap& dictionary, const QString& key)
{
    return kTokenTextProcessingModes.Read(dictionary.value(key));
}

QString Quote(const QString& text, bool backslashesToo)
{
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text)
    {
        result.append(c);
        if (c == QLatin1Char('%') || (backslashesToo && c == QLatin1Char('\\')))
            result.append(c);
    }
    return result;
}

} // namespace TokenText

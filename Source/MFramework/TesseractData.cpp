#include "MFramework/TesseractData.h"

namespace TesseractData
{
QString FullNameDisplayTitleForLanguage(const QString& language)
{
    return language;
}

QString UpdateToDefaultValues(bool reset, const QString& language)
{
    if (!reset && !language.isEmpty())
        return language;
    return QStringLiteral("eng");
}
} // namespace TesseractData

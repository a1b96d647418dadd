#include "EditorKit/ScriptFonts.h"

#include <array>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#include "Defines/LargeText.h"

namespace
{
constexpr std::array<const char*, QVPreferences::kScriptFontTypeCount> kScriptFontTypeNames = {
    "Normal", "Shell", "AppleScript", "JavaScript", "Swift", "HTML", "JSON", "Comment", "Fixed",
};
constexpr double kScriptFontDefaultSize = 13;

QFont StandardScriptFont(double size)
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(LargeText::Scale(float(size)));
    return font;
}
} // namespace

namespace QVPreferences
{
std::optional<PreferenceID> ScriptFontPreferenceID(int32_t type)
{
    if (type < 0 || type >= kScriptFontTypeCount)
        return std::nullopt;
    return PreferenceID{QString::fromLatin1(kEditorDomain),
                        QStringLiteral("Font-") + QLatin1String(kScriptFontTypeNames[size_t(type)])};
}

QFont ScriptFont(int32_t type)
{
    const std::optional<PreferenceID> id = ScriptFontPreferenceID(type);
    QString value = id ? Get(*id, QString()) : QString();
    if (value.isEmpty() && type == kScriptFontFixed)
        value = QStringLiteral("FIXED");
    if (value.isEmpty() && type != kScriptFontNormal)
        return ScriptFont(kScriptFontNormal);
    const QStringList fields = value.split(u':');
    if (value.isEmpty() || fields.size() > 2)
        return StandardScriptFont(kScriptFontDefaultSize);
    double size = fields.size() == 2 ? fields[1].trimmed().toDouble() : 0;
    if (size < 5)
        size = kScriptFontDefaultSize;
    const QString& designator = fields[0];
    QFont font;
    if (designator == QLatin1String("USER"))
        font = QGuiApplication::font();
    else if (designator == QLatin1String("FIXED"))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    else if (designator == QLatin1String("SYSTEM"))
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    else if (QFontDatabase::hasFamily(designator))
        font = QFont(designator);
    else
        return StandardScriptFont(kScriptFontDefaultSize);
    font.setPointSizeF(LargeText::Scale(float(size)));
    return font;
}
} // namespace QVPreferences

#include "Actions/Screen/ADarkMode.h"

#include <QStandardPaths>

#include "Actions/Sources/SyncNSTask.h"
#include "Defines/QVAppearance.h"
#include "MFramework/QVIconRegistry.h"
#include "MFramework/XIcon.h"
#include "Platform/EngineEnvironment.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

const QString ADarkMode::kSchema = QStringLiteral("org.gnome.desktop.interface");
const QString ADarkMode::kSchemeKey = QStringLiteral("color-scheme");

namespace
{
const QString kDarkModeActionKey = QStringLiteral("DarkModeAction");
const QString kSource = QStringLiteral("Action");

QString Name(DarkModeActionType action)
{
    return QString::fromLatin1(kDarkModeActionTypeNames[int(action)]);
}

// gsettings through its argument vector (nothing of ours is ever read as a command), found on
// the search path the engine's children get; none when it is not there.
std::optional<QString> GSettings(const QStringList& arguments)
{
    const QStringList path =
        Platform::EngineEnvironment::Value(QStringLiteral("PATH")).value_or(QString()).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"), path);
    if (program.isEmpty())
        return std::nullopt;
    return SyncNSTask::StringFromTask(program, arguments);
}
} // namespace

QV_DEFINE_ACTION_MAKER(ADarkMode)
{
    Q_UNUSED(kind);
    return std::make_unique<ADarkMode>();
}

const PlistFields<ADarkMode>& ADarkMode::Fields()
{
    static const PlistFields<ADarkMode> fields{};
    return fields;
}

void ADarkMode::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kDarkModeActionKey, Name(mAction));
}

void ADarkMode::LoadOtherKeys(const QVariantMap& dictionary)
{
    const std::optional<DarkModeActionType> action = kDarkModeActionTypes.Find(dictionary.value(kDarkModeActionKey));
    if (!action)
        throw XException(QStringLiteral("good"), __FILE__, __LINE__);
    mAction = *action;
}

QString ADarkMode::InternalGetActionDescriptionString() const
{
    return GetNewActionTitle();
}

QString ADarkMode::GetNewActionTitle() const
{
    return qvr::localized(QStringLiteral("qvDarkMode%1TitleFormat").arg(Name(mAction)));
}

QString ADarkMode::GetWikiActionTitle() const
{
    return qvr::localized(int(mAction) <= int(DarkModeActionType::Toggle) ? QStringLiteral("qvDarkModeDarkTitleFormat")
                                                                         : QStringLiteral("qvDarkModeQVDarkTitleFormat"));
}

XIcon ADarkMode::GetActionDescriptionXIcon() const
{
    return XIcon(int(mAction) <= int(DarkModeActionType::Toggle) ? QVIconRegistry::kPreferencePane
                                                                 : QVIconRegistry::kQuavrel);
}

QStringList ADarkMode::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("dark"), QStringLiteral("light"), QStringLiteral("toggle"), QStringLiteral("mode"),
            QStringLiteral("appearance")};
}

void ADarkMode::SetDesktopAppearance()
{
    // Only GNOME-family desktops keep the setting; elsewhere the key is not there.
    const std::optional<QString> current = GSettings({QStringLiteral("get"), kSchema, kSchemeKey});
    if (!current || current->trimmed().isEmpty())
    {
        RecordFailure(QStringLiteral("Switching the system appearance is not available on this system"));
        return;
    }
    bool dark = mAction == DarkModeActionType::Dark;
    if (mAction == DarkModeActionType::Toggle)
        dark = !current->contains(QStringLiteral("prefer-dark"));
    if (!GSettings({QStringLiteral("set"), kSchema, kSchemeKey,
                    dark ? QStringLiteral("prefer-dark") : QStringLiteral("default")}))
        RecordFailure(QStringLiteral("Switching the system appearance is not available on this system"));
}

float ADarkMode::DoAction()
{
    switch (mAction)
    {
    case DarkModeActionType::Light:
    case DarkModeActionType::Dark:
    case DarkModeActionType::Toggle:
        SetDesktopAppearance();
        break;
    case DarkModeActionType::QVSystem:
        QVAppearance::SetPreference(QVAppearancePreference::System, kSource);
        break;
    case DarkModeActionType::QVLight:
        QVAppearance::SetPreference(QVAppearancePreference::Light, kSource);
        break;
    case DarkModeActionType::QVDark:
        QVAppearance::SetPreference(QVAppearancePreference::Dark, kSource);
        break;
    case DarkModeActionType::QVToggle:
        QVAppearance::ToggleDarkModePreference(kSource);
        break;
    }
    return 2;
}

#include "Actions/Notifications/ANotification.h"

#include "Platform/DesktopNotifications.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"

namespace
{
QString DefaultTitle()
{
    return qvr::localized(QStringLiteral("kNotificationDefaultTitle"));
}
QString DefaultSubtitle()
{
    return qvr::localized(QStringLiteral("kNotificationDefaultSubtitle"));
}
QString DefaultText()
{
    return qvr::localized(QStringLiteral("kNotificationDefaultText"));
}
} // namespace

QV_DEFINE_ACTION_MAKER(ANotification)
{
    Q_UNUSED(kind);
    return std::make_unique<ANotification>();
}

ANotification::ANotification()
{
    TakeFieldDefaults();
}

const PlistFields<ANotification>& ANotification::Fields()
{
    // The localisation tables never change while the process runs.
    static const PlistFields<ANotification> fields{
        PlistKey<&ANotification::mTitle>(QStringLiteral("Title"), DefaultTitle(), PlistWrite::Always),
        PlistKey<&ANotification::mSubtitle>(QStringLiteral("Subtitle"), DefaultSubtitle(), PlistWrite::Always),
        PlistKey<&ANotification::mText>(QStringLiteral("Text"), DefaultText(), PlistWrite::Always),
        PlistKey<&ANotification::mSoundName>(QStringLiteral("SoundName"), QString(), PlistWrite::Always),
    };
    return fields;
}

QString ANotification::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("hkNotificationTitle")), mTitle);
}

void ANotification::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mTitle);
    searchee.Add(mSubtitle);
    searchee.Add(mText);
    searchee.Add(mSoundName);
}

Platform::DesktopNotification ANotification::Compose(const QString& title, const QString& subtitle,
                                                     const QString& text, const QString& soundName)
{
    Platform::DesktopNotification notification{title, subtitle.isEmpty() ? text : subtitle + u'\n' + text};
    notification.soundName = soundName;
    return notification;
}

float ANotification::DoAction()
{
    float titleSaved = 0;
    float subtitleSaved = 0;
    float textSaved = 0;
    const QString title = TokenText::GetResult(mTitle, {.timeSaved = &titleSaved});
    const QString subtitle = TokenText::GetResult(mSubtitle, {.timeSaved = &subtitleSaved});
    const QString text = TokenText::GetResult(mText, {.timeSaved = &textSaved});
    Platform::DesktopNotifications::Notify(Compose(title, subtitle, text, mSoundName));
    return titleSaved + subtitleSaved + textSaved + 10;
}

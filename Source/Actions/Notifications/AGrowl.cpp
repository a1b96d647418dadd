#include "Actions/Notifications/AGrowl.h"

#include "Actions/Notifications/ANotification.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kGrowlTitleKey = QStringLiteral("Title");
const QString kGrowlTextKey = QStringLiteral("Text");
} // namespace

QV_DEFINE_ACTION_MAKER(AGrowl)
{
    Q_UNUSED(kind);
    return std::make_unique<AGrowl>();
}

const PlistFields<AGrowl>& AGrowl::Fields()
{
    static const PlistFields<AGrowl> fields{
        PlistKey<&AGrowl::mText>(kGrowlTextKey, QString(), PlistWrite::Always),
    };
    return fields;
}

void AGrowl::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (const std::optional<QString> title = PlistString(dictionary.value(kGrowlTitleKey)))
        mTitle = *title;
    if (!PlistIsString(dictionary.value(kGrowlTextKey)))
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Text\"), newText )"));
}

void AGrowl::SaveToDictionary(QVariantMap& dictionary) const
{
    // A loaded Growl action has already become a Display Notification.
    QVAssertFailed("AGrowl::SaveToDictionary");
    dictionary.insert(kGrowlTitleKey, mTitle.value_or(QString()));
    dictionary.insert(kGrowlTextKey, mText);
}

HBaseAction* AGrowl::CleanActionAfterInitialization(const QVariantMap& dictionary)
{
    auto* notification = new ANotification();
    notification->ResetBaseProperties(dictionary);
    if (mTitle)
        notification->SetTitle(*mTitle);
    notification->SetText(mText);
    return notification;
}

float AGrowl::DoAction()
{
    QVAssertFailed("AGrowl::DoAction");
    return 0;
}

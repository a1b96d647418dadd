#include "Actions/Web/AOpen1Password.h"

#include "MFramework/OnePassword.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"

QV_DEFINE_ACTION_MAKER(AOpen1Password)
{
    Q_UNUSED(kind);
    return std::make_unique<AOpen1Password>();
}

const PlistFields<AOpen1Password>& AOpen1Password::Fields()
{
    static const PlistFields<AOpen1Password> fields{
        PlistKey<&AOpen1Password::mBookmarkUID>(QStringLiteral("BookmarkUID"), QString(),
                                                PlistWrite::IfNotEmpty),
        PlistKey<&AOpen1Password::mOpenURL>(QStringLiteral("OpenURL"), QString(), PlistWrite::IfNotEmpty),
    };
    return fields;
}

QString AOpen1Password::InternalGetActionDescriptionString() const
{
    QString name = QStringLiteral("None Selected");
    if (!mBookmarkUID.isEmpty())
    {
        const auto entry = OnePassword::Get(mBookmarkUID);
        name = entry && !entry->name.isEmpty() ? entry->name : QStringLiteral("Unknown");
    }
    return QVFormat(qvr::localized(QStringLiteral("qvOpen1PasswordTitleFormat")), name);
}

float AOpen1Password::DoAction()
{
    const auto entry = OnePassword::Get(mBookmarkUID);
    if (!entry)
        ThisActionFailed(QVFormat("Open 1Password Bookmark failed for missing entry %@", mBookmarkUID));
    else if (OpenURLIsView(mOpenURL))
    {
        if (!entry->view())
            ThisActionFailed(QVFormat("Open 1Password Bookmark failed for %@", entry->name));
    }
    else if (OpenURLIsDefault(mOpenURL))
    {
        if (!entry->open())
            ThisActionFailed(QVFormat("Open 1Password Bookmark failed for %@ for default url", entry->name));
    }
    else if (!entry->open(mOpenURL))
        ThisActionFailed(QVFormat("Open 1Password Bookmark failed for %@ for url %@", entry->name, mOpenURL));
    return 5;
}

#include "Actions/EngineControl/AApplicationsPaletteToggle.h"

#include "Defines/QVPreferences.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
const QString kActionKey = QStringLiteral("Action");
} // namespace

QV_DEFINE_ACTION_MAKER(AApplicationsPaletteToggle)
{
    Q_UNUSED(kind);
    return std::make_unique<AApplicationsPaletteToggle>();
}

const PlistFields<AApplicationsPaletteToggle>& AApplicationsPaletteToggle::Fields()
{
    static const PlistFields<AApplicationsPaletteToggle> fields{
        PlistKey<&AApplicationsPaletteToggle::mAction>(kActionKey, kApplicationsPaletteActionTypes,
                                                       PlistWrite::Always),
    };
    return fields;
}

QString AApplicationsPaletteToggle::GetActionTitle() const
{
    return qvr::localized(kApplicationsPaletteActionTypes.StoredName(mAction) +
                          QStringLiteral("ApplicationsPaletteActionTitle"));
}

float AApplicationsPaletteToggle::DoAction()
{
    const bool show = mAction == kApplicationsPaletteToggle
                          ? !QVPreferences::Get(QVPreferences::kShowApplicationsPaletteID)
                          : mAction == kApplicationsPaletteShow;
    QVLog("ApplicationsPalette", "Change Applications Palette action changed Applications Palette to %d",
          show ? 1 : 0);
    QVPreferences::SetBoolean(QVPreferences::kShowApplicationsPaletteID, show);
    XNotificationCenter::PostNotification(
        QStringLiteral("QV_ShowApplicationsPaletteChanged"),
        QVariantMap{{QStringLiteral("Show"), show}, {QStringLiteral("From"), QStringLiteral("Action")}},
        true);
    return 2;
}

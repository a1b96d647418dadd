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

void AApplicationsPaletteToggle::SaveToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kActionKey, kApplicationsPaletteActionTypes.StoredName(mAction));
}

void AApplicationsPaletteToggle::InitializeFromDictionary(const QVariantMap& dictionary)
{
    mAction = kApplicationsPaletteActionTypes.Read(dictionary.value(kActionKey));
}

std::unique_ptr<HBaseAction> AApplicationsPaletteToggle::Clone() const
{
    return std::make_unique<AApplicationsPaletteToggle>(*this);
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

#include "Actions/System/ASetNetworkLocation.h"

#include "MFramework/NetworkLocation.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/TokenText.h"

QV_DEFINE_ACTION_MAKER(ASetNetworkLocation)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetNetworkLocation>();
}

const PlistFields<ASetNetworkLocation>& ASetNetworkLocation::Fields()
{
    static const PlistFields<ASetNetworkLocation> fields{
        PlistKey<&ASetNetworkLocation::mLocation>(QStringLiteral("NetworkLocation"), QString(""), PlistWrite::Always),
    };
    return fields;
}

QString ASetNetworkLocation::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvSetNetworkLocationFormat")), mLocation);
}

float ASetNetworkLocation::DoAction()
{
    float timeSaved = 0;
    NetworkLocation::Set(TokenText::GetResult(mLocation, {.timeSaved = &timeSaved}));
    return timeSaved;
}

void ASetNetworkLocation::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    if (forNewAction || mLocation.isEmpty())
        mLocation = NetworkLocation::Get();
}

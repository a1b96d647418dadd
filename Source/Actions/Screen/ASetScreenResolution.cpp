#include "Actions/Screen/ASetScreenResolution.h"

#include <cmath>

#include "MFramework/ScreenInfo.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"

QV_DEFINE_ACTION_MAKER(ASetScreenResolution)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetScreenResolution>();
}

const PlistFields<ASetScreenResolution>& ASetScreenResolution::Fields()
{
    static const PlistFields<ASetScreenResolution> fields{
        PlistKey<&ASetScreenResolution::mScreen>(QStringLiteral("Screen"), QString(""), PlistWrite::Always)
            .ForNew(QStringLiteral("SCREENINDEX(Main)")),
        PlistKey<&ASetScreenResolution::mResolution>(QStringLiteral("Resolution"), QString(""), PlistWrite::Always),
    };
    return fields;
}

QString ASetScreenResolution::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("aSetScreenResolution_DescriptionFormat")), mScreen, mResolution);
}

void ASetScreenResolution::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mScreen);
    searchee.Add(mResolution);
}

float ASetScreenResolution::DoAction()
{
    double screen = 0;
    if (!Calculate::CalculateValue(mScreen, screen))
    {
        ThisActionFailed(QVFormat("Set Screen Resolution failed to calculate screen index for “%@”", mScreen));
        return 0;
    }
    int32_t count = 0;
    double values[6] = {};
    if (!Calculate::CalculateValueUpToHex(mResolution, count, values[0], values[1], values[2], values[3], values[4],
                                          values[5]) ||
        count < 1 || count > 5)
    {
        ThisActionFailed(QVFormat("Set Screen Resolution failed to calculate resolution for “%@”", mResolution));
        return 0;
    }
    // Halves away from zero; values not given stay 0, which matches any mode.
    int64_t rounded[5] = {};
    for (int i = 0; i < count; ++i)
        rounded[i] = int64_t(std::round(values[i]));
    const std::optional<QString> error =
        ScreenInfo::SetScreenResolution(ScreenInfo::Screen(int64_t(std::round(screen))), rounded[0], rounded[1],
                                        rounded[2], rounded[3], double(rounded[4]));
    if (error)
    {
        ThisActionFailed(QVFormat("Set Screen Resolution failed to set resolution because %@", *error));
        return 0;
    }
    return 5;
}

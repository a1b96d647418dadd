#include "Actions/Screen/AHiliteLocation.h"

#include <algorithm>
#include <cmath>

#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"

QV_DEFINE_ACTION_MAKER(AHiliteLocation)
{
    Q_UNUSED(kind);
    return std::make_unique<AHiliteLocation>();
}

const PlistFields<AHiliteLocation>& AHiliteLocation::Fields()
{
    static const PlistFields<AHiliteLocation> fields{
        PlistKey<&AHiliteLocation::mStyle>(QStringLiteral("Style"), kHiliteLocationStyleTypes, PlistWrite::Always),
        PlistKey<&AHiliteLocation::mLeft>(QStringLiteral("Left"), QStringLiteral("MOUSEX()"), PlistWrite::Always),
        PlistKey<&AHiliteLocation::mTop>(QStringLiteral("Top"), QStringLiteral("MOUSEY()"), PlistWrite::Always),
        PlistKey<&AHiliteLocation::mWidth>(QStringLiteral("Width"), QStringLiteral("100"), PlistWrite::Always),
        PlistKey<&AHiliteLocation::mHeight>(QStringLiteral("Height"), QStringLiteral("100"), PlistWrite::Always),
        PlistKey<&AHiliteLocation::mAnimate>(QStringLiteral("Animate"), true, PlistWrite::Always),
        PlistKey<&AHiliteLocation::mDisplayTime>(QStringLiteral("DisplayTime"), QStringLiteral("5"),
                                                 PlistWrite::Always),
    };
    return fields;
}

QString AHiliteLocation::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvHiliteLocationTitle") +
                                   QString::fromLatin1(kHiliteLocationStyleTypeNames[int(mStyle)])),
                    mLeft, mTop, mWidth, mHeight);
}

QStringList AHiliteLocation::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("hilight"), QStringLiteral("hilite"), QStringLiteral("highlight"),
            QStringLiteral("highlite")};
}

void AHiliteLocation::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    for (const QString* text : {&mLeft, &mTop, &mWidth, &mHeight, &mDisplayTime})
        searchee.Add(*text);
}

float AHiliteLocation::DoAction()
{
    mController.reset();
    double values[5] = {};
    const QString* expressions[5] = {&mLeft, &mTop, &mWidth, &mHeight, &mDisplayTime};
    for (int i = 0; i < 5; ++i)
        if (!Calculate::CalculateValue(*expressions[i], values[i]))
        {
            ThisActionFailed(QVFormat("Hilite Location failed to evaluate %@", *expressions[i]));
            return 0;
        }
    double left = values[0];
    double top = values[1];
    const double width = std::max(values[2], 1.0);
    const double height = std::max(values[3], 1.0);
    const double displayTime = std::clamp(values[4], 0.0, kLongestDisplayTime);
    if (mStyle != HHiliteStyle::Rectangle)
    {
        left -= width * 0.5;
        top -= height * 0.5;
    }
    const auto round = [](double value) { return double(std::round(float(value))); };
    QVResult<std::unique_ptr<HHiliteController>> controller = HEngineWindows::Get().StartHilite(
        mStyle, QRectF(round(left), round(top), round(width), round(height)), displayTime, mAnimate);
    if (!controller)
    {
        ThisActionFailed(controller.error());
        return 0;
    }
    mController = std::move(controller).value();
    return 10;
}

bool AHiliteLocation::IsActionCompleted()
{
    if (!mController)
        return true;
    if (mController->Displaying())
        return false;
    mController.reset();
    return true;
}

void AHiliteLocation::ActionAborted()
{
    if (mController)
        mController->Close();
    mController.reset();
}

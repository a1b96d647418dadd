#include "MFramework/ScreenResolutionData.h"

#include <cmath>

#include "Utility/Tokens/Calculate.h"

ScreenResolutionData ScreenResolutionData::screenResolutionDataWithDisplayMode(const Platform::DesktopDisplayMode& mode)
{
    ScreenResolutionData data;
    data.mMode = mode;
    data.usable = mode.usable;
    return data;
}

QString ScreenResolutionData::RefreshText(double refresh)
{
    return Calculate::DoubleValue(std::round(refresh * 100) / 100);
}

QString ScreenResolutionData::output() const
{
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(width())
        .arg(height())
        .arg(pixelwidth())
        .arg(pixelheight())
        .arg(RefreshText(refresh()));
}

int ScreenResolutionData::compare(const ScreenResolutionData& other) const
{
    const qint64 mine[] = {width(), height(), pixelwidth(), pixelheight()};
    const qint64 theirs[] = {other.width(), other.height(), other.pixelwidth(), other.pixelheight()};
    for (int i = 0; i < 4; ++i)
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i] ? -1 : 1;
    if (RefreshText(refresh()) == RefreshText(other.refresh()))
        return usable == other.usable ? 0 : (usable ? 1 : -1);
    return refresh() < other.refresh() ? -1 : 1;
}

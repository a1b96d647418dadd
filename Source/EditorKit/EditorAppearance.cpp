#include "EditorKit/EditorAppearance.h"

#include <QColor>

#include "Defines/LargeText.h"
#include "Defines/QVAppearance.h"
#include "Defines/QVPreferences.h"
#include "Utility/Colors/NamedColors.h"
#include "XCAF/XNotificationCenter.h"

namespace QVAppearance
{
QString AppearanceClassName()
{
    return IsDarkMode() ? QStringLiteral("DarkMode") : QStringLiteral("LightMode");
}
} // namespace QVAppearance

namespace RecordingUtils
{
QColor Dark()
{
    return NamedColors::recordingRing().Resolve();
}
} // namespace RecordingUtils

namespace LargeText
{
void Set(int size)
{
    QVPreferences::Set(QVPreferences::kLargeTextID, size);
    XNotificationCenter::PostNotification(QStringLiteral("QV_LargeTextChanged"));
}
} // namespace LargeText

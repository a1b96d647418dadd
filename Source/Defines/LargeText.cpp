#include "LargeText.h"

#include <algorithm>
#include <cmath>

#include "Defines/QVPreferences.h"

namespace LargeText
{
int Get()
{
    qint64 value = kDefault;
    QVPreferences::Get(QVPreferences::kLargeTextID, &value, kDefault);
    return static_cast<int>(std::clamp<qint64>(value, kSmallest, kLargest));
}

float Scale(float size)
{
    const float factor = static_cast<float>(static_cast<double>(Get()) / kDefault);
    return size * factor;
}

int ScaleRound(float size)
{
    return static_cast<int>(std::round(Scale(size)));
}
} // namespace LargeText

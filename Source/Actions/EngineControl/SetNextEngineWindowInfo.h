// The placement that a set-next-engine-window action leaves in its execution for the next
// window the engine opens: the window action and the four calculation texts, unevaluated, so
// the calculations see that window's own frame.
#pragma once

#include <cstdint>

#include <QMetaType>
#include <QString>

struct SetNextEngineWindowInfo
{
    int32_t mAction = 0;
    QString mHorizontalNumber;
    QString mVerticalNumber;
    QString mWidthNumber;
    QString mHeightNumber;
};
Q_DECLARE_METATYPE(SetNextEngineWindowInfo)

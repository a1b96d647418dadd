// What the three switcher actions share: an identity that every copy of one loaded action keeps
// (an open switcher window steps on instead of opening again when the same action runs again),
// the window tint under the colour keys, and the run itself.
#pragma once

#include <QtGui/QColor>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include "Actions/Executor/HEngineWindows.h"

class HBaseAction;

namespace SwitcherActionSettings
{
// Red 0, green 128, blue 128 unless `dictionary` holds a whole valid colour; `defaultAlpha`
// (percent) unless it holds a valid alpha.
QColor ReadColour(const QVariantMap& dictionary, int defaultAlpha);
void WriteColour(const QColor& colour, QVariantMap& dictionary);
// The default tint with `alpha` percent.
QColor DefaultColour(int alpha);

// Tells the engine windows that the switcher action ran with the trigger's modifiers; returns
// the time saved (`opened` when a window opened, 0.5 when the open one stepped, 0 when the
// window cannot be shown, which the action records as its failure).
float Run(HSwitcherWindow window, HBaseAction& action, const QUuid& uuid, float opened);
} // namespace SwitcherActionSettings

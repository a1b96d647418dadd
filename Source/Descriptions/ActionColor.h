// The colour labels of actions as the editor draws them: the round swatch of menus and
// summaries, the fill of an action's row, the search highlight and the row outline, and the
// lower-case names the scripting interface uses. Every colour and swatch is made once per
// (label, state, appearance) and kept for the life of the process. Main thread only.
#pragma once

#include <cstdint>

#include <QBrush>
#include <QColor>
#include <QString>

#include "Actions/Framework/HBaseAction.h"
#include "Utility/Images/QVImage.h"

// The names of the labels, indexed by type, ended by a null entry.
extern const char* const kActionColorTypeNames[];

class ActionColor
{
public:
    using Type = HActionColorType;

    enum Disabled : int32_t
    {
        kNormal = 0,
        // Drawn into an image (a row drawn only for an image of the view).
        kNormalInImage = 1,
        kDisabledAction = 2,
        // An inactive action's swatch in a menu or summary; not meant for fills.
        kInactiveSwatch = 3,
    };

    enum Striped : int32_t
    {
        kStriped = 0,
        kPlain = 1,
    };

    // 12 by 12 points, drawn again at whatever size it is shown.
    static QVImage MenuSwatch(Type type, Disabled disabled);
    // The plain fill of an action row.
    static const QBrush& ForFill(Type type, Disabled disabled);
    static const QBrush& ForSearchFill(Striped striped, Disabled disabled);
    // The fill of any type in any style: plain, or a 32 by 32 striped pattern.
    static const QBrush& FillColor(Type type, Striped striped, Disabled disabled);
    static QColor Stroke(bool selected);

    // The label's name in lower case.
    static QString ToAppleScriptString(Type type);
    // The label named, regardless of case; Search and anything else give None.
    static Type FromAppleScriptString(const QString& text);

    // Hue as a fraction of a full turn; None has 0.
    static float Hue(Type type);
};

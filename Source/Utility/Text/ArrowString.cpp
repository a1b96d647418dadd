#include "Utility/Text/ArrowString.h"

#include "Utility/Text/QVBasicStringExtension.h"

namespace ArrowString
{
// Each glyph is computed on first use and kept: the language does not change while we run.
#define QV_ARROW_GLYPH(Name, Key)                                                                            \
    QString Name()                                                                                           \
    {                                                                                                        \
        static const QString glyph = qvr::localized(QStringLiteral(Key));                                         \
        return glyph;                                                                                        \
    }
QV_ARROW_GLYPH(Width, "WidthCharacter")
QV_ARROW_GLYPH(Height, "HeightCharacter")
QV_ARROW_GLYPH(Right, "RightArrowCharacter")
QV_ARROW_GLYPH(RightToCenter, "RightToCenterArrowCharacter")
QV_ARROW_GLYPH(Down, "DownArrowCharacter")
QV_ARROW_GLYPH(DownToCenter, "DownToCenterArrowCharacter")
QV_ARROW_GLYPH(Left, "LeftArrowCharacter")
QV_ARROW_GLYPH(Up, "UpArrowCharacter")
#undef QV_ARROW_GLYPH

QString String(Style style)
{
    switch (style)
    {
    case Style::Width:
        return Width();
    case Style::Height:
        return Height();
    case Style::Right:
        return Right();
    case Style::RightToCenter:
        return RightToCenter();
    case Style::Down:
        return Down();
    case Style::DownToCenter:
        return DownToCenter();
    case Style::Left:
        return Left();
    case Style::Up:
        return Up();
    case Style::None:
        break;
    }
    return QString();
}
} // namespace ArrowString

// Stand-in: the keyboard layout's key codes, characters and key names are not built yet.
#include "Utility/Text/SystemDefinedKeys.h"

const QString& SystemDefinedKeys::GetNSEllipsis()
{
    static const QString ellipsis(QChar(0x2026));
    return ellipsis;
}

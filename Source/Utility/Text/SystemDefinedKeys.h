// Stand-in: the keyboard layout's key codes, characters and key names are not built yet; only
// the ellipsis text is offered.
#pragma once

#include <QString>

class SystemDefinedKeys
{
public:
    // The single character U+2026 (horizontal ellipsis); the same object on every call.
    static const QString& GetNSEllipsis();
};

// Symbol images by name: the symbolic icons of the desktop's icon themes ("name-symbolic"), which
// character icons of the symbol style draw.
#pragma once

#include <optional>

#include <QString>

#include "Utility/Images/QVImage.h"

namespace QVSymbols
{
// Whether a theme with symbolic icons is installed; fixed at the first question.
bool HasSymbols();
// The symbolic icon of that name, named after it; nullopt without symbols or without that icon.
std::optional<QVImage> IconWithName(const QString& name);
} // namespace QVSymbols

// The small pictures of status-menu items: icons drawn into a square of the item's size, so a
// panel shows them all alike whatever their source size.
#pragma once

#include <optional>

#include <QtGui/QImage>

#include "Utility/Images/QVImage.h"

class XIcon;

namespace StatusMenuItemIcon
{
inline constexpr int kPoints = 16;

QImage Sized(const QVImage& image, int side);
// Null when the icon has no picture.
std::optional<QImage> Image(const XIcon& icon, int side);
} // namespace StatusMenuItemIcon

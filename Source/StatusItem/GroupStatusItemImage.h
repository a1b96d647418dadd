// The picture of a macro group's status item. A status-notifier item has no text beside its
// icon, and many panels show only the item's pixmaps, so a titled item draws its title into the
// pixmap: the icon (when there is one) at the left, the title after it in the panel's text
// colour, the whole at the panel's icon height and at most eight heights wide.
#pragma once

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QString>

namespace GroupStatusItemImage
{
// Panels draw items this many pixels high; the item offers a pixmap for each.
inline constexpr int kPanelHeights[] = {22, 24};
inline constexpr int kMostWidthInHeights = 8;

// `icon` may be null (a title-only item); an empty `title` gives the icon centred in a square.
QImage Render(const QImage& icon, const QString& title, int height, const QColor& textColour);
// The rendering at every panel height.
QIcon ItemIcon(const QImage& icon, const QString& title, const QColor& textColour);
} // namespace GroupStatusItemImage

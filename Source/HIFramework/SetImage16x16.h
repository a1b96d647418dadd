// Buttons and menu items show images at 16 × 16 points. The target gets a copy of the image at
// that point size, drawn anew at every paint at the resolution asked for, so a drawn image (a
// template's appearance variant) follows the appearance in force when the item is painted.
#pragma once

class QAbstractButton;
class QAction;
class QVImage;

void SetImage16x16(QAction* item, const QVImage& image);
void SetImage16x16(QAbstractButton* control, const QVImage& image);

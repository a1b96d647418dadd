// The check mark, cross and dash that menu items show for their on, off and mixed states, drawn
// in code so they match in every menu of both applications. Each image is made once and the same
// image is set on every item.
#pragma once

#include "Utility/Images/QVImage.h"

class QVMenuItem;

class ContextualMenuImages
{
public:
    static const QVImage& OnImage();
    static const QVImage& OffImage();
    static const QVImage& MixedImage();
};

namespace qvr
{
// On and mixed images always; the off image unless `clearOffState` (then off items show nothing).
void qvr_setContextualMenuImagesClearOffState(QVMenuItem* item, bool clearOffState);
void qvr_setContextualMenuImages(QVMenuItem* item);
void qvr_setContextualMenuImagesClearOffState(QVMenuItem* item);
} // namespace qvr

#include "IconChooser/IconChooserCharacterController.h"

XIcon IconChooserCharacterController::defaultCharacterIcon()
{
    static const XIcon icon = XIcon::FromSavedData(
        QStringLiteral("QVEC=Rounded=QVCOLOR:51,115,230,255=A=160=0=0=0=QVCOLOR:255,255,255,255"));
    return icon;
}

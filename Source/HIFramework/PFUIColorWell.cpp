#include "HIFramework/PFUIColorWell.h"

#include <QColorDialog>

#include "HIFramework/EngineWindowHandling.h"

PFUIColorWell::PFUIColorWell(const QRectF& frame, QWidget* parent) : QVColorWell(frame, parent)
{
}

void PFUIColorWell::PresentChooser(QColorDialog* chooser)
{
    chooser->setOption(QColorDialog::DontUseNativeDialog);
    chooser->setOption(QColorDialog::NoButtons);
    chooser->setModal(false);
    if (!mFollowing)
    {
        mFollowing = true;
        // A panel without buttons: what the user picks is the well's colour at once.
        connect(chooser, &QColorDialog::currentColorChanged, this, [this](const QColor& color) {
            if (isActive() && color.isValid())
                setColor(color);
        });
    }
    chooser->show();
    EngineWindowHandling::ActivateAndMakeKey(
        EngineWindowEntry::Foreign(uint32_t(chooser->winId()), chooser, chooser->windowTitle()));
}

void PFUIColorWell::DismissChooser(QColorDialog* chooser)
{
    EngineWindowHandling::JustRemove(
        EngineWindowEntry::Foreign(uint32_t(chooser->winId()), chooser, chooser->windowTitle()));
    chooser->close();
}

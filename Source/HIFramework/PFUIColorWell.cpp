#include "HIFramework/PFUIColorWell.h"

#include <QColorDialog>

#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVWindow.h"

namespace
{
EngineWindowEntry PanelEntry(QColorDialog* chooser)
{
    return EngineWindowEntry::Foreign(uint32_t(chooser->winId()), chooser, chooser->windowTitle());
}
} // namespace

PFUIColorWell::PFUIColorWell(const QRectF& frame, QWidget* parent) : QVColorWell(frame, parent) {}

void PFUIColorWell::PresentChooser(QColorDialog* chooser)
{
    chooser->setOption(QColorDialog::DontUseNativeDialog);
    chooser->setOption(QColorDialog::NoButtons);
    chooser->setModal(false);
    if (!mFollowing)
    {
        mFollowing = true;
        // A panel without buttons: what the user picks is the well's colour at once.
        connect(chooser, &QColorDialog::currentColorChanged, this,
                [this](const QColor& color)
                {
                    if (isActive() && color.isValid())
                        setColor(color);
                });
        // Closed by the user (Escape, its close button): no longer a window to give the
        // keyboard to, and the well's own window has it again.
        connect(chooser, &QDialog::finished, this,
                [this, chooser]
                {
                    EngineWindowHandling::JustRemove(PanelEntry(chooser));
                    if (QVWindow* window = qvWindow(); window && window->isVisible() && !mDismissing)
                        EngineWindowHandling::ActivateAndMakeKey(window);
                });
    }
    chooser->show();
    EngineWindowHandling::ActivateAndMakeKey(PanelEntry(chooser));
}

void PFUIColorWell::DismissChooser(QColorDialog* chooser)
{
    EngineWindowHandling::JustRemove(PanelEntry(chooser));
    mDismissing = true;
    chooser->close();
    mDismissing = false;
}

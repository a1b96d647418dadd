#include "ThemeEditor/ThemeEditorActivationView.h"

#include <QPainter>

#include "Macros/MMacroGroup.h"
#include "XCAF/XErrorHandler.h"

ThemeEditorActivationView::ThemeEditorActivationView(const QRectF& frame, QWidget* parent) : QVView(frame, parent)
{
    setAccessibleName(QStringLiteral("Palette Theme"));
}

void ThemeEditorActivationView::setupForMacroGroup(const MMacroGroup* group)
{
    mGroup = group;
    update();
}

void ThemeEditorActivationView::clearMacroGroup()
{
    mGroup = nullptr;
    update();
}

void ThemeEditorActivationView::deselect()
{
    mSelected = false;
    update();
}

void ThemeEditorActivationView::selectShow(bool)
{
    mSelected = true;
    update();
}

void ThemeEditorActivationView::mouseDown(const QVMouseEvent&)
{
    QVLog("always", "The theme editor is not available on this system");
}

void ThemeEditorActivationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect box = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(box, palette().color(QPalette::Window));
    painter.setPen(palette().color(mSelected ? QPalette::Highlight : QPalette::Mid));
    painter.drawRect(box);
    const MMacroSerializedObject* group = mGroup.Get();
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(box, Qt::AlignCenter, group ? group->GetName() : QString());
}

#include "EditorFields/Icons/ImageViewWithQuickLook.h"

#include "HIFramework/QVEvent.h"
#include "EditorFields/Icons/QuickLookToggle.h"
#include "HIFramework/QuickLookController.h"

ImageViewWithQuickLook::ImageViewWithQuickLook(const QRectF& frame, QWidget* parent)
    : QVImageView(frame, parent)
{
    setObjectName(QStringLiteral("ImageViewWithQuickLook"));
    setFocusPolicy(Qt::ClickFocus);
}

void ImageViewWithQuickLook::setImage(const std::optional<QVImage>& image)
{
    QVImageView::setImage(image);
    if (i_closeQuickLook)
        setQuickLookImage(QuickLookController::controller());
}

void ImageViewWithQuickLook::setQuickLookImage(QuickLookController* panel)
{
    if (!panel)
        return;
    auto* receiver = dynamic_cast<ImageViewWithQuickLookProtocol*>(target());
    if (const std::optional<IconClickWhere> where =
            receiver ? receiver->imageViewWithQuickLookGetClickWhere(this) : std::nullopt;
        where && image())
        panel->setImage(*image(), where->clickWhere, where->xoff, where->yoff);
    else
        panel->setImage(image());
}

bool ImageViewWithQuickLook::becomeFirstResponder()
{
    QuickLookToggle::TookFocus(i_quickLookWasOpen, [this](QuickLookController* panel) { setQuickLookImage(panel); });
    return QVImageView::becomeFirstResponder();
}

bool ImageViewWithQuickLook::resignFirstResponder()
{
    QuickLookToggle::LostFocus(i_quickLookWasOpen, i_closeQuickLook);
    return QVImageView::resignFirstResponder();
}

void ImageViewWithQuickLook::keyDown(const QVKeyEvent& event)
{
    if (event.charactersIgnoringModifiers() == QLatin1String(" "))
        QuickLookToggle::Toggle(i_closeQuickLook, [this](QuickLookController* panel) { setQuickLookImage(panel); });
    QVImageView::keyDown(event);
}

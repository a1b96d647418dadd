#include "EditorFields/Icons/ImageViewWithQuickLook.h"

#include <QBuffer>
#include <QDropEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>

#include "EditorFields/Icons/QuickLookToggle.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QuickLookController.h"
#include "Platform/Pasteboard.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// The first picture type taken that the data offers, in our order of preference.
std::optional<QString> OfferedImageType(const QStringList& offered)
{
    for (const QString& type : ImageViewWithQuickLook::AcceptedImageTypes())
        if (offered.contains(type))
            return type;
    return std::nullopt;
}

QStringList ClipboardImageTypes()
{
    const QVResult<QStringList> types = Platform::XPasteboard::Current().Types();
    return types ? *types : QStringList();
}
} // namespace

const QStringList& ImageViewWithQuickLook::AcceptedImageTypes()
{
    static const QStringList types{QStringLiteral("image/png"), QStringLiteral("image/tiff")};
    return types;
}

std::optional<QVImage> ImageViewWithQuickLook::DecodeAcceptedImage(const QString& type,
                                                                   const QByteArray& bytes)
{
    if (!AcceptedImageTypes().contains(type) || bytes.isEmpty() || bytes.size() > kMaximumImageBytes)
        return std::nullopt;
    // Only pictures that really decode are taken: the image keeps its bytes and would otherwise
    // show as an image without pixels. Qt's readers refuse sizes above their allocation limit
    // before decoding.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, type == QLatin1String("image/png") ? QByteArrayLiteral("png")
                                                                    : QByteArrayLiteral("tiff"));
    if (reader.read().isNull())
        return std::nullopt;
    return QVImage::FromEncodedData(bytes);
}

ImageViewWithQuickLook::ImageViewWithQuickLook(const QRectF& frame, QWidget* parent)
    : QVImageView(frame, parent)
{
    setObjectName(QStringLiteral("ImageViewWithQuickLook"));
    setFocusPolicy(Qt::ClickFocus);
}

void ImageViewWithQuickLook::setEditable(bool editable)
{
    i_editable = editable;
    setAcceptDrops(editable);
    // A well that takes pictures is reached by Tab too, so that the keyboard alone pastes.
    setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
}

void ImageViewWithQuickLook::TakeImage(const QVImage& image)
{
    setImage(image);
    sendAction();
}

bool ImageViewWithQuickLook::pasteImage()
{
    if (!i_editable)
        return false;
    const std::optional<QString> type = OfferedImageType(ClipboardImageTypes());
    if (!type)
        return false;
    bool tooLarge = false;
    const QVResult<QByteArray> bytes =
        Platform::XPasteboard::Current().ReadAtMost(*type, kMaximumImageBytes, tooLarge);
    if (!bytes || tooLarge)
        return false;
    const std::optional<QVImage> image = DecodeAcceptedImage(*type, *bytes);
    if (!image)
        return false;
    TakeImage(*image);
    return true;
}

void ImageViewWithQuickLook::paste(QObject*)
{
    if (!pasteImage())
        XErrorHandler::Alert(QStringLiteral("Could not paste into image well"));
}

bool ImageViewWithQuickLook::validateMenuItem(QVMenuItem* item)
{
    return i_editable && item && item->action() == "paste:" && OfferedImageType(ClipboardImageTypes());
}

bool ImageViewWithQuickLook::event(QEvent* event)
{
    // The paste key belongs to the focused well before any window shortcut.
    if (event->type() == QEvent::ShortcutOverride && i_editable &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
    {
        event->accept();
        return true;
    }
    return QVImageView::event(event);
}

void ImageViewWithQuickLook::keyPressEvent(QKeyEvent* event)
{
    if (i_editable && event->matches(QKeySequence::Paste))
    {
        event->accept();
        paste(this);
        return;
    }
    QVImageView::keyPressEvent(event);
}

void ImageViewWithQuickLook::dragEnterEvent(QDragEnterEvent* event)
{
    if (i_editable && OfferedImageType(event->mimeData()->formats()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ImageViewWithQuickLook::dragMoveEvent(QDragMoveEvent* event)
{
    if (i_editable && OfferedImageType(event->mimeData()->formats()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ImageViewWithQuickLook::dropEvent(QDropEvent* event)
{
    const std::optional<QString> type =
        i_editable ? OfferedImageType(event->mimeData()->formats()) : std::nullopt;
    const std::optional<QVImage> image =
        type ? DecodeAcceptedImage(*type, event->mimeData()->data(*type)) : std::nullopt;
    if (!image)
    {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    TakeImage(*image);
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

void ImageViewWithQuickLook::mouseDown(const QVMouseEvent& event)
{
    if (!i_editable)
    {
        QVImageView::mouseDown(event);
        return;
    }
    if (QVWindow* window = qvWindow())
        window->makeFirstResponder(this);
}

void ImageViewWithQuickLook::keyDown(const QVKeyEvent& event)
{
    if (event.charactersIgnoringModifiers() == QLatin1String(" "))
        QuickLookToggle::Toggle(i_closeQuickLook, [this](QuickLookController* panel) { setQuickLookImage(panel); });
    QVImageView::keyDown(event);
}

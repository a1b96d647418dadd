#include "HIFramework/QuickLookController.h"

#include <cmath>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include "Defines/QVPreferences.h"
#include "HIFramework/DisplayImageController.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/XClipboardDataSet.h"
#include "HIFramework/EngineWindowKind.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
const QVPreferences::PreferenceID& QuickLookFrameID()
{
    static const QVPreferences::PreferenceID id{QString::fromLatin1(QVPreferences::kEngineDomain),
                                                QStringLiteral("QuickLook")};
    return id;
}

// Halves away from zero, as the click point's pixels are counted.
double QuickLookRound(double value)
{
    return std::round(value);
}
} // namespace

QuickLookController::QuickLookController() = default;

QuickLookController::~QuickLookController()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    if (QVWindow* shown = window())
    {
        shown->removeEventFilter(this);
        if (QVView* content = shown->contentView())
            content->removeEventFilter(this);
    }
}

QuickLookController* QuickLookController::controller()
{
    return qvr::windowControllerWithClass<QuickLookController>();
}

QuickLookController* QuickLookController::controllerCreating()
{
    QVAssertMainThread();
    if (QuickLookController* open = controller())
        return open;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    auto* created = new QuickLookController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("QuickLook"), created) || !created->window() ||
        !created->i_notDisplaying || !created->i_image || !created->i_textScrollView || !created->i_textView)
    {
        QVLog("always", "The preview window could not be built");
        delete created;
        return nullptr;
    }
    QVWindow* shown = created->window();
    // It floats beside the window that feeds it and leaves that window the keyboard.
    EngineWindowKind::SetFloatingPanel(shown, EngineWindowKind::kFloatingWindowLevel, false, true);
    if (qvr::WindowPositionFromPref(QuickLookFrameID()).height() > 1)
        qvr::SetWindowPositionAndSizeFromPref(shown, QuickLookFrameID());
    shown->installEventFilter(created);
    if (QVView* content = shown->contentView())
        content->installEventFilter(created);
    if (QLineEdit* line = created->i_notDisplaying->lineEdit())
        line->setAlignment(Qt::AlignCenter);
    XNotificationCenter::AddCocoaObserver(
        created, [created](const XNotification&) { created->notificationLargeTextChanged002(); },
        QStringLiteral("QV_LargeTextChanged"));
    created->setNothing();
    return created;
}

void QuickLookController::show()
{
    QVWindow* shown = window();
    if (!shown)
        return;
    EngineWindowKind::OrderFront(shown);
    qvr::addWindowController(this);
}

void QuickLookController::setContents(const std::shared_ptr<XClipboardDataSet>& contents)
{
    i_sourceAttributedString.reset();
    if (!contents)
    {
        setMessage(qvr::localized(QStringLiteral("QuickLookNoContents")));
        return;
    }
    if (std::optional<QVImage> image = contents->HasImage() ? contents->Image() : std::nullopt)
    {
        setContentsImage(*image);
        return;
    }
    if (i_image)
        i_image->setHidden(true);
    std::optional<QVStyledText> text = contents->AttributedString(false);
    if (!text)
    {
        setMessage(qvr::localized(QStringLiteral("QuickLookNonTextClipboard")));
        return;
    }
    i_sourceAttributedString = text->Copy();
    i_sourceAttributedString->setWasPlainText(text->wasPlainText());
    i_sourceConcealed = contents->IsConcealed();
    if (i_notDisplaying)
        i_notDisplaying->setHidden(true);
    updateAttributedString();
}

void QuickLookController::setImage(const std::optional<QVImage>& image)
{
    if (!image)
        setMessage(qvr::localized(QStringLiteral("QuickLookNoContents")));
    else
        setContentsImage(*image);
}

QImage QuickLookController::ImageWithClickPoint(const QVImage& image, int corner, double xoff, double yoff)
{
    if (corner == 0 || xoff < -1000 || xoff > 1000 || yoff < -1000 || yoff > 1000)
        return QImage();
    const QSize pixels = image.PixelSize();
    const double W = pixels.width();
    const double H = pixels.height();
    const double w = image.PointSize().width();
    const double f = (W < 2 || w < 2) ? 1 : W / w;
    QPointF base;
    switch (corner)
    {
    case 1:
        base = QPointF(0, H);
        break;
    case 3:
        base = QPointF(0, 0);
        break;
    case 4:
        base = QPointF(W, 0);
        break;
    case 5:
        base = QPointF(QuickLookRound(W / 2), QuickLookRound(H / 2));
        break;
    default:
        base = QPointF(W, H);
        break;
    }
    // Origin at the bottom left, as the offsets are given; positive y offsets go down.
    double point[2] = {QuickLookRound(base.x() + xoff * f), QuickLookRound(base.y() - yoff * f)};
    double size[2] = {W, H};
    double origin[2] = {0, 0};
    // The canvas grows on both sides alike, so the image stays centred and the whole crosshair fits.
    for (int axis = 0; axis < 2; ++axis)
    {
        if (point[axis] - 10 < 0)
        {
            const double d = 10 - point[axis];
            size[axis] += 2 * d;
            origin[axis] += d;
            point[axis] += d;
        }
        if (point[axis] + 10 > size[axis])
        {
            const double d = point[axis] + 10 - size[axis];
            size[axis] += 2 * d;
            origin[axis] += d;
            point[axis] += d;
        }
    }
    QImage canvas(static_cast<int>(size[0]), static_cast<int>(size[1]), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qt's rows run top-down.
    const auto flip = [&](double y) { return size[1] - y; };
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(origin[0], flip(origin[1] + H), W, H), qvr::copyAsImageRef(image));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QPointF centre(point[0], flip(point[1]));
    for (const auto& [width, colour] : {std::pair{4.0, QColor(Qt::black)}, std::pair{2.0, QColor(Qt::red)}})
    {
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre - QPointF(10, 0), centre + QPointF(10, 0));
        painter.drawLine(centre - QPointF(0, 10), centre + QPointF(0, 10));
    }
    painter.end();
    return canvas;
}

void QuickLookController::setImage(const QVImage& image, int corner, double xoff, double yoff)
{
    const QImage marked = ImageWithClickPoint(image, corner, xoff, yoff);
    if (marked.isNull())
    {
        setContentsImage(image);
        return;
    }
    if (const std::optional<QVImage> picture = QVImage::FromQImage(marked))
        setContentsImage(*picture);
    else
        setContentsImage(image);
}

void QuickLookController::setContentsImage(const QVImage& image)
{
    if (i_notDisplaying)
        i_notDisplaying->setHidden(true);
    if (i_textScrollView)
        i_textScrollView->setHidden(true);
    if (i_image)
    {
        i_image->setImage(image);
        i_image->setHidden(false);
    }
}

void QuickLookController::setMessage(const QString& message)
{
    if (i_image)
        i_image->setHidden(true);
    if (i_textScrollView)
        i_textScrollView->setHidden(true);
    adjustNotDisplayingFrame();
    if (i_notDisplaying)
    {
        i_notDisplaying->setStringValue(message);
        i_notDisplaying->setHidden(false);
    }
}

void QuickLookController::setNothing()
{
    setMessage(qvr::localized(QStringLiteral("QuickLookNothingSelected")));
}

void QuickLookController::setMultiple()
{
    setMessage(qvr::localized(QStringLiteral("QuickLookMultipleSelections")));
}

void QuickLookController::updateAttributedString()
{
    if (!i_sourceAttributedString || !i_textView || !i_textScrollView)
        return;
    DisplayImageController::ShowStyledText(i_textView, *i_sourceAttributedString, i_sourceConcealed);
    i_textScrollView->setHidden(false);
}

void QuickLookController::notificationLargeTextChanged002()
{
    if (i_sourceAttributedString && i_sourceAttributedString->wasPlainText())
        updateAttributedString();
}

void QuickLookController::adjustNotDisplayingFrame()
{
    if (!i_notDisplaying || !i_notDisplaying->superview())
        return;
    QRectF frame = i_notDisplaying->frame();
    frame.moveTop(i_notDisplaying->superview()->bounds().height() * 0.5 - frame.height() * 0.5);
    i_notDisplaying->setFrame(frame);
}

void QuickLookController::closeWindow(QObject*)
{
    if (QVWindow* shown = window())
        shown->close();
    else
        windowWillClose();
}

bool QuickLookController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Close)
        windowWillClose();
    if (window() && watched == window()->contentView() && event->type() == QEvent::Resize)
        adjustNotDisplayingFrame();
    return QVWindowController::eventFilter(watched, event);
}

void QuickLookController::windowWillClose()
{
    if (mClosing)
        return;
    mClosing = true;
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    if (QVWindow* shown = window())
        qvr::SaveWindowPositionAndSizeToPref(shown, QuickLookFrameID());
    qvr::removeWindowController(this);
}

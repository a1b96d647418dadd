#include "HIFramework/DisplayImageController.h"
#include "HIFramework/DisplayImage.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTextEdit>

#include "Actions/EngineControl/ASetNextEngineWindow.h"
#include "Defines/LargeText.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVAppearancePalette.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVStyledTextDocument.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/XClipboardDataSet.h"
#include "Platform/Desktop.h"
#include "HIFramework/PromptWindowPlacement.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Images/QVImageExtensions.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
const QVPreferences::PreferenceID& FrameID()
{
    static const QVPreferences::PreferenceID id{QString::fromLatin1(QVPreferences::kEngineDomain),
                                                QStringLiteral("DisplayImage")};
    return id;
}

// Clipboards are the user's data and may be huge: past the limit the rest is left out, once
// logged.
QVStyledText CutToLimit(const QVStyledText& text)
{
    if (text.Length() <= DisplayImageController::kMaximumLength)
        return text;
    static bool logged = false;
    if (!logged)
    {
        logged = true;
        QVLog("always", "A clipboard of %lld characters was cut to %lld in its window", qint64(text.Length()),
              qint64(DisplayImageController::kMaximumLength));
    }
    QVStyledText cut = text.Substring(QVRange{0, DisplayImageController::kMaximumLength});
    cut.qvr_appendString(QStringLiteral("\n\u2026"));
    cut.setWasPlainText(text.wasPlainText());
    return cut;
}
} // namespace

DisplayImageController::DisplayImageController() = default;

DisplayImageController::~DisplayImageController()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    if (QVWindow* shown = window())
        shown->removeEventFilter(this);
}

QVResult<int64_t> DisplayImageController::DisplayImageWithContents(const std::shared_ptr<XClipboardDataSet>& contents)
{
    QVAssertMainThread();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QVFailure(Platform::DesktopNotAvailable(QStringLiteral("The image window")));
    if (!contents)
        return int64_t(0);
    std::optional<QVImage> image = contents->HasImage() ? contents->Image() : std::nullopt;
    // A picture that does not decode (within the decoder's allocation limit) shows as text.
    if (image && qvr::copyAsImageRef(*image).isNull())
        image.reset();
    std::optional<QVStyledText> text;
    if (!image)
    {
        text = contents->AttributedString(false);
        if (!text || text->IsEmpty())
            return int64_t(0);
    }
    auto* controller = new DisplayImageController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("DisplayImage"), controller) || !controller->window() ||
        !controller->i_image || !controller->i_textScrollView || !controller->i_textView)
    {
        QVLog("always", "The image window could not be built");
        delete controller;
        return QVFailure(Platform::DesktopNotAvailable(QStringLiteral("The image window")));
    }
    controller->SetupWithImage(image, text);
    return int64_t(controller->window()->winId());
}

size_t DisplayImageController::OpenCount()
{
    size_t open = 0;
    for (QVWindowController* controller : qvr::windowControllersWithClass(staticMetaObject))
        if (!static_cast<DisplayImageController*>(controller)->mClosing)
            ++open;
    return open;
}

void DisplayImageController::SetupWithImage(const std::optional<QVImage>& image,
                                            const std::optional<QVStyledText>& text)
{
    QVWindow* shown = window();
    i_sourceAttributedString.reset();
    QSizeF wanted;
    if (image)
    {
        i_textScrollView->setHidden(true);
        i_image->setHidden(false);
        i_image->setImage(image);
        wanted = image->PointSize();
    }
    else
    {
        QVAssertText(text.has_value(), "as");
        i_sourceAttributedString = CutToLimit(*text);
        updateAttributedString();
        QVLog("NotificationLargeTextChanged", "%@", QStringLiteral("QVNotifications::kLargeTextChanged SetupWithImage"));
        XNotificationCenter::AddCocoaObserver(
            this, [this](const XNotification&) { notificationLargeTextChanged003(); },
            QStringLiteral("QV_LargeTextChanged"));
        const QSizeF document = i_textView->textEdit()->document()->size();
        wanted = QSizeF(std::max(200.0, document.width() + 24), std::max(60.0, document.height() + 24));
    }
    // At its own size, up to most of the screen, unless a frame was saved; larger contents scroll
    // or shrink.
    if (qvr::WindowPositionFromPref(FrameID()).height() > 1)
        qvr::SetWindowPositionFromPref(shown, FrameID());
    else
    {
        const QRect available = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                  : QRect(0, 0, 1024, 768);
        shown->resize(std::min(int(wanted.width()) + 2, available.width() * 9 / 10),
                      std::min(int(wanted.height()) + 2, available.height() * 9 / 10));
        shown->move(available.center() - shown->rect().center());
    }
    shown->installEventFilter(this);

    PromptWindowPlacement placement(shown, true);
    ASetNextEngineWindow::ExecuteActionOnWindow(placement);
    qvr::addWindowController(this);
    qvr::openBackgroundFloatingPanel(this);
    if (!image)
        i_textView->textEdit()->setFocus(Qt::OtherFocusReason);
}

void DisplayImageController::updateAttributedString()
{
    if (!i_sourceAttributedString)
        return;
    i_image->setHidden(true);
    mNeedsBackground = ShowStyledText(i_textView, *i_sourceAttributedString, false);
    i_textScrollView->setHidden(false);
}

bool DisplayImageController::ShowStyledText(TextResultsTextView* view, const QVStyledText& source, bool conceal)
{
    if (!view)
        return false;
    bool needsBackground = false;
    QVStyledText display = source.qvr_displayStringTrimed(false, 0, conceal, false, true, &needsBackground);
    QTextEdit* edit = view->textEdit();
    QVStyledTextDocument::SetDocument(*edit->document(), display);
    if (source.wasPlainText())
    {
        QFont font = edit->document()->defaultFont();
        font.setPointSizeF(LargeText::Scale(12));
        edit->document()->setDefaultFont(font);
        edit->setFont(font);
    }
    if (needsBackground)
    {
        // Coloured text that needs it gets the light background in either appearance.
        QPalette light = QVAppearancePalette::PaletteFor(false);
        light.setColor(QPalette::Base, NamedColors::attributedStringTextBackground().Resolve());
        edit->setPalette(light);
        edit->viewport()->setAutoFillBackground(true);
    }
    else
    {
        edit->setPalette(QPalette());
        edit->viewport()->setAutoFillBackground(false);
    }
    edit->viewport()->update();
    return needsBackground;
}

void DisplayImageController::notificationLargeTextChanged003()
{
    if (i_sourceAttributedString && i_sourceAttributedString->wasPlainText())
        updateAttributedString();
}

bool DisplayImageController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Close)
        windowWillClose();
    return QVWindowController::eventFilter(watched, event);
}

void DisplayImageController::windowWillClose()
{
    if (mClosing)
        return;
    mClosing = true;
    QVLog("NotificationLargeTextChanged", "%@", QStringLiteral("QVNotifications::kLargeTextChanged windowWillClose"));
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    if (QVWindow* shown = window())
    {
        qvr::SaveWindowPositionAndSizeToPref(shown, FrameID());
        EngineWindowHandling::RemoveAndResetFrontWindow(shown);
    }
    qvr::removeWindowController(this);
}

QVResult<int64_t> DisplayImage::DisplayImageWithContents(const std::shared_ptr<XClipboardDataSet>& contents)
{
    return DisplayImageController::DisplayImageWithContents(contents);
}

#include "Prompts/TextResultsWindowController.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QTextEdit>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Defines/LargeText.h"
#include "Defines/QVAppearance.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVAppearancePalette.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVStyledTextDocument.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/PromptWindowPlacement.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
const QVPreferences::PreferenceID& FrameID()
{
    static const QVPreferences::PreferenceID id{QString::fromLatin1(QVPreferences::kEngineDomain),
                                                QStringLiteral("TextResultsWindow")};
    return id;
}

// Results are the user's data and may be huge: past the limit the rest is left out, once
// logged, so that a runaway result cannot take the engine's memory with it.
bool CutToLimit(qsizetype length)
{
    if (length <= TextResultsWindowController::kMaximumLength)
        return false;
    static bool logged = false;
    if (!logged)
    {
        logged = true;
        QVLog("always", "A text result of %lld characters was cut to %lld in its window", qint64(length),
              qint64(TextResultsWindowController::kMaximumLength));
    }
    return true;
}

QVResult<TextResultsWindowController*> NewController()
{
    QVAssertMainThread();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("text results window")));
    auto* controller = new TextResultsWindowController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("TextResultsWindow"), controller) || !controller->window() ||
        !controller->textView())
    {
        QVLog("always", "The text results window could not be built");
        delete controller;
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("text results window")));
    }
    return controller;
}
} // namespace

TextResultsWindowController::TextResultsWindowController() = default;

TextResultsWindowController::~TextResultsWindowController()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    if (QVWindow* shown = window())
        shown->removeEventFilter(this);
    if (i_textView)
        i_textView->textEdit()->removeEventFilter(this);
}

QFont TextResultsWindowController::PlainFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(LargeText::Scale(12));
    return font;
}

QVResult<TextResultsWindowController*> TextResultsWindowController::DisplayWithTitle(const QString& title,
                                                                                     const QString& text)
{
    QVResult<TextResultsWindowController*> controller = NewController();
    if (controller)
        (*controller)->SetupWithTitle(title, &text, nullptr);
    return controller;
}

QVResult<TextResultsWindowController*> TextResultsWindowController::DisplayWithTitle(const QString& title,
                                                                                     const QVStyledText& styledText)
{
    QVResult<TextResultsWindowController*> controller = NewController();
    if (controller)
        (*controller)->SetupWithTitle(title, nullptr, &styledText);
    return controller;
}

void TextResultsWindowController::SetupWithTitle(const QString& titleKey, const QString* text,
                                                 const QVStyledText* styledText)
{
    QVAssertText((text && !styledText) || (!text && styledText), "(text && !styledText) || (!text && styledText)");
    QVWindow* shown = window();
    shown->setWindowTitle(QVFormat("%@ - %@", QStringLiteral("Quavrel"),
                                   titleKey.isEmpty() ? QString() : qvr::localized(titleKey)));
    if (qvr::WindowPositionFromPref(FrameID()).height() > 1)
        qvr::SetWindowPositionFromPref(shown, FrameID());

    QTextEdit* edit = i_textView->textEdit();
    const QString cutLine = QStringLiteral("\n\u2026");
    if (styledText)
    {
        mPlain = false;
        QVStyledText source = *styledText;
        if (CutToLimit(source.Length()))
        {
            source = source.Substring(QVRange{0, kMaximumLength});
            source.qvr_appendString(cutLine);
        }
        bool needsBackground = false;
        const QVStyledText display = source.qvr_displayStringTrimed(false, 0, false, false, true, &needsBackground);
        QVStyledTextDocument::SetDocument(*edit->document(), display);
        if (needsBackground && QVAppearance::IsDarkMode())
        {
            QPalette light = QVAppearancePalette::PaletteFor(false);
            light.setColor(QPalette::Base, NamedColors::attributedStringTextBackground().Resolve());
            edit->setPalette(light);
        }
        else
            edit->setPalette(QPalette());
        edit->setAutoFillBackground(true);
        edit->viewport()->update();
    }
    else
    {
        mPlain = true;
        QString plain = *text;
        if (CutToLimit(plain.size()))
            plain = plain.left(kMaximumLength) + cutLine;
        edit->setPlainText(plain);
        edit->document()->setDefaultFont(PlainFont());
        edit->setFont(PlainFont());
        XNotificationCenter::AddCocoaObserver(
            this, [this](const XNotification&) { notificationLargeTextChanged001(); },
            QStringLiteral("QV_LargeTextChanged"));
    }
    edit->setAlignment(Qt::AlignLeft);
    edit->moveCursor(QTextCursor::Start);
    edit->installEventFilter(this);
    shown->installEventFilter(this);

    PromptWindowPlacement placement(shown, true);
    ASetNextEngineWindow::ExecuteActionOnWindow(placement);
    qvr::MoveWindowOntoScreen(shown);
    qvr::addWindowController(this);
    qvr::openBackgroundFloatingPanel(this);
    edit->setFocus(Qt::OtherFocusReason);
    // A window opened by an action is the execution's last window.
    if (!HExecuteActionListManager::SafeGetThisExecutionGroup().isNull())
        HExecuteActionListManager::SetExecutingLastWindowID(int64_t(shown->winId()));
}

void TextResultsWindowController::notificationLargeTextChanged001()
{
    if (!i_textView || !mPlain)
        return;
    QTextEdit* edit = i_textView->textEdit();
    edit->document()->setDefaultFont(PlainFont());
    edit->setFont(PlainFont());
}

void TextResultsWindowController::closeWindow(QObject*)
{
    if (mClosing)
        return;
    if (QVWindow* shown = window())
        shown->close();
    else
        windowWillClose();
}

bool TextResultsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && i_textView && watched == i_textView->textEdit())
    {
        // The new-line and cancel commands close the window; every other key goes to the view.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
        {
            closeWindow();
            return true;
        }
    }
    if (watched == window() && event->type() == QEvent::Close)
        windowWillClose();
    return QVWindowController::eventFilter(watched, event);
}

void TextResultsWindowController::windowWillClose()
{
    if (mClosing)
        return;
    mClosing = true;
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    if (QVWindow* shown = window())
    {
        qvr::SaveWindowPositionAndSizeToPref(shown, FrameID());
        EngineWindowHandling::RemoveAndResetFrontWindow(shown);
    }
    qvr::removeWindowController(this);
}

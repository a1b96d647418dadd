#include "Feedback/FeedbackWindowController.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextCursor>

#include "Feedback/FeedbackSender.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/HTimeSaved.h"
#include "Platform/QVFormat.h"
#include "Platform/SystemInfo.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// Where the insertion point goes in the layout's initial message: the line after "Your message".
constexpr int kInsertionPoint = 13;
} // namespace

FeedbackWindowController::FeedbackWindowController() = default;

FeedbackWindowController::~FeedbackWindowController()
{
    if (QVWindow* shown = window())
        shown->deleteLater();
}

void FeedbackWindowController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QVLayoutLoader::RegisterOwnerClass(FeedbackWindowController::staticMetaObject,
                                       [] { return new FeedbackWindowController; });
}

FeedbackWindowController* FeedbackWindowController::Shown()
{
    return qvr::windowControllerWithClass<FeedbackWindowController>();
}

bool FeedbackWindowController::IsPlausibleEmail(const QString& email)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^([a-zA-Z0-9]|[a-zA-Z0-9].*[a-zA-Z0-9])@([a-zA-Z0-9]|[a-zA-Z0-9].*[a-zA-Z0-9])$"));
    return pattern.match(email).hasMatch();
}

void FeedbackWindowController::showFeedbackWindow()
{
    if (FeedbackWindowController* shown = Shown(); shown && shown->window())
    {
        shown->window()->makeKeyAndOrderFront(nullptr);
        return;
    }
    InstallClasses();
    auto* controller = new FeedbackWindowController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("FeedbackWindow"), controller) || !controller->window())
    {
        QVAssertText(false, "window");
        delete controller;
        return;
    }
    controller->Setup();
}

bool FeedbackWindowController::isFeedbackWindowFront()
{
    const FeedbackWindowController* controller = Shown();
    return controller && controller->window() && qvr::qvr_isKeyWindow(controller->window());
}

void FeedbackWindowController::Setup()
{
    QVWindow* shown = window();
    QVAssertText(shown, "[self window]");
    shown->installEventFilter(this);
    i_textChanged = false;
    mSettingUp = true;
    if (i_message)
    {
        // Tab leaves the message for the buttons, as a keyboard user expects of a form.
        i_message->textEdit()->setTabChangesFocus(true);
        const double saved = HTimeSaved::GetAll();
        const QString postscript =
            QVFormat(qvr::localized(QStringLiteral("FeedbackPostscript")).toUtf8().constData(),
                     QCoreApplication::applicationVersion(),
                     Platform::SystemInfo::Current().SystemLongVersion().value_or(QStringLiteral("Linux")),
                     qvr::stringWithTimeSaved(saved));
        i_message->setString(i_message->string() + postscript);
        connect(i_message, &QVTextView::textDidChange, this, [this] {
            if (mSettingUp)
                return;
            i_textChanged = true;
            updateButtons();
        });
    }
    for (QVTextField* field : {i_email.data(), i_title.data()})
        if (field)
            connect(field->lineEdit(), &QLineEdit::textEdited, this, [this] { updateButtons(); });
    mSettingUp = false;
    updateButtons();
    qvr::addWindowController(this);
    shown->makeKeyAndOrderFront(nullptr);
    if (i_email)
        shown->makeFirstResponder(i_email);
    PlaceInsertionPoint();
}

void FeedbackWindowController::PlaceInsertionPoint()
{
    if (!i_message)
        return;
    QTextCursor cursor = i_message->textEdit()->textCursor();
    cursor.setPosition(std::min<int>(kInsertionPoint, int(i_message->string().size())));
    i_message->textEdit()->setTextCursor(cursor);
}

void FeedbackWindowController::updateButtons()
{
    if (i_send)
        i_send->setEnabled(i_textChanged && i_email && IsPlausibleEmail(i_email->stringValue()));
}

void FeedbackWindowController::doTextChanged(QObject*)
{
    updateButtons();
}

void FeedbackWindowController::doFillFromContacts(QObject*)
{
    // The user's own contact card is not available on this system: the address stays as typed.
    QVLog("Feedback", "Contacts access is not available on this system");
    if (QVWindow* shown = window(); shown && i_message)
        shown->makeFirstResponder(i_message);
    if (!i_textChanged)
        PlaceInsertionPoint();
    updateButtons();
}

void FeedbackWindowController::doSend(QObject*)
{
    if (!i_send || !i_send->isEnabled())
        return;
    FeedbackSender::Send(i_email ? i_email->stringValue() : QString(), i_title ? i_title->stringValue() : QString(),
                         i_message ? i_message->string() : QString());
    if (QVWindow* shown = window())
        shown->performClose(nullptr);
}

void FeedbackWindowController::doCancel(QObject*)
{
    if (QVWindow* shown = window())
        shown->performClose(nullptr);
}

bool FeedbackWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Close)
        qvr::removeWindowController(this);
    return QVWindowController::eventFilter(watched, event);
}

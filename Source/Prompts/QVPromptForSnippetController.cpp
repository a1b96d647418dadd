#include "Prompts/QVPromptForSnippetController.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

#include "Defines/QVPreferences.h"
#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Platform/Clock.h"
#include "Platform/QVFormat.h"
#include "HIFramework/PromptWindowPlacement.h"
#include "XCAF/XErrorHandler.h"

#include <xcb/xcb.h>

// What the action learns of the window, kept past the controller.
struct QVPromptForSnippetController::Outcome
{
    QPointer<QVPromptForSnippetController> controller;
    bool closed = false;
    bool cancel = false;
    QString resultButton;
    std::optional<QString> result;
    int64_t windowNumber = 0;
};

namespace
{
class SnippetHandle final : public HPromptForSnippetController
{
public:
    explicit SnippetHandle(std::shared_ptr<QVPromptForSnippetController::Outcome> outcome)
        : mOutcome(std::move(outcome))
    {
    }
    // A filled-in snippet is typed into the program in front before the prompt: complete once
    // the keyboard has gone back to it (the window manager hands it over after the close), so
    // that no key of the text goes out while nothing has the focus. Bounded: 2 s after the close.
    bool IsComplete() override
    {
        if (!mOutcome->closed)
            return false;
        if (mOutcome->cancel || !mOutcome->result)
            return true;
        const double now = Platform::Clock::Get().EventTime();
        if (mClosedAt < 0)
            mClosedAt = now;
        return now - mClosedAt >= 2.0 || KeyboardIsElsewhere();
    }
    void ActionDestroyed() override
    {
        if (QVPromptForSnippetController* controller = mOutcome->controller)
            controller->ActionDestroyed();
    }
    bool Cancel() override { return mOutcome->cancel; }
    QString ResultButton() override { return mOutcome->resultButton; }
    std::optional<QString> Result() override { return mOutcome->result; }
    int64_t WindowNumber() override { return mOutcome->windowNumber; }

private:
    bool KeyboardIsElsewhere() const
    {
        auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return true;
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        if (!reply)
            return true;
        const xcb_window_t focus = reply->focus;
        std::free(reply);
        // None and PointerRoot: nothing has it yet.
        return focus > XCB_INPUT_FOCUS_POINTER_ROOT && int64_t(focus) != mOutcome->windowNumber &&
               QGuiApplication::focusWindow() == nullptr;
    }

    std::shared_ptr<QVPromptForSnippetController::Outcome> mOutcome;
    mutable double mClosedAt = -1;
};

bool IsSpaceOrTab(QChar c)
{
    return c == QChar(' ') || c == QChar('\t');
}

QString TrimSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && IsSpaceOrTab(text.at(start)))
        ++start;
    while (end > start && IsSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

qsizetype SpaceOrTabFrom(const QString& text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i)
        if (IsSpaceOrTab(text.at(i)))
            return i;
    return -1;
}

// Every kind of line break becomes a line feed, so the layout only looks for one.
QString LineFeedsOnly(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    text.replace(QChar(0x2028), QChar('\n'));
    text.replace(QChar(0x2029), QChar('\n'));
    return text;
}

// Pieces of text and the title read as plain text, not as fields.
void MakeLabel(QVTextField* field)
{
    if (!field || !field->lineEdit())
        return;
    field->lineEdit()->setFrame(false);
    QPalette palette = field->lineEdit()->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field->lineEdit()->setPalette(palette);
    field->setFocusPolicy(Qt::NoFocus);
    field->lineEdit()->setFocusPolicy(Qt::NoFocus);
}

void RemoveSnippetTemplate(QVView* view)
{
    if (view)
        view->setHidden(true);
}
} // namespace

QVView* QVPromptForSnippetController::Field::View() const
{
    if (textField)
        return textField;
    return textView;
}

QVPromptForSnippetController::QVPromptForSnippetController()
    : PromptWindowController(QVPreferences::kPromptForSnippet_LocationID, FrontOnClose::GiveBack),
      mOutcome(std::make_shared<Outcome>())
{
    mOutcome->controller = this;
}

QVPromptForSnippetController::~QVPromptForSnippetController() = default;

QVPromptForSnippetController* QVPromptForSnippetController::newPromptForSnippet()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    auto* controller = new QVPromptForSnippetController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("PromptForSnippet"), controller) || !controller->window() ||
        !controller->mOkButton || !controller->mCancelButton || !controller->mTitleField ||
        !controller->mSampleTextLabel || !controller->mSampleTextField || !controller->mSampleTextView)
    {
        QVLog("always", "The Prompt for Snippet window could not be built");
        delete controller;
        return nullptr;
    }
    const VariableInstanceInformation instance = VariableInstanceInformation::FromCurrent();
    QVAssertText(!instance.GetThisExecutionMacro().isNull(), "instance.GetThisExecutionMacro()");
    controller->mVariableInstance = instance;
    qvr::SetWindowPositionFromPref(controller->window(), QVPreferences::kPromptForSnippet_LocationID);
    qvr::MoveWindowOntoScreen(controller->window());
    return controller;
}

void QVPromptForSnippetController::awakeFromNib()
{
    QVWindow* shown = window();
    if (!shown)
        return;
    mLayoutTitle = shown->windowTitle();
    MakeLabel(mTitleField);
    MakeLabel(mSampleTextLabel);
    // A floating panel that stays when another program comes forward.
    shown->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    shown->setWindowModality(Qt::NonModal);
    shown->setAttribute(Qt::WA_ShowWithoutActivating, false);
    shown->installEventFilter(this);
}

void QVPromptForSnippetController::Show()
{
    QVWindow* shown = window();
    if (!shown || mShown)
        return;
    mResultButton.clear();
    mSnips = QVSnipEntry::Snips(mQuery);
    shown->setWindowTitle(QVFormat(mLayoutTitle, QStringLiteral("Quavrel")));
    mTitleField->setStringValue(mTitle);
    Render();
    if (mNextEngineWindow.isValid())
    {
        PromptWindowPlacement placement(shown, false);
        ASetNextEngineWindow::ExecuteActionOnWindow(placement, mNextEngineWindow);
    }
    qvr::MoveWindowOntoScreen(shown);
    mShown = true;
    qApp->installEventFilter(this);
    EngineWindowHandling::ActivateAndMakeKey(shown);
    // The first field is the window's first key view: it has the keyboard when the window
    // comes forward.
    for (const Field& field : mFields)
        if (field.IsFocusable())
        {
            Focus(field);
            break;
        }
    mOutcome->windowNumber = int64_t(shown->winId());
    // Kept alive while it shows.
    qvr::addWindowController(this);
}

QVView* QVPromptForSnippetController::Copy(QVView* original)
{
    QVView* copy = QVLayoutLoader::CopyView(original);
    if (!copy)
        return nullptr;
    // The copy is joined as its template is: its delegate, then its wake-up after unarchiving.
    auto* view = qobject_cast<ScrollContainerBasicTextView*>(copy);
    auto* source = qobject_cast<ScrollContainerBasicTextView*>(original);
    if (view && source)
    {
        view->setDelegate(source->delegate());
        view->awakeFromUnarchiving();
    }
    copy->setHidden(false);
    return copy;
}

void QVPromptForSnippetController::Render()
{
    const QRectF viewTemplate = mSampleTextView->frame();
    const double left = std::trunc(viewTemplate.left());
    const double right = std::trunc(viewTemplate.right());
    double y = std::trunc(viewTemplate.top());
    const double lineHeight = std::trunc(mSampleTextField->frame().height() + 3);
    double x = left;
    const auto newLine = [&]
    {
        y += lineHeight;
        x = left;
    };
    const auto measure = [&](const QString& text)
    {
        mSampleTextLabel->setStringValue(text);
        mSampleTextLabel->sizeToFit();
        return mSampleTextLabel->frame().width();
    };
    const auto place = [&](const QString& text)
    {
        measure(text);
        QVView* label = Copy(mSampleTextLabel);
        if (!label)
            return;
        static_cast<QVTextField*>(label)->setStringValue(text);
        // Pieces of text are never key views.
        MakeLabel(static_cast<QVTextField*>(label));
        label->setFrame(QRectF(QPointF(x, y - 3), mSampleTextLabel->frame().size()));
        x = std::trunc(label->frame().right() + 4);
    };
    mSampleTextView->setDelegate(this);
    mFields.clear();
    for (const QVSnipEntry& entry : mSnips)
    {
        if (entry.state() == QVSnipEntry::kText)
        {
            mFields.push_back(Field{entry.text(), nullptr, nullptr});
            QString text = TrimSpacesAndTabs(LineFeedsOnly(entry.text()));
            if (entry.isFirst())
            {
                qsizetype start = 0;
                while (start < text.size() && text.at(start).isSpace())
                    ++start;
                text = text.mid(start);
            }
            if (entry.isLast())
            {
                qsizetype end = text.size();
                while (end > 0 && text.at(end - 1).isSpace())
                    --end;
                text.truncate(end);
            }
            while (!text.isEmpty())
            {
                if (text.at(0) == QChar('\n'))
                {
                    text.remove(0, 1);
                    newLine();
                    continue;
                }
                const qsizetype lineFeed = text.indexOf(QChar('\n'));
                const QString line = TrimSpacesAndTabs(lineFeed < 0 ? text : text.left(lineFeed));
                const QString rest = lineFeed < 0 ? QString() : text.mid(lineFeed);
                const double room = right - x;
                std::optional<QString> placed;
                QString remainder;
                if (measure(line) <= room)
                    placed = line;
                else if (const qsizetype space = SpaceOrTabFrom(line, 0); space < 0)
                {
                    if (x == left)
                        placed = line;
                }
                else if (measure(line.left(space)) > room)
                {
                    // A word wider than a whole line stands alone and overflows.
                    if (x == left)
                    {
                        placed = line.left(space);
                        remainder = line.mid(space + 1);
                    }
                }
                else
                {
                    qsizetype end = space;
                    while (end < line.size())
                    {
                        const qsizetype next = SpaceOrTabFrom(line, end + 1);
                        const qsizetype candidate = next < 0 ? line.size() : next;
                        if (measure(line.left(candidate)) > room)
                            break;
                        end = candidate;
                    }
                    placed = line.left(end);
                    remainder = end < line.size() ? line.mid(end + 1) : QString();
                }
                if (!placed)
                {
                    newLine();
                    continue;
                }
                if (!placed->isEmpty())
                    place(*placed);
                text = remainder + rest;
            }
        }
        else if (entry.state() == QVSnipEntry::kInline)
        {
            auto* field = static_cast<QVTextField*>(Copy(mSampleTextField));
            if (!field)
                continue;
            field->setStringValue(entry.text());
            mFields.push_back(Field{QString(), field, nullptr});
            const double width = entry.siz() == 0 ? 188 : 9.0 * std::max<uint32_t>(1, entry.siz()) + 8;
            if (x > left && width > right - x)
                newLine();
            field->setFrame(QRectF(x + 4, y - 6, width, mSampleTextField->frame().height()));
            x = std::trunc(field->frame().right() + 4);
        }
        else
        {
            auto* view = static_cast<ScrollContainerBasicTextView*>(Copy(mSampleTextView));
            if (!view)
                continue;
            view->setString(entry.text());
            mFields.push_back(Field{QString(), nullptr, view});
            const double height = entry.siz() == 0 ? 34 : 14.0 * std::max<uint32_t>(1, entry.siz()) + 6;
            const bool startedLine = x > left;
            x = left;
            view->setFrame(QRectF(left, y + (startedLine ? lineHeight : 0) - 5, viewTemplate.width(), height));
            y = std::trunc(view->frame().bottom() + 9);
        }
    }
    double bottom = y + (x > left ? lineHeight : 0);
    if (mIcon && mIcon->frame().bottom() > bottom)
        bottom = std::trunc(mIcon->frame().bottom());
    const double growth = bottom + 5 - mCancelButton->frame().top();
    // The content keeps its top-down place as the window grows, and the buttons move down with
    // the window's foot.
    QVView* content = mCancelButton->superview();
    std::vector<std::pair<QPointer<QVView>, QRectF>> placed;
    for (QVView* child : content->findChildren<QVView*>(Qt::FindDirectChildrenOnly))
        placed.emplace_back(child, child->frame());
    const QRectF contentFrame = content->frame();
    if (QVWindow* shown = window())
        qvr::qvr_resizeWindowHeightBy(shown, float(growth));
    content->setFrame(QRectF(contentFrame.x(), contentFrame.y(), contentFrame.width(), contentFrame.height() + growth));
    for (const auto& [child, frame] : placed)
        if (child)
            child->setFrame(child == mCancelButton || child == mOkButton ? frame.translated(0, growth) : frame);
    RemoveSnippetTemplate(mSampleTextLabel);
    RemoveSnippetTemplate(mSampleTextField);
    RemoveSnippetTemplate(mSampleTextView);
    if (QVWindow* shown = window())
        shown->makeFirstResponder(nullptr);
}

void QVPromptForSnippetController::writeOutput()
{
    QString result;
    for (const Field& field : mFields)
    {
        if (field.textField)
            result += field.textField->stringValue();
        else if (field.textView)
        {
            const QString text = field.textView->string();
            result += text;
            if (!text.isEmpty() && !text.endsWith(QChar('\n')))
                result += QChar('\n');
        }
        else
            result += field.text;
    }
    mResult = result;
}

void QVPromptForSnippetController::Focus(const Field& field)
{
    QVWindow* shown = window();
    QVView* view = field.View();
    if (!shown || !view)
        return;
    shown->makeFirstResponder(view);
    if (field.textField && field.textField->lineEdit())
        field.textField->lineEdit()->setFocus(Qt::TabFocusReason);
    else
        view->setFocus(Qt::TabFocusReason);
}

bool QVPromptForSnippetController::AdvanceSelectionFrom(QVView* view)
{
    const auto at = std::find_if(mFields.begin(), mFields.end(), [&](const Field& f) { return f.View() == view; });
    if (at == mFields.end())
        return false;
    for (auto it = at + 1; it != mFields.end(); ++it)
        if (it->IsFocusable())
        {
            Focus(*it);
            return true;
        }
    for (auto it = mFields.begin(); it != at; ++it)
        if (it->IsFocusable())
        {
            Focus(*it);
            return true;
        }
    return false;
}

bool QVPromptForSnippetController::RetreatSelectionFrom(QVView* view)
{
    const auto at = std::find_if(mFields.begin(), mFields.end(), [&](const Field& f) { return f.View() == view; });
    if (at == mFields.end())
        return false;
    for (auto it = at; it != mFields.begin();)
        if ((--it)->IsFocusable())
        {
            Focus(*it);
            return true;
        }
    for (auto it = mFields.end(); it != at + 1;)
        if ((--it)->IsFocusable())
        {
            Focus(*it);
            return true;
        }
    return false;
}

std::optional<bool> QVPromptForSnippetController::AdvanceSelection(ScrollContainerBasicTextView* view)
{
    return AdvanceSelectionFrom(view);
}

std::optional<bool> QVPromptForSnippetController::RetreatSelection(ScrollContainerBasicTextView* view)
{
    return RetreatSelectionFrom(view);
}

void QVPromptForSnippetController::buttonPressed(QObject* sender)
{
    auto* button = qobject_cast<QVButton*>(sender);
    if (!button || mClosed)
        return;
    if (button->tag() == kGoodButtonTag)
    {
        mGood = true;
        writeOutput();
    }
    else
    {
        QVAssertMessage(button->tag() == kCancelButtonTag, "t == kCancelButtonTag");
        mCancel = true;
        mResult.reset();
    }
    mResultButton = button->title();
    Kill();
}

bool QVPromptForSnippetController::eventFilter(QObject* watched, QEvent* event)
{
    QVWindow* shown = window();
    if (shown && watched == shown && event->type() == QEvent::Close && !mClosed)
        WindowWillClose();
    if (shown && !mClosed && mShown && event->type() == QEvent::KeyPress)
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == shown)
        {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool plain = (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == 0;
            // The key view that has the keyboard: a one-line field or a multi-line one.
            const auto fieldOf = [&]() -> const Field*
            {
                for (const Field& field : mFields)
                    if (QVView* view = field.View(); view && (view == widget || view->isAncestorOf(widget)))
                        return &field;
                return nullptr;
            };
            const Field* field = fieldOf();
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && mCancelButton)
            {
                mCancelButton->performClick(nullptr);
                return true;
            }
            // Return is text in a multi-line field, and the OK button's everywhere else.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain &&
                !(field && field->textView) && mOkButton)
            {
                mOkButton->performClick(nullptr);
                return true;
            }
            // The multi-line fields move on Tab themselves; the one-line ones do it here, so
            // that Tab goes from field to field and never to a piece of text.
            if (field && field->textField && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab))
            {
                const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
                if (back)
                    RetreatSelectionFrom(field->textField);
                else
                    AdvanceSelectionFrom(field->textField);
                return true;
            }
        }
    }
    return QVWindowController::eventFilter(watched, event);
}

void QVPromptForSnippetController::WindowWillClose()
{
    mClosed = true;
    qApp->removeEventFilter(this);
    mOutcome->closed = true;
    mOutcome->cancel = mCancel;
    mOutcome->resultButton = mResultButton;
    mOutcome->result = mGood ? mResult : std::nullopt;
    EndWindow();
}

std::unique_ptr<HPromptForSnippetController> QVPromptForSnippetController::NewHandle()
{
    return std::make_unique<SnippetHandle>(mOutcome);
}

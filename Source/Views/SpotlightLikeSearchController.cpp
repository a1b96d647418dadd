#include "Views/SpotlightLikeSearchController.h"

#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include "HIFramework/QVEvent.h"
#include "HIFramework/QVKeyBindings.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"
#include "HIFramework/QVWindow.h"
#include "Platform/SoundPlayer.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Views/SpotlightLikeSearchProtocol.h"

namespace
{
std::function<void()>& BeepHook()
{
    static std::function<void()> hook;
    return hook;
}

// Room right of the typed text, in points, that an inline completion or an answer needs.
constexpr double kInlineCompletionRoom = 20;
constexpr double kInlineCompletionSlack = 3;
constexpr double kAnswerRoom = 50;
} // namespace

SpotlightLikeSearchController::SpotlightLikeSearchController() = default;

SpotlightLikeSearchController::~SpotlightLikeSearchController()
{
    Kill();
}

void SpotlightLikeSearchController::SetBeepHook(std::function<void()> hook)
{
    BeepHook() = std::move(hook);
}

void SpotlightLikeSearchController::Beep()
{
    if (BeepHook())
        BeepHook()();
    else
        Platform::SoundPlayer::Beep();
}

void SpotlightLikeSearchController::setController(QObject* owner, SpotlightLikeSearchProtocol* protocol)
{
    mControllerObject = owner;
    mController = protocol;
}

SpotlightLikeSearchProtocol* SpotlightLikeSearchController::Controller() const
{
    return mControllerObject ? mController : nullptr;
}

void SpotlightLikeSearchController::setSearchField(QVTextView* field)
{
    if (mSearchField && mSearchField->textEdit())
        mSearchField->textEdit()->removeEventFilter(this);
    mSearchField = field;
    mWatchedEdit = nullptr;
    if (!field)
        return;
    QPlainTextEdit* edit = field->textEdit();
    mWatchedEdit = edit;
    // A one-line search field: no wrapping, no scrollers, no frame of its own.
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setTabChangesFocus(false);
    edit->viewport()->setAutoFillBackground(false);
    edit->setAutoFillBackground(false);
    edit->installEventFilter(this);
    connect(field, &QVTextView::textDidChange, this, &SpotlightLikeSearchController::textDidChange);
}

void SpotlightLikeSearchController::SetupWithInitialSearchValue(const QString& initial)
{
    if (!mSearchField)
        return;
    // The plain-text field substitutes neither quotes nor dashes: what is typed is searched.
    QPlainTextEdit* edit = mSearchField->textEdit();
    if (QVWindow* window = mSearchField->qvWindow())
        window->makeFirstResponder(mSearchField);
    const QFont font = mSearchField->font();
    mSearchField->setString(initial);
    edit->selectAll();
    edit->setFont(font);
    if (mMatchingAnswerLabel)
        mMatchingAnswerLabel->setFont(font);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, NamedColors::slSearchText().Resolve());
    palette.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(palette);
    displaySearch();
}

void SpotlightLikeSearchController::setEmptyLabelStringValue(const QString& text)
{
    if (mEmptyLabel)
        mEmptyLabel->setStringValue(text);
}

QString SpotlightLikeSearchController::searchValue() const
{
    return mSearchField ? mSearchField->string() : QString();
}

bool SpotlightLikeSearchController::showAllForUselessSearch()
{
    SpotlightLikeSearchProtocol* controller = Controller();
    return controller && controller->spotlightLikeSearchShowAllForUselessSearch();
}

bool SpotlightLikeSearchController::completionPending() const
{
    return mCompletionTimer && mCompletionTimer->IsArmed();
}

void SpotlightLikeSearchController::selectAll()
{
    if (!mSearchField)
        return;
    mSearchField->textEdit()->selectAll();
    selectFirstResponder();
}

void SpotlightLikeSearchController::selectFirstResponder()
{
    if (mSearchField)
        if (QVWindow* window = mSearchField->qvWindow())
            window->makeFirstResponder(mSearchField);
}

void SpotlightLikeSearchController::Kill()
{
    stopCompletionTimer();
}

void SpotlightLikeSearchController::displaySearch()
{
    const QString text = searchValue();
    SpotlightLikeSearchProtocol* controller = Controller();
    // A change of letter case alone finds the same entries: no new search.
    if (!mDisplayedSearch || !qvr::qvr_caseInsensitiveIsEqualToString(*mDisplayedSearch, text))
    {
        if (controller)
        {
            if (text.isEmpty() && !showAllForUselessSearch())
                controller->spotlightLikeSearchClearMatch(this);
            else
                controller->spotlightLikeSearch(this, text);
        }
    }
    mDisplayedSearch = text;
    setDisplay();
}

double SpotlightLikeSearchController::TypedTextWidth(const QString& text) const
{
    if (!mSearchField)
        return 0;
    return QFontMetricsF(mSearchField->textEdit()->font()).horizontalAdvance(text);
}

void SpotlightLikeSearchController::setDisplay()
{
    SpotlightLikeSearchProtocol* controller = Controller();
    const QString text = searchValue();
    if (text.isEmpty())
    {
        if (mEmptyLabel)
            mEmptyLabel->setHidden(false);
        if (mAnswerLabel)
            mAnswerLabel->setHidden(true);
        if (mMatchingAnswerLabel)
            mMatchingAnswerLabel->setHidden(true);
        if (showAllForUselessSearch())
        {
            startCompletionTimer();
            if (controller)
                controller->spotlightLikeSearchSetExtraDisplay(this);
        }
        else if (controller)
            controller->spotlightLikeSearchClearMatch(this);
        return;
    }
    startCompletionTimer();
    if (mEmptyLabel)
        mEmptyLabel->setHidden(true);
    const std::optional<QString> match =
        controller ? controller->spotlightLikeSearchDisplayMatch(this) : std::optional<QString>();
    const double fieldWidth = mSearchField ? mSearchField->frame().width() : 0;
    const double typedWidth = std::ceil(TypedTextWidth(text));
    if (!match)
    {
        if (mAnswerLabel)
            mAnswerLabel->setHidden(true);
        if (mMatchingAnswerLabel)
            mMatchingAnswerLabel->setHidden(true);
    }
    else if (qvr::qvr_caseInsensitiveHasPrefix(*match, text))
    {
        if (mAnswerLabel)
            mAnswerLabel->setHidden(true);
        if (mMatchingAnswerLabel)
        {
            const bool room = fieldWidth - typedWidth + kInlineCompletionSlack > kInlineCompletionRoom;
            if (room)
                mMatchingAnswerLabel->setStringValue(text + match->mid(text.size()));
            mMatchingAnswerLabel->setHidden(!room);
        }
    }
    else
    {
        if (mMatchingAnswerLabel)
            mMatchingAnswerLabel->setHidden(true);
        if (mAnswerLabel)
        {
            const double space = fieldWidth - typedWidth;
            if (space > kAnswerRoom)
            {
                const QRectF frame = mAnswerLabel->frame();
                mAnswerLabel->setFrame(QRectF(frame.right() - space, frame.y(), space, frame.height()));
                mAnswerLabel->setStringValue(QStringLiteral(" \u2013 ") + *match);
            }
            mAnswerLabel->setHidden(!(space > kAnswerRoom));
        }
    }
    if (controller)
        controller->spotlightLikeSearchSetExtraDisplay(this);
}

void SpotlightLikeSearchController::textDidChange()
{
    setDisplay();
}

void SpotlightLikeSearchController::startCompletionTimer()
{
    stopCompletionTimer();
    if (!mCompletionTimer)
        mCompletionTimer = Platform::Clock::Get().CreateMainTimer([this] { doCompletion(); });
    mCompletionTimer->Arm(kCompletionDelay, -1);
}

void SpotlightLikeSearchController::stopCompletionTimer()
{
    if (mCompletionTimer)
        mCompletionTimer->Disarm();
}

void SpotlightLikeSearchController::doCompletion()
{
    stopCompletionTimer();
    displaySearch();
}

void SpotlightLikeSearchController::Commit(bool edit)
{
    // The commit sees the matches of the text as typed, even before the delay is over.
    if (completionPending())
        doCompletion();
    SpotlightLikeSearchProtocol* controller = Controller();
    if (!controller || !controller->spotlightLikeSearchHasMatch(this))
    {
        Beep();
        return;
    }
    stopCompletionTimer();
    QPointer<SpotlightLikeSearchController> weak(this);
    QMetaObject::invokeMethod(
        this,
        [weak, edit]
        {
            if (!weak)
                return;
            weak->stopCompletionTimer();
            if (SpotlightLikeSearchProtocol* later = weak->Controller())
                later->spotlightLikeSearchCommit(weak, edit);
        },
        Qt::QueuedConnection);
}

void SpotlightLikeSearchController::ClearOrCancel()
{
    if (!searchValue().isEmpty())
    {
        if (mSearchField)
            mSearchField->textEdit()->clear();
        setDisplay();
        return;
    }
    stopCompletionTimer();
    QPointer<SpotlightLikeSearchController> weak(this);
    QMetaObject::invokeMethod(
        this,
        [weak]
        {
            if (!weak)
                return;
            weak->stopCompletionTimer();
            if (SpotlightLikeSearchProtocol* later = weak->Controller())
                later->spotlightLikeSearchCancel(weak);
        },
        Qt::QueuedConnection);
}

bool SpotlightLikeSearchController::textViewDoCommandBySelector(const QByteArray& command)
{
    SpotlightLikeSearchProtocol* controller = Controller();
    const auto move = [&](auto call, bool extend)
    {
        if (controller)
            (controller->*call)(this, extend);
    };
    const auto page = [&](auto call)
    {
        if (controller)
            (controller->*call)(this);
    };
    if (command == "moveUp:")
        move(&SpotlightLikeSearchProtocol::spotlightLikeSearchMoveUp, false);
    else if (command == "moveDown:")
        move(&SpotlightLikeSearchProtocol::spotlightLikeSearchMoveDown, false);
    else if (command == "moveUpAndModifySelection:")
        move(&SpotlightLikeSearchProtocol::spotlightLikeSearchMoveUp, true);
    else if (command == "moveDownAndModifySelection:")
        move(&SpotlightLikeSearchProtocol::spotlightLikeSearchMoveDown, true);
    else if (command == "moveToBeginningOfDocument:")
        move(&SpotlightLikeSearchProtocol::spotlightLikeSearchMoveToTop, false);
    else if (command == "moveToEndOfDocument:")
        move(&SpotlightLikeSearchProtocol::spotlightLikeSearchMoveToBottom, false);
    else if (command == "moveToBeginningOfDocumentAndModifySelection:")
        move(&SpotlightLikeSearchProtocol::spotlightLikeSearchMoveToTop, true);
    else if (command == "moveToEndOfDocumentAndModifySelection:")
        move(&SpotlightLikeSearchProtocol::spotlightLikeSearchMoveToBottom, true);
    else if (command == "scrollPageUp:")
        page(&SpotlightLikeSearchProtocol::spotlightLikeSearchPageUp);
    else if (command == "scrollPageDown:")
        page(&SpotlightLikeSearchProtocol::spotlightLikeSearchPageDown);
    else if (command == "scrollToBeginningOfDocument:")
        page(&SpotlightLikeSearchProtocol::spotlightLikeSearchScrollToBeginningOfDocument);
    else if (command == "scrollToEndOfDocument:")
        page(&SpotlightLikeSearchProtocol::spotlightLikeSearchScrollToEndOfDocument);
    else if (command == "indent:" || command == "insertTab:" || command == "insertBacktab:" ||
             command == "insertTabIgnoringFieldEditor:" || command == "insertContainerBreak:")
        Beep();
    else if (command == "insertNewline:" || command == "insertParagraphSeparator:" ||
             command == "insertLineBreak:")
        Commit(false);
    else if (command == "insertNewlineIgnoringFieldEditor:")
        Commit(true);
    else if (command == "complete:" || command == "cancelOperation:")
        ClearOrCancel();
    else
        return false;
    return true;
}

bool SpotlightLikeSearchController::eventFilter(QObject* watched, QEvent* event)
{
    // Only keys are read; anything else, and whatever a destructor sends, passes before the
    // field is ever read.
    if ((event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) ||
        watched != mWatchedEdit.data() || !mSearchField)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride)
    {
        // The field's commands come before any shortcut of the window.
        auto* key = static_cast<QKeyEvent*>(event);
        if (!qvr::TextCommandForKey(key->key(), key->modifiers()).isEmpty())
            event->accept();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    mKeyModifierFlags = QVEvent::ModifierFlagsFromQt(int(key->modifiers()));
    const QByteArray command = qvr::TextCommandForKey(key->key(), key->modifiers());
    if (!command.isEmpty() && textViewDoCommandBySelector(command))
        return true;
    // A search field holds one line: a Return with modifiers nothing is bound to types nothing.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return true;
    return false;
}

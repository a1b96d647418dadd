#include "EditorFields/ActionOnChangeTextView.h"

#include "EditorFields/AddFunctionByName.h"
#include "EditorFields/AddTokenByName.h"
#include "EditorFields/AddVariableByName.h"
#include "EditorFields/ICUDateFields.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "Defines/QVPreferences.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/CompletionPopup.h"
#include "EditorFields/FieldKindDisplay.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVStyledTextDocument.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "HIFramework/ScrollContainerWithFocusRing.h"
#include "EditorKit/EditorWindow.h"
#include "Platform/Clock.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

// Changes made by the program are not reported; a counter, as the setters call one another.
class ActionOnChangeTextView::IgnoreChanges
{
public:
    explicit IgnoreChanges(ActionOnChangeTextView* view) : mView(view) { ++mView->mIgnoreChanges; }
    ~IgnoreChanges() { --mView->mIgnoreChanges; }
    IgnoreChanges(const IgnoreChanges&) = delete;
    IgnoreChanges& operator=(const IgnoreChanges&) = delete;

private:
    ActionOnChangeTextView* mView;
};

namespace
{
QVTextAttributes FontAttributes(const QFont& font)
{
    QVTextAttributes attributes;
    attributes.fontFamily = font.family();
    attributes.fontSize = font.pointSizeF() > 0 ? font.pointSizeF() : 13;
    return attributes;
}

// As QKeyEvent::matches(QKeySequence::Paste), with the theme's paste keys looked up once rather
// than listed afresh on every key typed.
bool IsPasteKey(const QKeyEvent* event)
{
    static const QList<QKeySequence> paste = QKeySequence::keyBindings(QKeySequence::Paste);
    const auto pressed = QKeyCombination::fromCombined(
        (event->modifiers() | event->key()) & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier));
    return paste.contains(QKeySequence(pressed));
}
} // namespace

ActionOnChangeTextView::ActionOnChangeTextView(const QRectF& frame, QWidget* parent) : QVTextView(frame, parent)
{
    QPlainTextEdit* edit = textEdit();
    edit->document()->setDocumentMargin(2);
    edit->installEventFilter(this);
    edit->viewport()->installEventFilter(this);
    edit->setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(edit->document(), &QTextDocument::contentsChange, this, [this] { ContentsChanged(); });
    connect(edit, &QPlainTextEdit::textChanged, this, [this] {
        // A syntax highlighter on the document re-sets formats only: with the text unchanged
        // that is no edit of the user's and reports nothing.
        const bool textChanged = takeTextChangedSinceReport();
        if (!textChanged &&
            textEdit()->document()->findChild<QSyntaxHighlighter*>(QString(), Qt::FindDirectChildrenOnly))
            return;
        doTextChangedAction();
    });
    connect(edit, &QPlainTextEdit::cursorPositionChanged, this, [this] { CaretMoved(); });
    CompletionPopup::Editor access;
    access.text = [this] { return textEdit()->toPlainText(); };
    access.caret = [this] { return qsizetype(textEdit()->textCursor().position()); };
    access.replace = [this](QVRange range, const QString& completion) {
        setSelectedRange(range);
        textEdit()->textCursor().insertText(completion);
    };
    access.inserted = [this](const QString& completion, QVRange range, int movement, bool isFinal) {
        insertCompletion(completion, range, movement, isFinal);
    };
    mPopup = new CompletionPopup(edit, std::move(access), this);
    // The pane's text starts in the default format.
    const IgnoreChanges ignore(this);
    const QVStyledText format = DefaultTextFieldFormat();
    if (format.Length() <= 1)
        QVAssertFailed("defaultTextFieldFormat.length > 1");
    SetPlain(QString(), format);
}

ActionOnChangeTextView::~ActionOnChangeTextView()
{
    // The edit outlives this part of the view while the base classes go: it must not call back
    // into it, nor the popup into the edit.
    textEdit()->removeEventFilter(this);
    textEdit()->viewport()->removeEventFilter(this);
    disconnect(textEdit(), nullptr, this, nullptr);
    disconnect(textEdit()->document(), nullptr, this, nullptr);
    delete mPopup;
}

QVStyledText ActionOnChangeTextView::DefaultTextFieldFormat()
{
    return QVStyledText(QStringLiteral("Aa"), FontAttributes(QApplication::font()));
}

void ActionOnChangeTextView::setActionStringValue(const QString& text)
{
    setActionStringValue(text, DefaultTextFieldFormat());
}

void ActionOnChangeTextView::setActionStringValue(const QString& text, const QVStyledText& format)
{
    const IgnoreChanges ignore(this);
    startPreserveSelectedRange();
    if (format.Length() < 1)
        QVAssertFailed("defaultTextFieldFormat.length >= 1");
    QPlainTextEdit* edit = textEdit();
    if (text.size() > kMaximumEditableLength)
    {
        mUnshownText = RemoveControlCharacters(text);
        SetPlain(qvr::ShownText(text), format);
        if (!edit->isReadOnly())
        {
            edit->setReadOnly(true);
            mReadOnlyForLength = true;
        }
    }
    else
    {
        mUnshownText.reset();
        SetPlain(text, format);
        if (std::exchange(mReadOnlyForLength, false))
            edit->setReadOnly(false);
    }
    restorePreserveSelectedRange();
    mActionIsAttributed = false;
    adjustFrameSize();
    update();
}

void ActionOnChangeTextView::setActionStringValueInScriptFont(const QString& text)
{
    setActionStringValue(text, QVStyledText(QStringLiteral("A"),
                                            FontAttributes(QFontDatabase::systemFont(QFontDatabase::FixedFont))));
}

void ActionOnChangeTextView::setActionStringValue(const QString& text, QVPreferences::ScriptFontType type)
{
    setActionStringValue(text, QVStyledText(QStringLiteral("A"), FontAttributes(QVPreferences::ScriptFont(type))));
}

void ActionOnChangeTextView::setScriptFontType(QVPreferences::ScriptFontType type)
{
    if (mActionIsAttributed)
        return;
    const IgnoreChanges ignore(this);
    const QFont font = QVPreferences::ScriptFont(type);
    QPlainTextEdit* edit = textEdit();
    QTextCharFormat format;
    format.setFontFamilies({font.family()});
    format.setFontPointSize(font.pointSizeF());
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
    QFont shown = edit->font();
    shown.setFamily(font.family());
    shown.setPointSizeF(font.pointSizeF());
    edit->setFont(shown);
    edit->setCurrentCharFormat(format);
    adjustFrameSize();
    update();
}

void ActionOnChangeTextView::SetPlain(const QString& text, const QVStyledText& format)
{
    QVTextAttributes attributes = format.Length() > 0 ? format.AttributesAt(0) : QVTextAttributes();
    if (attributes.fontFamily.isEmpty())
        QVAssertFailed("defFont");
    // The plain text takes the format's font and nothing else of it.
    QVTextAttributes plain;
    plain.fontFamily = attributes.fontFamily;
    plain.fontSize = attributes.fontSize;
    QPlainTextEdit* edit = textEdit();
    QVStyledTextDocument::SetDocument(*edit->document(), QVStyledText(RemoveControlCharacters(text), plain));
    QFont font = edit->font();
    if (!plain.fontFamily.isEmpty())
        font.setFamily(plain.fontFamily);
    if (plain.fontSize > 0)
        font.setPointSizeF(plain.fontSize);
    edit->setFont(font);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, QApplication::palette().color(QPalette::Text));
    edit->setPalette(palette);
    // Typing goes on in the same font.
    QTextCharFormat typing;
    typing.setFontFamilies({font.family()});
    typing.setFontPointSize(font.pointSizeF());
    edit->setCurrentCharFormat(typing);
}

QString ActionOnChangeTextView::actionStringValue() const
{
    if (mUnshownText)
        return *mUnshownText;
    return RemoveControlCharacters(textEdit()->toPlainText());
}

void ActionOnChangeTextView::setActionAttributedStringValue(const QVStyledText& text)
{
    const IgnoreChanges ignore(this);
    mUnshownText.reset();
    if (std::exchange(mReadOnlyForLength, false))
        textEdit()->setReadOnly(false);
    startPreserveSelectedRange();
    QVStyledTextDocument::SetDocument(*textEdit()->document(), text);
    restorePreserveSelectedRange();
    mActionIsAttributed = true;
    adjustFrameSize();
    update();
}

QVStyledText ActionOnChangeTextView::actionAttributedStringValue() const
{
    return QVStyledTextDocument::FromDocument(*textEdit()->document());
}

void ActionOnChangeTextView::setActionIsAttributed(bool attributed)
{
    if (!attributed && mActionIsAttributed)
    {
        setActionStringValue(actionStringValue());
        return;
    }
    const IgnoreChanges ignore(this);
    mActionIsAttributed = attributed;
    update();
}

void ActionOnChangeTextView::doPlainText(QObject*)
{
    setActionStringValue(actionStringValue());
    doTextChangedAction();
}

void ActionOnChangeTextView::doStyledText(QObject*)
{
    mActionIsAttributed = true;
    update();
    doTextChangedAction();
}

void ActionOnChangeTextView::update()
{
    setRichText(mActionIsAttributed);
}

void ActionOnChangeTextView::setRichText(bool rich)
{
    mRichText = rich;
    UpdateEnclosingViewDarkModeRequirements();
}

void ActionOnChangeTextView::UpdateEnclosingViewDarkModeRequirements()
{
    // Styled text is always edited on a light background, even in the dark appearance.
    QWidget* container = enclosingScrollView() ? static_cast<QWidget*>(enclosingScrollView()) : this;
    if (mRichText)
        qvr::qvr_safeSetLightAppearance(container);
    else
        qvr::qvr_safeClearCustomAppearance(container);
}

QVRange ActionOnChangeTextView::selectedRange() const
{
    const QTextCursor cursor = textEdit()->textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void ActionOnChangeTextView::setSelectedRange(QVRange range)
{
    const qsizetype length = textEdit()->document()->characterCount() - 1;
    QTextCursor cursor = textEdit()->textCursor();
    cursor.setPosition(int(std::min(range.location, length)));
    cursor.setPosition(int(std::min(range.location + range.length, length)), QTextCursor::KeepAnchor);
    textEdit()->setTextCursor(cursor);
}

void ActionOnChangeTextView::startPreserveSelectedRange()
{
    if (mPreserveSelectedRange)
        mTemporarySelectedRange = selectedRange();
}

void ActionOnChangeTextView::restorePreserveSelectedRange()
{
    if (!mPreserveSelectedRange)
        return;
    const qsizetype length = actionStringValue().size();
    const qsizetype location = std::min(mTemporarySelectedRange.location, length);
    const qsizetype end = std::min(mTemporarySelectedRange.location + mTemporarySelectedRange.length, length);
    setSelectedRange({location, end - location});
}

void ActionOnChangeTextView::doTextChangedAction()
{
    adjustFrameSize();
    if (mDelegate && mIgnoreChanges == 0 && !qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(this))
        mDelegate->doTextChanged(this);
}

void ActionOnChangeTextView::ContentsChanged()
{
    if (mIgnoreChanges > 0)
        return;
    // Typing or pasting at a caret starts the timer; replacing a selection does not. The edit's
    // caret has moved with the change already.
    if (mSelectionBefore.length == 0)
        startCompletionTimer(false);
    mNextInsertionIndex = textEdit()->textCursor().position();
}

void ActionOnChangeTextView::CaretMoved()
{
    const QVRange selection = selectedRange();
    if (selection.length != 0 || selection.location != mNextInsertionIndex)
        stopCompletionTimer();
    mSelectionBefore = selection;
}

void ActionOnChangeTextView::startCompletionTimer(bool immediate)
{
    mPopup->StartTimer(immediate, mCompletionFieldKind, [this] { doCompletion(); });
}

void ActionOnChangeTextView::stopCompletionTimer()
{
    mPopup->StopTimer();
}

bool ActionOnChangeTextView::completionTimerRunning() const
{
    return mPopup->TimerRunning();
}

void ActionOnChangeTextView::doCompletion()
{
    stopCompletionTimer();
    if (mCompletionFieldKind == Completions::kFieldKindNone ||
        !QVPreferences::Get(QVPreferences::kAutomaticCompletionID))
        return;
    complete();
}

bool ActionOnChangeTextView::complete()
{
    return mPopup->Complete(mCompletionFieldKind);
}

void ActionOnChangeTextView::insertCompletion(const QString& completion, QVRange range, int movement, bool isFinal)
{
    QVLog("Completions", "insertCompletion %@ %@ movement %ld isFinal %d", completion, QVRangeText(range),
          qint64(movement), isFinal);
    if (isFinal && movement != CompletionPopup::kMovementCancel && IsVariableTokenStart(completion))
        startCompletionTimer(true);
}

QSizeF ActionOnChangeTextView::minSizeForContent() const
{
    const QPlainTextEdit* edit = textEdit();
    // The text laid out afresh at the width it is shown at (the edit's own layout counts lines).
    std::unique_ptr<QTextDocument> document(edit->document()->clone());
    document->setDefaultFont(edit->font());
    document->setTextWidth(edit->viewport()->width() > 0 ? edit->viewport()->width() : frame().width());
    return QSizeF(frame().width(), document->size().height() + 8);
}

void ActionOnChangeTextView::setMaximumResizeHeight(qint64 height)
{
    if (mMaximumResizeHeight != 0)
        return;
    if (height <= 0)
    {
        QVAssertFailed("height > 0 and i_maximumResizeHeight == 0");
        return;
    }
    mMaximumResizeHeight = height;
    adjustFrameSize();
}

ScrollContainerWithFocusRing* ActionOnChangeTextView::focusRingContainer() const
{
    QVScrollView* scroll = enclosingScrollView();
    return scroll ? qobject_cast<ScrollContainerWithFocusRing*>(scroll->superview()) : nullptr;
}

void ActionOnChangeTextView::adjustFrameSize()
{
    if (mMaximumResizeHeight <= 0)
        return;
    ScrollContainerWithFocusRing* container = focusRingContainer();
    if (!container)
        return;
    if (RyViewAnimation::animationInProgress())
    {
        if (!mAdjustRetry)
            mAdjustRetry = Platform::Clock::Get().CreateMainTimer([this] { adjustFrameSize(); });
        mAdjustRetry->Arm(0.001, -1);
        return;
    }
    // At its greatest height already, the view has nothing to measure: laying the whole text
    // out afresh on each keystroke is what a long script would cost.
    const double current = container->frame().height();
    if (double(mMaximumResizeHeight) <= current)
        return;
    const double needed = std::round(minSizeForContent().height());
    if (needed > current)
    {
        RyViewAnimation::Animations animations;
        RyViewAnimation::addAnimationsForSlidingToHeight(int(std::min<double>(mMaximumResizeHeight, needed)), container,
                                                         animations);
        RyViewAnimation::processQVAnimations(animations, false);
    }
}

void ActionOnChangeTextView::paste(QObject*)
{
    if (EditorWindow::TryPasteForView(this))
        return;
    textEdit()->paste();
}

void ActionOnChangeTextView::FocusedIn()
{
    if (mFieldKindDisplay)
    {
        QVAssertFailed("!i_fieldKindDisplay");
        return;
    }
    mFieldKindDisplay = new FieldKindDisplay(this, [this] { return mCompletionFieldKind; });
    mFieldKindDisplay->setGeometry(rect().adjusted(2, 2, -2, -2));
    mFieldKindDisplay->show();
    mFieldKindDisplay->raise();
}

void ActionOnChangeTextView::FocusedOut()
{
    delete mFieldKindDisplay;
    mFieldKindDisplay = nullptr;
    stopCompletionTimer();
    textEdit()->moveCursor(QTextCursor::End);
}

bool ActionOnChangeTextView::KeyPressed(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_Enter && (event->modifiers() & Qt::KeypadModifier))
    {
        if (mDelegate && mDelegate->doEnterKey(this).value_or(false))
            return true;
        return false;
    }
    if (event->key() == Qt::Key_Return && (modifiers & Qt::AltModifier))
    {
        if (modifiers == Qt::AltModifier && mDelegate && mDelegate->insertOptionReturnKey(this).value_or(false))
            qvr::insertTextFromMenu(this, QStringLiteral("¬"), false, false);
        // The Return itself as without Option: a line break.
        textEdit()->textCursor().insertText(QStringLiteral("\n"));
        textEdit()->ensureCursorVisible();
        return true;
    }
    if (event->key() == Qt::Key_Escape && (modifiers & Qt::AltModifier))
    {
        complete();
        return true;
    }
    if (IsPasteKey(event))
    {
        paste();
        return true;
    }
    return false;
}

void ActionOnChangeTextView::ShowContextMenu(const QPoint& globalPosition)
{
    QMenu* menu = textEdit()->createStandardContextMenu(textEdit()->viewport()->mapFromGlobal(globalPosition));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's Paste goes the same way as the shortcut.
    for (QAction* action : menu->actions())
        if (action->objectName() == QStringLiteral("edit-paste"))
        {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { paste(); });
        }
    menu->popup(globalPosition);
}

bool ActionOnChangeTextView::eventFilter(QObject* watched, QEvent* event)
{
    QPlainTextEdit* edit = textEdit();
    if (watched == edit)
    {
        switch (event->type())
        {
        case QEvent::FocusIn:
            if (!mFieldKindDisplay)
                FocusedIn();
            break;
        case QEvent::FocusOut:
            // A popup opening (the completion list, a menu) leaves the view focused.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                FocusedOut();
            break;
        case QEvent::ShortcutOverride:
            if (IsPasteKey(static_cast<QKeyEvent*>(event)))
            {
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (KeyPressed(static_cast<QKeyEvent*>(event)))
                return true;
            break;
        default:
            break;
        }
    }
    else if (watched == edit->viewport() && event->type() == QEvent::ContextMenu)
    {
        ShowContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QVTextView::eventFilter(watched, event);
}

void ActionOnChangeTextView::doInsertVariableByName(QObject*)
{
    AddVariableByName::newAddVariableByNameInField(this);
}

void ActionOnChangeTextView::doInsertTokenByName(QObject*)
{
    AddTokenByName::newAddTokenByNameInField(this);
}

void ActionOnChangeTextView::doInsertFunctionByName(QObject*)
{
    AddFunctionByName::newAddFunctionByNameInField(this);
}

void ActionOnChangeTextView::doInsertICUDateFieldByName(QObject*)
{
    AddICUDateFieldByName::newAddICUDateFieldByNameInField(this);
}

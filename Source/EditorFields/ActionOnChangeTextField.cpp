#include "EditorFields/ActionOnChangeTextField.h"

#include "EditorFields/AddFunctionByName.h"
#include "EditorFields/AddTokenByName.h"
#include "EditorFields/AddVariableByName.h"
#include "EditorFields/ICUDateFields.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "Defines/QVPreferences.h"
#include "EditorFields/CompletionPopup.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/RyViewAnimation.h"
#include "Platform/Clock.h"
#include "Utility/Colors/NamedColors.h"
#include "XCAF/XErrorHandler.h"

namespace
{
bool IsRemovedControl(char16_t c)
{
    return c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F);
}

// A pane makes dozens of fields from the same palette: the opaque one is made once for it, and
// again only when the palette or the background colour changes.
QPalette OpaquePalette(const QPalette& given)
{
    static qint64 lastKey = 0;
    static QColor lastBackground;
    static QPalette made;
    const QColor background = NamedColors::opaqueTextBackground().Resolve();
    if (lastKey == 0 || given.cacheKey() != lastKey || background != lastBackground)
    {
        lastKey = given.cacheKey();
        lastBackground = background;
        made = given;
        made.setColor(QPalette::Base, background);
    }
    return made;
}
} // namespace

QString RemoveControlCharacters(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && !IsRemovedControl(text.at(i).unicode()))
        ++i;
    if (i == text.size())
        return text;
    QString result = text.left(i);
    for (; i < text.size(); ++i)
        if (!IsRemovedControl(text.at(i).unicode()))
            result.append(text.at(i));
    return result;
}

ActionOnChangeTextField::ActionOnChangeTextField(const QRectF& frame, QWidget* parent) : QVTextField(frame, parent)
{
    connect(this, &QVTextField::textEdited, this, [this] { EditorTextEdited(); });
    lineEdit()->setPalette(OpaquePalette(lineEdit()->palette()));
    lineEdit()->setAutoFillBackground(true);
    AttachToEditor();
}

ActionOnChangeTextField::~ActionOnChangeTextField()
{
    // The editor outlives this part of the field while the base classes go: it must not call
    // back into it, nor the popup into the editor.
    for (QWidget* editor : {static_cast<QWidget*>(lineEdit()), static_cast<QWidget*>(paragraphEdit())})
        if (editor)
        {
            editor->removeEventFilter(this);
            disconnect(editor, nullptr, this, nullptr);
        }
    disconnect(this, &QVTextField::textEdited, this, nullptr);
    delete mPopup;
}

void ActionOnChangeTextField::AttachToEditor()
{
    QWidget* editor = textEditor();
    if (editor == mAttachedEditor)
        return;
    mAttachedEditor = editor;
    editor->installEventFilter(this);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
    {
        connect(line, &QLineEdit::cursorPositionChanged, this, [this] { EditorSelectionChanged(); });
        connect(line, &QLineEdit::selectionChanged, this, [this] { EditorSelectionChanged(); });
    }
    else if (auto* paragraph = qobject_cast<QPlainTextEdit*>(editor))
    {
        // A program write to the paragraph edit reports through textChanged as well: only edits
        // count, and those go through textEdited.
        connect(paragraph, &QPlainTextEdit::cursorPositionChanged, this, [this] { EditorSelectionChanged(); });
        connect(paragraph, &QPlainTextEdit::selectionChanged, this, [this] { EditorSelectionChanged(); });
    }
    delete mPopup;
    CompletionPopup::Editor access;
    access.text = [this] { return stringValue(); };
    access.caret = [this] { return cursorPosition(); };
    access.replace = [this](QVRange range, const QString& completion) {
        setSelectedRange(range);
        qvr::insertTextFromMenu(this, completion, false, false);
    };
    access.inserted = [this](const QString& completion, QVRange range, int movement, bool isFinal) {
        insertCompletion(completion, range, movement, isFinal);
    };
    mPopup = new CompletionPopup(editor, std::move(access), this);
}

QString ActionOnChangeTextField::stringValue() const
{
    return RemoveControlCharacters(QVTextField::stringValue());
}

void ActionOnChangeTextField::setStringValue(const QString& value)
{
    const QString filtered = RemoveControlCharacters(value);
    mLastString = filtered;
    QVTextField::setStringValue(filtered);
    mSelectionBefore = selectedRange();
}

void ActionOnChangeTextField::doTextChangedAction()
{
    const QString current = stringValue();
    const bool changed = !mLastString || *mLastString != current;
    mLastString = current;
    if (changed)
        qvr::sendTargetAction(this);
}

void ActionOnChangeTextField::EditorTextEdited()
{
    Modifiers::InsertingModifiersTextShouldChange(mInsertingModifiersData, QVEvent::CurrentModifierFlags());
    // Typing or pasting at a caret starts the timer; replacing a selection does not.
    if (mSelectionBefore.length == 0)
        startCompletionTimer(false);
    mNextInsertionIndex = cursorPosition();
    mSelectionBefore = selectedRange();
    if (mMaximumResizeHeight > 0)
        adjustFrameSize();
    doTextChangedAction();
}

void ActionOnChangeTextField::EditorSelectionChanged()
{
    const QVRange selection = selectedRange();
    // The caret that the user's own typing moves keeps the timer; any other place stops it.
    if (selection.length != 0 || selection.location != mNextInsertionIndex)
        stopCompletionTimer();
    mSelectionBefore = selection;
}

void ActionOnChangeTextField::EditorFocusedIn()
{
    Modifiers::InsertingModifiersBecomeFirstResponder(mInsertingModifiersData, QVEvent::CurrentModifierFlags());
}

bool ActionOnChangeTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != mAttachedEditor)
        return QVTextField::eventFilter(watched, event);
    switch (event->type())
    {
    case QEvent::FocusIn:
        EditorFocusedIn();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    {
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape &&
            (key->modifiers() & Qt::AltModifier))
        {
            complete();
            return true;
        }
        if (const auto translated = QVKeyEvent::FromQt(*key, qvWindow());
            translated && translated->type() == QVEventType::FlagsChanged)
        {
            flagsChanged(*translated);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QVTextField::eventFilter(watched, event);
}

void ActionOnChangeTextField::flagsChanged(const QVKeyEvent& event)
{
    if (!mSupportInsertingModifiers)
        return;
    const QVRange selection = selectedRange();
    const bool canInsert = qvr::isFirstResponder(this) && selection.length == 0;
    if (const auto glyph =
            Modifiers::SupportInsertingModifiers(mInsertingModifiersData, event.modifierFlags(), canInsert))
    {
        qvr::insertTextFromMenu(this, *glyph, false, false);
        // Reported once, whether or not the editor already told of the inserted glyph.
        doTextChangedAction();
    }
}

void ActionOnChangeTextField::setMaximumResizeHeight(qint64 height)
{
    if (!(height > 0 && mMaximumResizeHeight == 0))
        QVAssertFailed("height > 0 && i_maximumResizeHeight == 0");
    mMaximumResizeHeight = height;
    if (height > 0)
    {
        setWrapsAsParagraph(true);
        AttachToEditor();
    }
    adjustFrameSize();
}

void ActionOnChangeTextField::adjustFrameSize()
{
    if (RyViewAnimation::animationInProgress())
    {
        // Again once the running animation is done; a newer request replaces this one.
        if (!mAdjustRetry)
            mAdjustRetry = Platform::Clock::Get().CreateMainTimer([this] { adjustFrameSize(); });
        mAdjustRetry->Arm(0.001, -1);
        return;
    }
    if (mMaximumResizeHeight <= 0)
        return;
    const double needed = qvr::minSizeForContent(this).height();
    const double current = frame().height();
    if (needed > current && double(mMaximumResizeHeight) > current)
    {
        RyViewAnimation::Animations animations;
        RyViewAnimation::addAnimationsForSlidingToHeight(int(std::min<double>(mMaximumResizeHeight, int(needed))), this,
                                                         animations);
        RyViewAnimation::processQVAnimations(animations, false);
    }
}

void ActionOnChangeTextField::startCompletionTimer(bool immediate)
{
    mPopup->StartTimer(immediate, mCompletionFieldKind, [this] { doCompletion(); });
}

void ActionOnChangeTextField::stopCompletionTimer()
{
    mPopup->StopTimer();
}

bool ActionOnChangeTextField::completionTimerRunning() const
{
    return mPopup->TimerRunning();
}

void ActionOnChangeTextField::doCompletion()
{
    stopCompletionTimer();
    if (mCompletionFieldKind == Completions::kFieldKindNone ||
        !QVPreferences::Get(QVPreferences::kAutomaticCompletionID))
        return;
    complete();
}

bool ActionOnChangeTextField::complete()
{
    return mPopup->Complete(mCompletionFieldKind);
}

void ActionOnChangeTextField::insertCompletion(const QString& completion, QVRange range, int movement, bool isFinal)
{
    QVLog("Completions", "qvr_textView insertCompletion %@ %@ movement %ld isFinal %d", completion, QVRangeText(range),
          qint64(movement), isFinal);
    // The choice went in as an edit of the program's: it is reported like a typed one.
    doTextChangedAction();
    if (isFinal &&
        (movement == CompletionPopup::kMovementReturn || movement == CompletionPopup::kMovementTab) &&
        IsVariableTokenStart(completion))
        startCompletionTimer(true);
}

void ActionOnChangeTextField::doInsertVariableByName(QObject*)
{
    AddVariableByName::newAddVariableByNameInField(this);
}

void ActionOnChangeTextField::doInsertTokenByName(QObject*)
{
    AddTokenByName::newAddTokenByNameInField(this);
}

void ActionOnChangeTextField::doInsertFunctionByName(QObject*)
{
    AddFunctionByName::newAddFunctionByNameInField(this);
}

void ActionOnChangeTextField::doInsertICUDateFieldByName(QObject*)
{
    AddICUDateFieldByName::newAddICUDateFieldByNameInField(this);
}

#include "EditorFields/CompletionPopup.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QStringListModel>
#include <QWidget>

#include "Platform/Clock.h"

bool IsVariableTokenStart(const QString& completion)
{
    return completion == QStringLiteral("Variable%") || completion == QStringLiteral("%Variable%");
}

CompletionPopup::CompletionPopup(QWidget* editorWidget, Editor editor, QObject* parent)
    : QObject(parent), mEditorWidget(editorWidget), mEditor(std::move(editor))
{
}

void CompletionPopup::BuildCompleter()
{
    if (mCompleter)
        return;
    mCompleter = new QCompleter(this);
    mModel = new QStringListModel(this);
    mCompleter->setModel(mModel);
    // Attached with setWidget only: Qt never inserts a choice by itself.
    mCompleter->setWidget(mEditorWidget);
    mCompleter->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    mCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    mCompleter->setMaxVisibleItems(12);
    // The completer filters the popup's events itself; this filter, installed later, sees each
    // key first and so learns which one closed the list.
    QAbstractItemView* popup = mCompleter->popup();
    popup->installEventFilter(this);
    popup->viewport()->installEventFilter(this);
    connect(mCompleter, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& text) { Chosen(text); });
}

QCompleter* CompletionPopup::completer()
{
    BuildCompleter();
    return mCompleter;
}

CompletionPopup::~CompletionPopup() = default;

bool CompletionPopup::Complete(Completions::FieldKind kind)
{
    if (!mEditorWidget)
        return false;
    const QString text = mEditor.text();
    const QVRange proposed = Completions::PartialWordRange(text, mEditor.caret());
    const QVRange range = Completions::RangeForCompletion(kind, text, proposed);
    if (!range.found())
        return false;
    const auto list = Completions::ForTextView(kind, text, range);
    if (!list || list->isEmpty())
        return false;
    BuildCompleter();
    mRange = range;
    mMovement = kMovementOther;
    mModel->setStringList(*list);
    mCompleter->setCompletionPrefix(QString());
    QRect caretRect = mEditorWidget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    caretRect.setWidth(std::max(240, mEditorWidget->width() / 2));
    mCompleter->complete(caretRect);
    mCompleter->popup()->setCurrentIndex(mModel->index(0));
    emit opened(*list);
    return true;
}

bool CompletionPopup::IsOpen() const
{
    return mCompleter && mCompleter->popup()->isVisible();
}

void CompletionPopup::Close()
{
    if (mCompleter)
        mCompleter->popup()->hide();
}

QStringList CompletionPopup::Entries() const
{
    return mModel ? mModel->stringList() : QStringList();
}

bool CompletionPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
    {
        switch (static_cast<QKeyEvent*>(event)->key())
        {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            mMovement = kMovementReturn;
            break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        {
            // The completer hands Tab to the text box first, which moves the focus on: Tab
            // takes the current entry here instead.
            mMovement = kMovementTab;
            const QModelIndex current = mCompleter->popup()->currentIndex();
            mCompleter->popup()->hide();
            if (current.isValid())
                Chosen(current.data().toString());
            return true;
        }
        case Qt::Key_Escape:
            mMovement = kMovementCancel;
            break;
        default:
            break;
        }
    }
    else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
        mMovement = kMovementOther;
    return QObject::eventFilter(watched, event);
}

void CompletionPopup::Chosen(const QString& completion)
{
    if (mEditor.replace)
        mEditor.replace(mRange, completion);
    if (mEditor.inserted)
        mEditor.inserted(completion, QVRange(mRange.location, completion.size()), mMovement, true);
}

void CompletionPopup::StartTimer(bool immediate, Completions::FieldKind kind, std::function<void()> fire)
{
    StopTimer();
    if (kind == Completions::kFieldKindNone)
        return;
    mFire = std::move(fire);
    if (!mTimer)
        mTimer = Platform::Clock::Get().CreateMainTimer([this] {
            auto fire = mFire;
            if (fire)
                fire();
        });
    mTimer->Arm(immediate ? kImmediateDelay : kTypingDelay, -1);
}

void CompletionPopup::StopTimer()
{
    if (mTimer)
        mTimer->Disarm();
}

bool CompletionPopup::TimerRunning() const
{
    return mTimer && mTimer->IsArmed();
}

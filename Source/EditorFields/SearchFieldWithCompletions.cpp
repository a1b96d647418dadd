#include "EditorFields/SearchFieldWithCompletions.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "EditorFields/CompletionPopup.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVViewExtensions.h"

SearchFieldWithCompletions::SearchFieldWithCompletions(const QRectF& frame, QWidget* parent) : QVTextField(frame, parent)
{
    QLineEdit* edit = lineEdit();
    edit->setClearButtonEnabled(true);
    edit->installEventFilter(this);
    connect(this, &QVTextField::textEdited, this, [this] { Edited(); });
    connect(edit, &QLineEdit::cursorPositionChanged, this, [this] { SelectionChanged(); });
    connect(edit, &QLineEdit::selectionChanged, this, [this] { SelectionChanged(); });
    CompletionPopup::Editor access;
    access.text = [this] { return stringValue(); };
    access.caret = [this] { return cursorPosition(); };
    access.replace = [this](QVRange range, const QString& completion) {
        setSelectedRange(range);
        qvr::insertTextFromMenu(this, completion, false, false);
        UserChangedValue();
    };
    mPopup = new CompletionPopup(edit, std::move(access), this);
}

SearchFieldWithCompletions::~SearchFieldWithCompletions()
{
    lineEdit()->removeEventFilter(this);
    disconnect(lineEdit(), nullptr, this, nullptr);
    disconnect(this, &QVTextField::textEdited, this, nullptr);
    delete mPopup;
}

void SearchFieldWithCompletions::Edited()
{
    Modifiers::InsertingModifiersTextShouldChange(mInsertingModifiersData, QVEvent::CurrentModifierFlags());
    if (mSelectionBefore.length == 0)
        qvr_startCompletionTimer(false);
    mNextInsertionIndex = cursorPosition();
    mSelectionBefore = selectedRange();
}

void SearchFieldWithCompletions::SelectionChanged()
{
    const QVRange selection = selectedRange();
    if (selection.length != 0 || selection.location != mNextInsertionIndex)
        qvr_stopCompletionTimer();
    mSelectionBefore = selection;
}

void SearchFieldWithCompletions::qvr_startCompletionTimer(bool immediate)
{
    // Every kind completes here, "None" included: the field is for completing.
    mPopup->StartTimer(immediate, Completions::kFieldKindSearch, [this] { qvr_doCompletion(); });
}

void SearchFieldWithCompletions::qvr_stopCompletionTimer()
{
    mPopup->StopTimer();
}

bool SearchFieldWithCompletions::completionTimerRunning() const
{
    return mPopup->TimerRunning();
}

void SearchFieldWithCompletions::qvr_doCompletion()
{
    qvr_stopCompletionTimer();
    mPopup->Complete(mCompletionFieldKind);
}

bool SearchFieldWithCompletions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit())
    {
        if (event->type() == QEvent::FocusIn)
            Modifiers::InsertingModifiersBecomeFirstResponder(mInsertingModifiersData, QVEvent::CurrentModifierFlags());
        else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            if (const auto translated = QVKeyEvent::FromQt(*static_cast<QKeyEvent*>(event), qvWindow());
                translated && translated->type() == QVEventType::FlagsChanged)
            {
                flagsChanged(*translated);
                return true;
            }
    }
    return QVTextField::eventFilter(watched, event);
}

void SearchFieldWithCompletions::flagsChanged(const QVKeyEvent& event)
{
    const bool canInsert = qvr::isFirstResponder(this) && selectedRange().length == 0;
    if (const auto glyph =
            Modifiers::SupportInsertingModifiers(mInsertingModifiersData, event.modifierFlags(), canInsert))
    {
        qvr::insertTextFromMenu(this, *glyph, false, false);
        UserChangedValue();
    }
}

namespace TextFieldWithReturnsDelegate
{
namespace
{
class ReturnsFilter final : public QObject
{
public:
    explicit ReturnsFilter(QVTextField* field) : QObject(field), mField(field) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        QString text;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            text = QStringLiteral("\n");
        else if (key->key() == Qt::Key_Tab)
            text = QStringLiteral("\t");
        else
            return false;
        qvr::insertTextFromMenu(mField, text, false, false);
        if (auto* line = qobject_cast<QLineEdit*>(mField->textEditor()))
            emit line->textEdited(line->text());
        return true;
    }

private:
    QVTextField* mField;
};
} // namespace

void Install(QVTextField* field)
{
    field->textEditor()->installEventFilter(new ReturnsFilter(field));
}
} // namespace TextFieldWithReturnsDelegate

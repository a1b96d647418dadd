#include "ConditionEditors/CCalculationConditionEditor.h"

#include <QEvent>
#include <QLineEdit>

#include "EditorFields/TextFieldEditor.h"
#include "HIFramework/QVLayoutLoader.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "Utility/Tokens/Calculate.h"

std::unique_ptr<CCalculationConditionEditor> CCalculationConditionEditor::New()
{
    auto pane = std::make_unique<CCalculationConditionEditor>();
    if (!LoadLayout(QStringLiteral("CCalculationCondition"), pane.get()))
        return nullptr;
    CCalculationConditionEditor* p = pane.get();
    if (p->i_calculationVariablePopupMenu)
    {
        p->i_calculationVariablePopupMenu->setPullsDown(true);
        p->i_calculationVariablePopupMenuController = new VariablePopupMenuController(
            p->i_calculationVariablePopupMenu, p->i_calculationTextField, p, p);
    }
    return pane;
}

CCalculationConditionEditor::~CCalculationConditionEditor()
{
    PerformCoalesced::Cancel(mCoalesceTarget, QStringLiteral("doFirstResponderChanged"));
}

void CCalculationConditionEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(CCalculationConditionEditor::staticMetaObject,
                                       [] { return new CCalculationConditionEditor; });
}

void CCalculationConditionEditor::SetupWithController(QObject* row)
{
    ConditionEditorBase::SetupWithController(row);
    if (i_calculationVariablePopupMenuController)
        i_calculationVariablePopupMenuController->setInsert(true);
    // The field's editor is the field's own line edit: its focus is the editing.
    if (i_calculationTextField && i_calculationTextField->lineEdit())
        i_calculationTextField->lineEdit()->installEventFilter(this);
}

void CCalculationConditionEditor::entryWasRemoved()
{
    ConditionEditorBase::entryWasRemoved();
    if (i_calculationTextField && i_calculationTextField->lineEdit())
        i_calculationTextField->lineEdit()->removeEventFilter(this);
}

bool CCalculationConditionEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        calculationDidBeginEndEditing();
    return ConditionEditorBase::eventFilter(watched, event);
}

QObject* CCalculationConditionEditor::setFieldsForCalculation()
{
    if (!CheckCondition())
        return nullptr;
    if (i_calculationTextField)
        i_calculationTextField->setStringValue(i_condition->mText);
    calculationChanged();
    return i_calculationTextField;
}

void CCalculationConditionEditor::doCalculationChanged(QObject*)
{
    EditCondition(
        [this](CCalculationCondition& condition)
        {
            if (i_calculationTextField)
                condition.mText = i_calculationTextField->stringValue();
            calculationChanged();
        });
}

void CCalculationConditionEditor::variablePopupMenuDidSetVariable(VariablePopupMenuController* controller)
{
    doCalculationChanged(controller);
}

void CCalculationConditionEditor::calculationDidBeginEndEditing()
{
    // The field can take the focus before the row hands the pane its condition.
    if (HasCondition())
        calculationChanged();
}

bool CCalculationConditionEditor::IsBeingEdited() const
{
    return i_calculationTextField && i_calculationTextField->textEditor() &&
           i_calculationTextField->textEditor()->hasFocus();
}

void CCalculationConditionEditor::doFirstResponderChanged(QObject*)
{
    if (IsBeingEdited())
        calculationChanged();
    PerformCoalesced::Perform<int>(
        mCoalesceTarget, QStringLiteral("doFirstResponderChanged"), 0.001,
        [pane = QPointer<CCalculationConditionEditor>(this)](const std::shared_ptr<int>&)
        {
            if (pane && pane->IsBeingEdited())
                pane->calculationChanged();
        });
}

void CCalculationConditionEditor::calculationChanged()
{
    if (!CheckCondition() || !i_calculationTextField)
        return;
    ++mChecksRun;
    const QString text = i_calculationTextField->stringValue();
    CalculateError error;
    const std::optional<QString> result = Calculate::Calculate(text, &error);
    QLineEdit* edit = i_calculationTextField->lineEdit();
    const qsizetype length = text.size();
    if (result)
    {
        i_calculationTextField->setTextColor(NamedColors::textNormal().Resolve());
        qvr::setErrorColours(edit, length, QColor(), length);
        return;
    }
    // A position past the text would colour characters that are not there.
    if (error.position > uint64_t(length))
    {
        QVAssertFailed("false");
        return;
    }
    qvr::setErrorColours(edit, qsizetype(error.position),
                         Calculate::ColorForError(error.type, false).Resolve(), length);
}

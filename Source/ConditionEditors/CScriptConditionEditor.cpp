#include "ConditionEditors/CScriptConditionEditor.h"

#include "Defines/QVFileTypes.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/RyViewAnimation.h"
#include "TriggerEditors/PaneWidgets.h"

std::unique_ptr<CScriptConditionEditor> CScriptConditionEditor::New()
{
    auto pane = std::make_unique<CScriptConditionEditor>();
    if (!LoadLayout(QStringLiteral("CScriptCondition"), pane.get()))
        return nullptr;
    CScriptConditionEditor* p = pane.get();
    p->i_scriptTerminationStatus = std::make_unique<NumberStepperController>(
        p->i_scriptTerminationStatusText, p->i_scriptTerminationStatusStepper);
    p->i_scriptTerminationStatus->setView(p->i_scriptTerminationStatusView);
    p->i_scriptSourceController = std::make_unique<ScriptSourceController>();
    p->i_scriptSourceController->setView(p->i_scriptSourceView);
    p->i_scriptSourceController->setDelegate(p);
    return pane;
}

CScriptConditionEditor::CScriptConditionEditor()
    : ComparisonConditionEditorOf(
          {.action = "doScriptConditionChanged:",
           .sourceType = int32_t(ActionTextSourceType::kText),
           .include = kGenericConditionIncludeNumeric | kGenericConditionIncludeStatus,
           .sizeWhenShown = false,
           .valueField = ComparisonMenu::ValueField::Stays})
{
}

CScriptConditionEditor::~CScriptConditionEditor()
{
    if (i_scriptSourceController)
    {
        i_scriptSourceController->viewListItemWillBeRemovedFromViewList();
        i_scriptSourceController->setDelegate(nullptr);
    }
}

void CScriptConditionEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(CScriptConditionEditor::staticMetaObject,
                                       [] { return new CScriptConditionEditor; });
}

void CScriptConditionEditor::SetupWithController(QObject* row)
{
    ComparisonConditionEditorOf::SetupWithController(row);
    if (i_scriptTerminationStatus)
        PaneWidgets::HearChanges(this, i_scriptTerminationStatus.get(),
                                 NumberStepperController::kChangedNotification,
                                 [this] { doScriptTerminationChanged(i_scriptTerminationStatus.get()); });
    // Once: the sub-editor's controls are built into the pane's placeholder.
    if (i_scriptSourceController && !i_scriptSourceController->containerView())
        i_scriptSourceController->initializeDetailView();
}

void CScriptConditionEditor::entryWasRemoved()
{
    if (i_scriptSourceController)
        i_scriptSourceController->viewListItemWillBeRemovedFromViewList();
    ComparisonConditionEditorOf::entryWasRemoved();
}

void CScriptConditionEditor::largeTextChanged()
{
    if (i_scriptSourceController)
        i_scriptSourceController->largeTextChanged();
}

QObject* CScriptConditionEditor::setFieldsForScript()
{
    if (!CheckCondition())
        return nullptr;
    const CScriptCondition& condition = *i_condition;
    if (i_scriptConditionSourceType)
    {
        i_scriptConditionSourceType->selectItemAtIndex(int(condition.mSourceKind));
        qvr::qvr_resizePopUpButtonHorizontallyToFit(i_scriptConditionSourceType);
    }
    ComparisonMenu::Show(i_scriptConditionType, condition.mOperator, false);
    if (i_scriptSourceController)
        i_scriptSourceController->setFields();
    if (i_scriptResult)
        GenericConditionEditor::SetCompletion(GenericCondition(condition.mOperator), i_scriptResult);
    if (i_scriptTerminationStatus)
        i_scriptTerminationStatus->setNumberValue(condition.mTerminationStatus);
    if (i_scriptResult)
        i_scriptResult->setStringValue(condition.mValue);
    QObject* focus = i_scriptSourceController ? i_scriptSourceController->desiredFirstResponder() : nullptr;
    const GenericCondition kind(condition.mOperator);
    if (kind.RequiresStatus())
    {
        if (!focus && i_scriptTerminationStatus)
            focus = i_scriptTerminationStatus->desiredFirstResponder();
        if (i_scriptResultContainer)
            i_scriptResultContainer->setHidden(true);
    }
    else if (kind.RequiresValue())
    {
        if (!focus)
            focus = i_scriptResult;
        if (i_scriptTerminationStatusView)
            i_scriptTerminationStatusView->setHidden(true);
    }
    else
    {
        if (i_scriptTerminationStatusView)
            i_scriptTerminationStatusView->setHidden(true);
        RyViewAnimation::setHiddenBySliding(true, i_scriptResultContainer, false);
    }
    return focus;
}

void CScriptConditionEditor::KindChosen(CScriptCondition& condition)
{
    QVView* stepper = i_scriptTerminationStatusView;
    QVView* result = i_scriptResultContainer;
    QObject* stepperFocus =
        i_scriptTerminationStatus ? i_scriptTerminationStatus->desiredFirstResponder() : nullptr;
    const GenericCondition kind(condition.mOperator);
    if (stepper && result)
    {
        if (kind.RequiresStatus())
        {
            if (!stepper->isHidden())
            {
            }
            else if (result->isHidden())
                RyViewAnimation::setUnhiddenBySlidingView(stepper, stepperFocus, true);
            else
            {
                RyViewAnimation::Animations animations;
                RyViewAnimation::addAnimationsForSettingHidden(false, stepper, stepperFocus, animations);
                RyViewAnimation::addAnimationsForSettingHidden(true, result, animations);
                RyViewAnimation::processQVAnimations(animations, true);
            }
        }
        else if (kind.RequiresValue())
        {
            if (!result->isHidden())
            {
            }
            else if (stepper->isHidden())
                RyViewAnimation::setUnhiddenBySlidingView(result, i_scriptResult, true);
            else
            {
                RyViewAnimation::Animations animations;
                RyViewAnimation::addAnimationsForSettingHidden(false, result, i_scriptResult, animations);
                RyViewAnimation::addAnimationsForSettingHidden(true, stepper, animations);
                RyViewAnimation::processQVAnimations(animations, true);
            }
        }
        else
        {
            if (!result->isHidden())
                RyViewAnimation::setHiddenBySliding(true, result, true);
            if (!stepper->isHidden())
                RyViewAnimation::setHiddenBySliding(true, stepper, true);
        }
    }
    if (i_scriptResult)
        GenericConditionEditor::SetCompletion(kind, i_scriptResult);
}

void CScriptConditionEditor::doConditionSourceTypeChanged(QObject*)
{
    EditCondition(
        [this](CScriptCondition& condition)
        {
            const int index =
                i_scriptConditionSourceType ? i_scriptConditionSourceType->indexOfSelectedItem() : -1;
            if (index >= CScriptCondition::kAppleScriptText &&
                index <= CScriptCondition::kJavaScriptBrowserFile)
                condition.mSourceKind = CScriptCondition::SourceKind(index);
            qvr::qvr_resizePopUpButtonHorizontallyToFit(i_scriptConditionSourceType);
            if (i_scriptSourceController)
                i_scriptSourceController->setFields();
        });
}

void CScriptConditionEditor::doConditionResultChanged(QObject*)
{
    EditCondition(
        [this](CScriptCondition& condition)
        {
            if (i_scriptResult)
                condition.mValue = i_scriptResult->stringValue();
        });
}

void CScriptConditionEditor::doScriptTerminationChanged(QObject*)
{
    EditCondition(
        [this](CScriptCondition& condition)
        {
            if (i_scriptTerminationStatus)
                condition.mTerminationStatus = int32_t(i_scriptTerminationStatus->numberValue());
        });
}

bool CScriptConditionEditor::scriptSourceControllerIsText(ScriptSourceController*)
{
    return i_condition && i_condition->ScriptSourceIsText();
}

bool CScriptConditionEditor::scriptSourceControllerIsJavaScript(ScriptSourceController*)
{
    return SourceKind() >= CScriptCondition::kJavaScriptText &&
           SourceKind() <= CScriptCondition::kJavaScriptBrowserFile;
}

bool CScriptConditionEditor::scriptSourceControllerIsAppleScript(ScriptSourceController*)
{
    return SourceKind() == CScriptCondition::kAppleScriptText ||
           SourceKind() == CScriptCondition::kAppleScriptFile;
}

QString CScriptConditionEditor::scriptSourceControllerPath(ScriptSourceController*)
{
    return i_condition ? i_condition->mPath : QString();
}

void CScriptConditionEditor::scriptSourceControllerSetPath(ScriptSourceController*, const QString& path)
{
    EditCondition([&](CScriptCondition& condition) { condition.mPath = path; });
}

bool CScriptConditionEditor::scriptSourceControllerShouldShowFilename(ScriptSourceController*,
                                                                      const QString& path)
{
    switch (SourceKind())
    {
    case CScriptCondition::kAppleScriptText:
    case CScriptCondition::kAppleScriptFile:
        return QVFileTypes::ShouldShowAppleScriptFilename(path);
    case CScriptCondition::kShellScriptText:
    case CScriptCondition::kShellScriptFile:
        return QVFileTypes::ShouldShowShellScriptFilename(path);
    case CScriptCondition::kSwiftScriptText:
    case CScriptCondition::kSwiftScriptFile:
        return QVFileTypes::ShouldShowSwiftScriptFilename(path);
    case CScriptCondition::kJavaScriptText:
    case CScriptCondition::kJavaScriptFile:
    case CScriptCondition::kJavaScriptBrowserText:
    case CScriptCondition::kJavaScriptBrowserFile:
        return QVFileTypes::ShouldShowJavaScriptFilename(path);
    default:
        return false;
    }
}

QString CScriptConditionEditor::scriptSourceControllerScriptText(ScriptSourceController*)
{
    return i_condition ? i_condition->mScriptText : QString();
}

void CScriptConditionEditor::scriptSourceControllerSetScriptText(ScriptSourceController*, const QString& text)
{
    EditCondition([&](CScriptCondition& condition) { condition.mScriptText = text; }, WhenHidden::Write);
}

int32_t CScriptConditionEditor::scriptSourceControllerScriptFontType(ScriptSourceController*)
{
    switch (SourceKind())
    {
    case CScriptCondition::kAppleScriptText:
    case CScriptCondition::kAppleScriptFile:
        return QVPreferences::kScriptFontAppleScript;
    case CScriptCondition::kShellScriptText:
    case CScriptCondition::kShellScriptFile:
        return QVPreferences::kScriptFontShell;
    case CScriptCondition::kSwiftScriptText:
    case CScriptCondition::kSwiftScriptFile:
        return QVPreferences::kScriptFontSwift;
    case CScriptCondition::kJavaScriptText:
    case CScriptCondition::kJavaScriptFile:
    case CScriptCondition::kJavaScriptBrowserText:
    case CScriptCondition::kJavaScriptBrowserFile:
        return QVPreferences::kScriptFontJavaScript;
    default:
        return QVPreferences::kScriptFontNormal;
    }
}

bool CScriptConditionEditor::scriptSourceControllerCanStyleText(ScriptSourceController*)
{
    return SourceKind() == CScriptCondition::kAppleScriptText ||
           SourceKind() == CScriptCondition::kJavaScriptText;
}

bool CScriptConditionEditor::scriptSourceControllerCanUseModernSyntax(ScriptSourceController*)
{
    return i_condition && i_condition->HasUseModernSyntax();
}

int32_t CScriptConditionEditor::scriptSourceControllerUseModernSyntax(ScriptSourceController*)
{
    return i_condition ? int32_t(i_condition->mUseModernSyntax) : 1;
}

void CScriptConditionEditor::scriptSourceControllerSetUseModernSyntax(ScriptSourceController*, int32_t modern)
{
    EditCondition([&](CScriptCondition& condition) { condition.mUseModernSyntax = modern != 0; },
                  WhenHidden::Write);
}

QStringList CScriptConditionEditor::scriptSourceControllerIncludedVariables(ScriptSourceController*)
{
    return i_condition ? i_condition->mIncludedVariables : QStringList();
}

void CScriptConditionEditor::scriptSourceControllerSetIncludedVariables(ScriptSourceController*,
                                                                        const QStringList& variables)
{
    EditCondition([&](CScriptCondition& condition) { condition.mIncludedVariables = variables; },
                  WhenHidden::Write);
}

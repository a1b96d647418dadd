#include "ActionEditors/EngineControl/ASetNextEngineWindowEditor.h"

#include <QApplication>

#include "ActionEditors/ActionEditorRegistry.h"
#include "Actions/EngineControl/ASetNextEngineWindow.h"
#include "EditorFields/Numbers/NumberExpressionStepperController.h"
#include "EditorFields/Numbers/NumberExpressionStepperExpansionController4.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "XCAF/XPropertyList.h"

namespace
{
const ASetNextEngineWindow& NextWindow(const HBaseAction& action)
{
    return static_cast<const ASetNextEngineWindow&>(action);
}

int32_t WindowActionOf(const HBaseAction& action)
{
    return NextWindow(action).GetInfo().mAction;
}

// The placement is one sub-object: each field reads and writes its own part of it.
template <QString SetNextEngineWindowInfo::*Part>
QVariant GetNextWindowPart(const HBaseAction& action)
{
    return NextWindow(action).GetInfo().*Part;
}

template <QString SetNextEngineWindowInfo::*Part>
void SetNextWindowPart(HBaseAction& action, const QVariant& value)
{
    auto& window = static_cast<ASetNextEngineWindow&>(action);
    SetNextEngineWindowInfo info = window.GetInfo();
    info.*Part = PlistString(value).value_or(QString());
    window.SetInfo(info);
}

QVariant GetWindowAction(const HBaseAction& action)
{
    return qint64(WindowActionOf(action));
}

void SetWindowAction(HBaseAction& action, const QVariant& value)
{
    // Only the actions the model names are stored.
    const std::optional<qint64> number = PlistInteger(value);
    if (!number || !kSetNextEngineWindowActionTypes.Name(SetNextEngineWindowActionType(*number)))
        return;
    auto& window = static_cast<ASetNextEngineWindow&>(action);
    SetNextEngineWindowInfo info = window.GetInfo();
    info.mAction = int32_t(*number);
    window.SetInfo(info);
}

void WindowActionChosen(ActionEditorPane& pane)
{
    static_cast<ASetNextEngineWindowEditor&>(pane).windowActionChanged();
}

constexpr ActionPaneField kSetNextEngineWindowFields[] = {
    {.outlet = "windowAction", .key = "Action", .control = ActionPaneControl::PopUpByTag, .offset = 1,
     .afterEdit = &WindowActionChosen, .get = &GetWindowAction, .set = &SetWindowAction},
    {.outlet = "horizontal", .key = "HorizontalExpression", .control = ActionPaneControl::Number, .stepper = "horizontalStepper",
     .get = &GetNextWindowPart<&SetNextEngineWindowInfo::mHorizontalNumber>,
     .set = &SetNextWindowPart<&SetNextEngineWindowInfo::mHorizontalNumber>},
    {.outlet = "vertical", .key = "VerticalExpression", .control = ActionPaneControl::Number, .stepper = "verticalStepper",
     .get = &GetNextWindowPart<&SetNextEngineWindowInfo::mVerticalNumber>,
     .set = &SetNextWindowPart<&SetNextEngineWindowInfo::mVerticalNumber>},
    {.outlet = "width", .key = "WidthExpression", .control = ActionPaneControl::Number, .stepper = "widthStepper",
     .get = &GetNextWindowPart<&SetNextEngineWindowInfo::mWidthNumber>,
     .set = &SetNextWindowPart<&SetNextEngineWindowInfo::mWidthNumber>},
    {.outlet = "height", .key = "HeightExpression", .control = ActionPaneControl::Number, .stepper = "heightStepper",
     .get = &GetNextWindowPart<&SetNextEngineWindowInfo::mHeightNumber>,
     .set = &SetNextWindowPart<&SetNextEngineWindowInfo::mHeightNumber>},
};
} // namespace

void ASetNextEngineWindowEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new ASetNextEngineWindowEditor; });
    ActionEditorRegistry::Register(QStringLiteral("ASetNextEngineWindowEditor"),
                                   [] { return std::make_unique<ASetNextEngineWindowEditor>(); });
}

ASetNextEngineWindowEditor::ASetNextEngineWindowEditor() : mFields(*this, kSetNextEngineWindowFields) {}

ASetNextEngineWindowEditor::~ASetNextEngineWindowEditor() = default;

void ASetNextEngineWindowEditor::initializeDetailView()
{
    HBaseAction* action = macroAction();
    if (!action || action->GetActionType() != HActionType::SetNextEngineWindow)
        return;
    mFields.bind();
    // The four fields are one group: a calculation in any widens them all.
    mExpansionSize = std::make_unique<NumberExpressionStepperExpansionController4>(
        mFields.number("horizontal"), mFields.number("vertical"), mFields.number("width"), mFields.number("height"));
    for (const char* outlet : {"horizontal", "vertical", "width", "height"})
        if (NumberExpressionStepperController* number = mFields.number(outlet))
            number->setExpansionController(mExpansionSize.get());
    mExpansionSize->finishSetup();
    mFields.fill();
    updateWindowVisibles();
    // The position is shown again once its limits allow a negative value.
    mFields.fill();
}

void ASetNextEngineWindowEditor::updateWindowVisibles()
{
    const HBaseAction* action = owner() ? owner()->safeMacroAction() : nullptr;
    if (!action || !mExpansionSize)
        return;
    switch (WindowActionOf(*action))
    {
    case kSetNextEngineWindowMoveWindowTo:
    case kSetNextEngineWindowResizeWindowTo:
    case kSetNextEngineWindowCenterWindowAt:
        mExpansionSize->set12Hidden(false);
        mExpansionSize->set34Hidden(true);
        break;
    case kSetNextEngineWindowMoveAndResize:
        mExpansionSize->setHidden(false);
        mExpansionSize->set12Hidden(false);
        mExpansionSize->set34Hidden(false);
        break;
    case kSetNextEngineWindowCenterWindow:
        mExpansionSize->setHidden(true);
        break;
    default:
        break;
    }
    setNumberLimits();
}

void ASetNextEngineWindowEditor::setNumberLimits()
{
    const HBaseAction* action = owner() ? owner()->safeMacroAction() : nullptr;
    NumberExpressionStepperController* horizontal = mFields.number("horizontal");
    NumberExpressionStepperController* vertical = mFields.number("vertical");
    if (!action || !horizontal || !vertical)
        return;
    const int64_t minimum =
        WindowActionOf(*action) == kSetNextEngineWindowResizeWindowTo ? 1 : -horizontal->maximum();
    horizontal->setMinimum(minimum);
    vertical->setMinimum(minimum);
}

void ASetNextEngineWindowEditor::windowActionChanged()
{
    updateWindowVisibles();
    if (!i_horizontal || i_horizontal->isHiddenOrHasHiddenAncestor())
        return;
    // Someone typing in one of the fields keeps the keyboard.
    const QWidget* focus = QApplication::focusWidget();
    for (const QVTextField* field : {i_vertical.data(), i_horizontal.data(), i_width.data(), i_height.data()})
        if (field && focus && (focus == field || field->isAncestorOf(focus)))
            return;
    if (QVWindow* window = i_horizontal->qvWindow())
        window->makeFirstResponder(i_horizontal);
}

QObject* ASetNextEngineWindowEditor::detailDisclosedFirstResponder()
{
    if (!i_horizontal || i_horizontal->isHiddenOrHasHiddenAncestor())
        return nullptr;
    return i_horizontal;
}

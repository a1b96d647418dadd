#include "ActionEditors/Shared/ActionPaneFields.h"

#include <algorithm>

#include "ActionEditors/ActionEditorPane.h"
#include "Actions/Framework/HBaseAction.h"
#include "EditorFields/Files/FileReferenceButtonController.h"
#include "EditorFields/Files/FileReferenceSaveButtonController.h"
#include "EditorFields/Numbers/NumberExpressionStepperController.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVControl.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVViewExtensions.h"
#include "MFramework/CSClipboardDomain.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
// The name a VariableName row's field holds, colouring it; none when it holds no usable name.
std::optional<QString> PaneVariableName(const ActionPaneField& field, QVControl* control, bool userEdit)
{
    auto* text = qobject_cast<QVTextField*>(control);
    if (!text)
        return std::nullopt;
    using namespace QVVariablesEditor;
    return SetVariableFieldColor(
        text, field.variableOptions & kPaneVariableAllowIndex ? kColorAllowIndex : kColorDisallowIndex,
        field.variableOptions & kPaneVariableAllowTextTokens ? kColorAllowTextTokens
                                                             : kColorDisallowTextTokens,
        userEdit ? kColorSetLastSelected : kColorDontSetLastSelected,
        field.variableOptions & kPaneVariableAllowEmpty ? kColorAllowEmpty : kColorDisallowEmpty);
}

QObject* PaneOutlet(const QObject& pane, const char* name)
{
    return name ? pane.property(name).value<QObject*>() : nullptr;
}

bool IsPaneFieldPopUp(ActionPaneControl control)
{
    return control == ActionPaneControl::PopUpByIndex || control == ActionPaneControl::PopUpByTag;
}

// A pop-up's number for a stored value: an enumeration's value, a boolean's 0 or 1, an integer.
std::optional<qint64> PaneFieldNumberOf(const HBaseAction& action, const ActionPaneField& field, const QVariant& stored)
{
    if (field.key)
        for (const PlistChoice& choice : action.GetPlistFieldChoices(QString::fromLatin1(field.key)))
            if (PlistEqual(QVariant(choice.name), stored))
                return choice.value;
    if (const std::optional<bool> flag = PlistBool(stored))
        return *flag ? 1 : 0;
    return PlistInteger(stored);
}
} // namespace

ActionPaneBinder::ActionPaneBinder(ActionEditorPane& pane, std::span<const ActionPaneField> fields)
    : mPane(pane), mFields(fields)
{
}

ActionPaneBinder::~ActionPaneBinder()
{
    stopObserving();
    for (Bound& bound : mBound)
    {
        if (bound.number)
            bound.number->setDelegate(nullptr);
        if (auto* open = qobject_cast<FileReferenceButtonController*>(bound.path.get()))
            open->setDelegate(nullptr);
        else if (auto* save = qobject_cast<FileReferenceSaveButtonController*>(bound.path.get()))
            save->setDelegate(nullptr);
    }
}

void ActionPaneBinder::bind()
{
    for (Bound& bound : mBound)
    {
        delete bound.tokens.data();
        delete bound.variables.data();
        delete bound.clipboards.data();
    }
    mBound.clear();
    mBound.reserve(mFields.size());
    for (const ActionPaneField& field : mFields)
    {
        auto* control = qobject_cast<QVControl*>(PaneOutlet(mPane, field.outlet));
        if (!control)
        {
            // The layout and the table disagree: the row stays unbound, the rest works.
            QVLog("always", "The pane %@ has no control for its field %@", QString::fromLatin1(mPane.metaObject()->className()),
                  QString::fromLatin1(field.outlet));
            QVAssertFailed("control");
            continue;
        }
        Bound bound{&field, control, nullptr, nullptr, nullptr, nullptr, nullptr};
        auto* text = qobject_cast<QVTextField*>(control);
        auto* button = qobject_cast<QVButton*>(PaneOutlet(mPane, field.button));
        if (field.control == ActionPaneControl::Number)
            bound.number = std::make_unique<NumberExpressionStepperController>(
                this, text, qobject_cast<QVControl*>(PaneOutlet(mPane, field.stepper)),
                qobject_cast<QVTextField*>(PaneOutlet(mPane, field.prefix)));
        else if (field.control == ActionPaneControl::FilePath)
            bound.path = std::make_unique<FileReferenceButtonController>(this, text, button);
        else if (field.control == ActionPaneControl::FileSavePath)
            bound.path = std::make_unique<FileReferenceSaveButtonController>(this, text, button);
        else if (field.control == ActionPaneControl::NamedClipboard)
            // Its items go to the controller, which reports the choice.
            bound.clipboards =
                new NamedClipboardPopupMenuController(qobject_cast<QVPopUpButton*>(control), this, this);
        else
        {
            control->setTarget(this);
            control->setAction(QByteArrayLiteral("doFieldChanged:"));
        }
        if (auto* tokens = qobject_cast<QVPopUpButton*>(PaneOutlet(mPane, field.tokenMenu)))
            bound.tokens = new InsertTokenPopupMenuController(tokens, control, this, this);
        if (auto* variables = qobject_cast<QVPopUpButton*>(PaneOutlet(mPane, field.variableMenu)))
            bound.variables =
                new VariablePopupMenuController(variables, qobject_cast<QVTextField*>(control), this, this);
        mBound.push_back(std::move(bound));
    }
}

void ActionPaneBinder::fill()
{
    const HBaseAction* action = mPane.owner() ? mPane.owner()->safeMacroAction() : nullptr;
    if (!action)
        return;
    for (Bound& bound : mBound)
        Show(*action, bound);
    updateVisibility();
}

void ActionPaneBinder::updateVisibility()
{
    const HBaseAction* action = mPane.owner() ? mPane.owner()->safeMacroAction() : nullptr;
    if (!action)
        return;
    for (Bound& bound : mBound)
    {
        if (!bound.field->visible)
            continue;
        const bool hide = !bound.field->visible(*action);
        if (bound.number)
            bound.number->setPartsHidden(hide);
        else if (bound.path)
            bound.path->setHidden(hide);
        else if (bound.control)
            bound.control->setHidden(hide);
    }
}

void ActionPaneBinder::StartObserving()
{
    if (mObserving || !mPane.owner() || mPane.owner()->isTemporaryMacroActionForImage())
        return;
    if (std::none_of(mBound.begin(), mBound.end(), [](const Bound& bound) { return bound.clipboards; }))
        return;
    mObserving = true;
    XNotificationCenter::AddApplicationInternalObserver(
        this,
        [this](const XNotification&)
        {
            for (Bound& bound : mBound)
                if (bound.clipboards)
                    bound.clipboards->updateTitle();
        },
        kQVClipDataChangedNotification);
}

void ActionPaneBinder::stopObserving()
{
    if (!mObserving)
        return;
    mObserving = false;
    XNotificationCenter::RemoveApplicationInternalObserver(this);
}

NumberExpressionStepperController* ActionPaneBinder::number(const char* outlet) const
{
    for (const Bound& bound : mBound)
        if (qstrcmp(bound.field->outlet, outlet) == 0)
            return bound.number.get();
    return nullptr;
}

QVControl* ActionPaneBinder::control(const char* outlet) const
{
    for (const Bound& bound : mBound)
        if (qstrcmp(bound.field->outlet, outlet) == 0)
            return bound.control;
    return nullptr;
}

FileReferenceFieldController* ActionPaneBinder::filePath(const char* outlet) const
{
    for (const Bound& bound : mBound)
        if (qstrcmp(bound.field->outlet, outlet) == 0)
            return bound.path.get();
    return nullptr;
}

bool ActionPaneBinder::mayEdit() const
{
    // Controls being filled, animated or taken down write nothing, and nothing is written back
    // while the model is replaced from a snapshot.
    if (qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(mPane.actionDetailView()))
        return false;
    ActionEditorPaneOwner* owner = mPane.owner();
    return owner && !owner->reloadInProgress() && owner->safeMacroAction();
}

QVariant ActionPaneBinder::Read(const HBaseAction& action, const ActionPaneField& field) const
{
    return field.get ? field.get(action) : action.GetPlistFieldValue(QString::fromLatin1(field.key));
}

void ActionPaneBinder::Show(const HBaseAction& action, Bound& bound)
{
    const ActionPaneField& field = *bound.field;
    const QVariant stored = Read(action, field);
    switch (field.control)
    {
    case ActionPaneControl::Text:
        if (bound.control)
            bound.control->setStringValue(PlistString(stored).value_or(QString()));
        break;
    case ActionPaneControl::NamedClipboard:
        if (bound.clipboards)
            bound.clipboards->setNamedClipboardUID(PlistString(stored).value_or(QString()));
        break;
    case ActionPaneControl::VariableName:
        if (bound.control)
        {
            bound.control->setStringValue(PlistString(stored).value_or(QString()));
            PaneVariableName(field, bound.control, false);
        }
        break;
    case ActionPaneControl::Number:
        bound.number->setNumberValue(PlistString(stored).value_or(QString()));
        break;
    case ActionPaneControl::FilePath:
    case ActionPaneControl::FileSavePath:
        // Shown as stored: a path is only ever text here.
        bound.path->setPath(PlistString(stored).value_or(QString()));
        break;
    case ActionPaneControl::CheckBox:
        if (auto* box = qobject_cast<QVButton*>(bound.control.data()))
            box->setState(PlistBool(stored).value_or(false) ? 1 : 0);
        break;
    case ActionPaneControl::PopUpByIndex:
    case ActionPaneControl::PopUpByTag:
        if (auto* popUp = qobject_cast<QVPopUpButton*>(bound.control.data()))
        {
            const std::optional<qint64> value = PaneFieldNumberOf(action, field, stored);
            if (!value)
                popUp->selectItemAtIndex(-1);
            else if (field.control == ActionPaneControl::PopUpByTag)
            {
                if (!popUp->selectItemWithTag(*value + field.offset))
                    popUp->selectItemAtIndex(-1);
            }
            else
                popUp->selectItemAtIndex(int(*value + field.offset));
            popUp->resizePopUpButtonHorizontallyToFit();
        }
        break;
    }
}

QVariant ActionPaneBinder::ControlValue(const HBaseAction& action, const Bound& bound) const
{
    const ActionPaneField& field = *bound.field;
    if (!bound.control)
        return {};
    switch (field.control)
    {
    case ActionPaneControl::Text:
    case ActionPaneControl::Number:
    case ActionPaneControl::FilePath:
    case ActionPaneControl::FileSavePath:
        // Never a missing value: an empty field stores "".
        return bound.control->stringValue();
    case ActionPaneControl::NamedClipboard:
        if (bound.clipboards)
            return bound.clipboards->namedClipboardUID();
        return {};
    case ActionPaneControl::VariableName:
        // An invalid name only colours the field.
        if (const std::optional<QString> name = PaneVariableName(field, bound.control, true))
            return *name;
        return {};
    case ActionPaneControl::CheckBox:
        if (auto* box = qobject_cast<QVButton*>(bound.control.data()))
            return box->state() != 0;
        return {};
    case ActionPaneControl::PopUpByIndex:
    case ActionPaneControl::PopUpByTag:
        break;
    }
    auto* popUp = qobject_cast<QVPopUpButton*>(bound.control.data());
    if (!popUp || popUp->indexOfSelectedItem() < 0)
        return {};
    const qint64 value =
        (field.control == ActionPaneControl::PopUpByTag ? popUp->selectedTag() : popUp->indexOfSelectedItem()) -
        field.offset;
    if (field.key)
    {
        const std::vector<PlistChoice> choices = action.GetPlistFieldChoices(QString::fromLatin1(field.key));
        if (!choices.empty())
        {
            for (const PlistChoice& choice : choices)
                if (choice.value == value)
                    return choice.name;
            // A name outside the model's enumeration is never written.
            return {};
        }
    }
    if (PlistBool(Read(action, field)))
        return value != 0;
    return value;
}

void ActionPaneBinder::doFieldChanged(QObject* sender)
{
    for (Bound& bound : mBound)
        if (bound.control == sender)
        {
            Edited(bound);
            return;
        }
}

void ActionPaneBinder::numberExpressionStepperValueChangedTo(NumberExpressionStepperController* controller,
                                                             const QString&)
{
    for (Bound& bound : mBound)
        if (bound.number.get() == controller)
        {
            Edited(bound);
            return;
        }
}

void ActionPaneBinder::insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController* controller,
                                                              QWidget*)
{
    for (Bound& bound : mBound)
        if (bound.tokens == controller)
        {
            Edited(bound);
            return;
        }
}

void ActionPaneBinder::variablePopupMenuDidSetVariable(VariablePopupMenuController* controller)
{
    for (Bound& bound : mBound)
        if (bound.variables == controller)
        {
            Edited(bound);
            return;
        }
}

bool ActionPaneBinder::namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController* popup,
                                                      int32_t display)
{
    for (const Bound& bound : mBound)
        if (bound.clipboards == popup)
            switch (display)
            {
            case kDisplayScreen:
                return bound.field->clipboards & kPaneClipboardScreen;
            case kDisplaySystemClipboard:
                return bound.field->clipboards & kPaneClipboardSystem;
            case kDisplayTriggerClipboard:
                return bound.field->clipboards & kPaneClipboardTrigger;
            default:
                return false;
            }
    return false;
}

void ActionPaneBinder::namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController* popup,
                                                                   const QString&)
{
    for (Bound& bound : mBound)
        if (bound.clipboards == popup)
        {
            Edited(bound);
            return;
        }
}

NamedClipboardPopupMenuController* ActionPaneBinder::clipboards(const char* outlet) const
{
    for (const Bound& bound : mBound)
        if (qstrcmp(bound.field->outlet, outlet) == 0)
            return bound.clipboards;
    return nullptr;
}

ActionPaneBinder::Bound* ActionPaneBinder::BoundOf(const QObject* pathController)
{
    for (Bound& bound : mBound)
        if (bound.path && bound.path.get() == pathController)
            return &bound;
    return nullptr;
}

ActionPaneFiles ActionPaneBinder::FilesOf(const QObject* pathController)
{
    const Bound* bound = BoundOf(pathController);
    return bound ? bound->field->files : ActionPaneFiles::FilesAndFolders;
}

void ActionPaneBinder::fileReferenceButtonSetPath(FileReferenceButtonController* controller, const QString&)
{
    // The field already shows the path, typed or chosen.
    if (Bound* bound = BoundOf(controller))
        Edited(*bound);
}

void ActionPaneBinder::fileReferenceButtonSetPath(FileReferenceSaveButtonController* controller, const QString&)
{
    if (Bound* bound = BoundOf(controller))
        Edited(*bound);
}

bool ActionPaneBinder::fileReferenceButtonCanChooseDirectory(FileReferenceButtonController* controller)
{
    return FilesOf(controller) != ActionPaneFiles::Files;
}

bool ActionPaneBinder::fileReferenceButtonCanChooseFiles(FileReferenceButtonController* controller)
{
    return FilesOf(controller) != ActionPaneFiles::Folders;
}

bool ActionPaneBinder::fileReferenceButtonShouldShowFilename(FileReferenceButtonController* controller, const QString&)
{
    return FilesOf(controller) != ActionPaneFiles::Folders;
}

void ActionPaneBinder::Edited(Bound& bound)
{
    if (!mayEdit())
        return;
    HBaseAction* action = mPane.owner()->safeMacroAction();
    const QVariant value = ControlValue(*action, bound);
    if (!value.isValid())
        return;
    const ActionPaneField& field = *bound.field;
    if (field.set)
        field.set(*action, value);
    else
        action->SetPlistFieldValue(QString::fromLatin1(field.key), value);
    if (IsPaneFieldPopUp(field.control))
        if (auto* popUp = qobject_cast<QVPopUpButton*>(bound.control.data()))
            popUp->resizePopUpButtonHorizontallyToFit();
    updateVisibility();
    mPane.madeChange();
    if (field.afterEdit)
        field.afterEdit(mPane);
}

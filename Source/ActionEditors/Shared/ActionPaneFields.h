// The field-binding table of an action pane. A pane is its layout plus a short controller whose
// settings are one static table of ActionPaneField rows, the way a model class lists its keys in
// PlistFields: each row binds an outlet of the pane to one of the action's listed keys (or to a
// getter/setter pair for a sub-object or a setter with side effects) through a control kind.
// Keys, defaults and enumeration names stay in the model: the binder reads and writes the stored
// form through HBaseAction::GetPlistFieldValue/SetPlistFieldValue.
//
// Use, in a pane class P (the table and its helpers named after the pane: sources are built
// joined, so two files' file-local names must differ):
//   constexpr ActionPaneField kPFields[] = {
//       {.outlet = "value", .key = "Value", .control = ActionPaneControl::Text},
//       {.outlet = "preference", .key = "Preference", .control = ActionPaneControl::PopUpByTag},
//       {.outlet = "horizontal", .key = "HorizontalExpression", .control = ActionPaneControl::Number,
//        .stepper = "horizontalStepper", .visible = &P::UsesPosition},
//       {.outlet = "path", .key = "Path", .control = ActionPaneControl::FilePath, .button = "pathButton"},
//   };
//   P::P() : mFields(*this, kPFields) {}      with a member ActionPaneBinder mFields
//   void initializeDetailView() override { mFields.initialize(); ... the pane's own behaviour }
// Outlets are the pane's Q_PROPERTYs that its layout fills. The binder fills every control, then
// on a user edit applies the edit guard (detail view hidden or out of a window, action gone, the
// model being reloaded), writes, commits with the pane's undo title and runs the row's hook.
// Rows are checked in order; a visibility predicate runs after the fill and after every edit.
// What stays in the pane is its own behaviour: menus it builds, warnings, previews, limits.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QVariant>

#include "EditorFields/InsertTokenPopupMenuController.h"
#include "EditorFields/Files/FileReferenceProtocols.h"
#include "EditorFields/Numbers/NumberExpressionStepperProtocol.h"
#include "EditorFields/Popups/NamedClipboardPopupMenuController.h"
#include "EditorFields/QVVariablesEditor.h"

class ActionEditorPane;
class FileReferenceFieldController;
class HBaseAction;
class NumberExpressionStepperController;
class QVControl;

enum class ActionPaneControl : uint8_t
{
    Text,           // a text field or text view: the stored string
    Number,         // a number-or-calculation field with an optional stepper: the stored string
    CheckBox,       // a check box: a boolean
    PopUpByIndex,   // a pop-up whose item index (less the offset) is the value
    PopUpByTag,     // a pop-up whose item tag (less the offset) is the value
    FilePath,       // a path field with its choose button, for an item that is read: the stored string
    FileSavePath,   // a path field with its choose button, for an item that is written
    VariableName,   // a variable-name field, coloured by whether it names a variable: the name,
                    // stored only when the field holds one
    NamedClipboard, // a clipboard pop-up: the chosen clipboard's UID
};

// What the open panel of a FilePath row offers (and what a drop on its button may bring).
enum class ActionPaneFiles : uint8_t
{
    FilesAndFolders,
    Files,
    Folders,
};

// What a NamedClipboard row's pop-up offers besides the named clipboards.
enum ActionPaneClipboards : uint8_t
{
    kPaneClipboardScreen = 1,
    kPaneClipboardSystem = 2,
    kPaneClipboardTrigger = 4,
};

// What a VariableName row's field takes besides a plain name.
enum ActionPaneVariableOptions : uint8_t
{
    kPaneVariableAllowIndex = 1,      // "List[2]"
    kPaneVariableAllowTextTokens = 2, // a name made of tokens
    kPaneVariableAllowEmpty = 4,      // no name at all
};

struct ActionPaneField
{
    const char* outlet = nullptr;
    // A key of the action's list; with get and set, the key they store under (for readers and
    // the tests: the binder then goes through the pair).
    const char* key = nullptr;
    ActionPaneControl control = ActionPaneControl::Text;
    // Pop-ups: item tag or index = value + offset.
    int offset = 0;
    // Number: the stepper's outlet, if any.
    const char* stepper = nullptr;
    // FilePath, FileSavePath: the choose button's outlet; FilePath: what it chooses.
    const char* button = nullptr;
    ActionPaneFiles files = ActionPaneFiles::FilesAndFolders;
    // Text and Number: the outlet of the field's own Insert Token pull-down, if any; a token
    // inserted is an edit of the field.
    const char* tokenMenu = nullptr;
    // VariableName: ActionPaneVariableOptions, and the outlet of the variable pop-up beside the
    // field, if any (a variable chosen there is an edit of the field).
    uint8_t variableOptions = 0;
    const char* variableMenu = nullptr;
    // NamedClipboard: which of the screen, the system and the trigger clipboard the pop-up
    // offers besides the named clipboards (ActionPaneClipboards).
    uint8_t clipboards = 0;
    // Shown only while this holds of the action.
    bool (*visible)(const HBaseAction&) = nullptr;
    // After the edit was written and committed.
    void (*afterEdit)(ActionEditorPane&) = nullptr;
    // A sub-object's value or a setter with side effects, in the stored form.
    QVariant (*get)(const HBaseAction&) = nullptr;
    void (*set)(HBaseAction&, const QVariant&) = nullptr;
    // Number: the outlet of the label before the field that shows its arrow prefix, if any.
    const char* prefix = nullptr;
};

class ActionPaneBinder : public QObject,
                         public NumberExpressionStepperProtocol,
                         public InsertTokenPopupMenuProtocol,
                         public VariablePopupMenuProtocol,
                         public NamedClipboardPopupMenuProtocol,
                         public FileReferenceButtonDelegate,
                         public FileReferenceSaveButtonDelegate
{
    Q_OBJECT
public:
    ActionPaneBinder(ActionEditorPane& pane, std::span<const ActionPaneField> fields);
    ~ActionPaneBinder() override;

    // Finds the controls, takes their edits and shows the action in them; once, from the pane's
    // initializeDetailView.
    void initialize()
    {
        bind();
        fill();
        StartObserving();
    }
    // The first half alone, for a pane that sets up its number fields (an expansion group)
    // before they show a value.
    void bind();
    // Shows the action again in every control (its model changed from outside).
    void fill();
    // Shows and hides the controls by their rows' predicates.
    void updateVisibility();
    // Clipboard pop-ups keep their titles as named clipboards come, go and are renamed, from
    // initialize until this (the pane leaves its list) or the binder's end; a pane that only
    // draws an image of its action observes nothing.
    void stopObserving();

    // The number controller of a Number row, for a pane's own limits and focus; null otherwise.
    NumberExpressionStepperController* number(const char* outlet) const;
    QVControl* control(const char* outlet) const;
    // The path controller of a FilePath or FileSavePath row, for focus; null otherwise.
    FileReferenceFieldController* filePath(const char* outlet) const;

    std::span<const ActionPaneField> rows() const { return mFields; }

    // Whether an edit may be written now.
    bool mayEdit() const;

    Q_INVOKABLE void doFieldChanged(QObject* sender);
    void numberExpressionStepperValueChangedTo(NumberExpressionStepperController* controller,
                                               const QString& text) override;
    void insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController* controller,
                                                QWidget* text) override;
    void variablePopupMenuDidSetVariable(VariablePopupMenuController* controller) override;
    bool namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController* popup, int32_t display) override;
    void namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController* popup,
                                                     const QString& uid) override;
    // The clipboard pop-up's controller of a NamedClipboard row; null otherwise.
    NamedClipboardPopupMenuController* clipboards(const char* outlet) const;
    void fileReferenceButtonSetPath(FileReferenceButtonController* controller, const QString& path) override;
    bool fileReferenceButtonCanChooseDirectory(FileReferenceButtonController* controller) override;
    bool fileReferenceButtonCanChooseFiles(FileReferenceButtonController* controller) override;
    bool fileReferenceButtonShouldShowFilename(FileReferenceButtonController* controller, const QString& path) override;
    void fileReferenceButtonSetPath(FileReferenceSaveButtonController* controller, const QString& path) override;

private:
    struct Bound
    {
        const ActionPaneField* field;
        QPointer<QVControl> control;
        std::unique_ptr<NumberExpressionStepperController> number;
        QPointer<InsertTokenPopupMenuController> tokens;
        QPointer<VariablePopupMenuController> variables;
        QPointer<NamedClipboardPopupMenuController> clipboards;
        std::unique_ptr<FileReferenceFieldController> path;
    };
    Bound* BoundOf(const QObject* pathController);
    ActionPaneFiles FilesOf(const QObject* pathController);
    QVariant Read(const HBaseAction& action, const ActionPaneField& field) const;
    void Show(const HBaseAction& action, Bound& bound);
    // The value the control now holds, in the stored form; invalid when it holds none the model
    // knows (a tag outside the enumeration).
    QVariant ControlValue(const HBaseAction& action, const Bound& bound) const;
    void Edited(Bound& bound);

    void StartObserving();

    ActionEditorPane& mPane;
    std::span<const ActionPaneField> mFields;
    bool mObserving = false;
    std::vector<Bound> mBound;
};

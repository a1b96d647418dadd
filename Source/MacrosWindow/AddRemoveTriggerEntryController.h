// One trigger row of the macro editor: the line that names the trigger's type and the pane that
// edits it (the pane of the trigger's type, kept while the type stays), or nothing in the
// add-only row. Each edit of the pane stores a new trigger in the owner's list. Main thread only.
#pragma once

#include <memory>

#include "HIFramework/QVTextField.h"
#include "EditorFields/Rows/AddRemoveEntryController.h"
#include "TriggerEditors/TriggerEditorProtocol.h"

class MMacro;
class MMacroGroup;
class StringSearcher;
class TBaseTrigger;

// What the trigger rows ask of their owner besides the list's questions.
class AddRemoveTriggerControllerProtocol
{
public:
    virtual ~AddRemoveTriggerControllerProtocol() = default;
    virtual MMacroGroup* addRemoveTriggerEntryGetOwningGroup() = 0;
    virtual MMacro* addRemoveTriggerEntryGetOwningMacro() = 0;
};

class AddRemoveTriggerEntryController : public AddRemoveEntryController, public TriggerEditorRow
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* triggerDescrition MEMBER i_triggerDescrition)
public:
    explicit AddRemoveTriggerEntryController(AddRemoveEntryProtocol* controller = nullptr);
    ~AddRemoveTriggerEntryController() override;

    QString nibName() override { return QStringLiteral("AddRemoveTriggerEntryView"); }

    // Shows `trigger` (never the pane's own): the view the pane wants focused, or null.
    QObject* setTrigger(const TBaseTrigger& trigger);
    // The pane's current trigger; null in the add-only row.
    const TBaseTrigger* trigger() const;
    TriggerEditorProtocol* triggerEditor() const { return i_triggerEditor.get(); }
    void setHasInfo(bool hasInfo) override;

    void updateIsMatched(const StringSearcher& searcher);
    bool isMatched() const { return i_isMatched; }
    void setMatched(bool matched);

    // The pane's report of an edit.
    void triggerEditorSave(TriggerEditorProtocol* pane) override;
    MMacro* triggerEditorMacro(TriggerEditorProtocol* pane) override;
    MMacroGroup* triggerEditorMacroGroup(TriggerEditorProtocol* pane) override;
    QVTextField* triggerDescription() const { return i_triggerDescrition; }

    // The height every trigger row has above its pane, taken from the first row given a trigger.
    static double BaseHeight();

    static void InstallClasses();

private:
    QPointer<QVTextField> i_triggerDescrition;
    std::unique_ptr<TriggerEditorProtocol> i_triggerEditor;
    bool i_isMatched = false;
};

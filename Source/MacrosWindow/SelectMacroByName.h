// The pick-by-name window of the macro selection pop-up, attached to an editor window: the
// objects the pop-up allows by name, with a macro inspector beside the list. Committing hands
// the chosen object's UID to a block; the pop-up's block holds its controller weakly, so a
// pane closed meanwhile is not revived. The list holds only the kinds the pop-up's menu offers,
// so a choice here can never store a kind the menu would refuse. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "MacrosWindow/MacroSelectionController.h"
#include "EditorKit/MacrosWindowSelector.h"
#include "Views/AddSimpleByName.h"
#include "Views/MacroInspectorViewController.h"

class SelectMacroByName : public AddSimpleByName
{
    Q_OBJECT
public:
    using CommitTask = std::function<void(const MacrosWindowSelector& window, const QString& uid)>;

    // The window, set up and shown over the editor window; null (logged) where it cannot be.
    static SelectMacroByName* newSelectMacroByNameIn(const MacrosWindowSelector& window,
                                                     MacroSelectionContains contains, CommitTask commit);

    AddSimpleByNameEntries getAllEntries() override;
    bool showAllForUselessSearch() override;
    void setExtraDisplay(const AddSimpleByNameEntry& entry) override;
    QStringList getOrderedMapping(const QString& search) override;
    void addOrderedMapping(const QString& search, const QString& displayText) override;
    std::optional<QString> emptyLabelStringValue() override;
    using AddSimpleByName::commitWithEntry;
    void commitWithEntry(const AddSimpleByNameEntry& entry) override;
    float windowWidth() override { return 790; }
    float columnWidth() override { return 330; }

    MacroInspectorViewController* macroInspector() const { return mInspector.get(); }

private:
    SelectMacroByName() = default;

    MacrosWindowSelector mEditorWindow;
    MacroSelectionContains mContains = MacroSelectionContains::kMacrosAndMacroGroups;
    std::unique_ptr<MacroInspectorViewController> mInspector;
    CommitTask mCommitTask;
};

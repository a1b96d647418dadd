// The pick-by-name window of Trigger Macro by Name: the chosen macros by name, and on commit
// the chosen macro runs (or opens in the editor) 0.1 seconds after the window has closed, with
// the text typed after "//" as its trigger value.
//
// From 0.1 seconds after it opens until it closes, the window listens to the macro deactivator:
// the macro file reloaded, the macros of the front application changed, a palette shown or a
// key typed elsewhere closes it without running anything. The delay keeps the execution that
// opened it from closing it again.
//
// Beside the list, a macro inspector shows the facts of the selected macro.
#pragma once

#include <memory>

#include "Actions/Framework/ActionObjectContainer.h"
#include "Macros/MacrosAllowed.h"
#include "Views/AddSimpleByName.h"
#include "Views/MacroInspectorViewController.h"

class TriggerByNameController : public AddSimpleByName
{
    Q_OBJECT
public:
    // The window, set up and shown; null (logged) where it cannot be built.
    static TriggerByNameController* newTriggerByNameControllerMacros(const MacrosAllowed& macros,
                                                                     const QString& initialSearch);
    // What the action holds: complete once the window has closed; outlives the controller.
    std::unique_ptr<HEngineWindowController> NewHandle();

    bool IsComplete() const;
    void ActionDestroyed() { Abandon(); }
    // The text after the first "//", trimmed; the whole text without one.
    static QString searchStringValueComponent(const QString& search);

    AddSimpleByNameEntries getAllEntries() override;
    QStringList getOrderedMapping(const QString& search) override;
    void addOrderedMapping(const QString& search, const QString& displayText) override;
    std::optional<QString> emptyLabelStringValue() override;
    float windowWidth() override { return 790; }
    float columnWidth() override { return 400; }
    bool showAllForUselessSearch() override;
    QString searchStringSearchComponent(const QString& search) override;
    using AddSimpleByName::commitWithEntry;
    void commitWithEntry(const AddSimpleByNameEntry& entry, bool edit) override;
    void windowWillClose() override;
    void setExtraDisplay(const AddSimpleByNameEntry& entry) override;
    // Made on the first selection.
    MacroInspectorViewController* macroInspector() const { return mInspector.get(); }

    // Registers with the macro deactivator; setup asks for it 0.1 seconds after showing.
    void listenForDeactivation();
    bool isListeningForDeactivation() const { return mListening; }

    struct Outcome;

private:
    TriggerByNameController();
    void stopListeningForDeactivation();

    MacrosAllowed mMacros;
    QString mTriggerMacro;
    QString mTriggerValue;
    bool mTriggerEdit = false;
    std::shared_ptr<Outcome> mOutcome;
    std::unique_ptr<MacroInspectorViewController> mInspector;
    uint64_t mPendingListen = 0;
    bool mListening = false;
};

#include "ActionEditors/Text/ASearchReplaceEditor.h"

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Text/TextPaneAction.h"
#include "Actions/Text/ASearchReplace.h"
#include "EditorFields/ActionEnumMenuExtra.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"

namespace
{
void SearchReplaceEdited(ActionEditorPane& pane)
{
    static_cast<ASearchReplaceEditor&>(pane).updateResult();
}

constexpr ActionPaneField kSearchReplaceFields[] = {
    {.outlet = "menu", .key = "Action", .control = ActionPaneControl::PopUpByIndex, .afterEdit = &SearchReplaceEdited},
    {.outlet = "search", .key = "Search", .control = ActionPaneControl::Text, .afterEdit = &SearchReplaceEdited},
    {.outlet = "replace", .key = "Replace", .control = ActionPaneControl::Text, .afterEdit = &SearchReplaceEdited},
};
} // namespace

void ASearchReplaceEditor::Register()
{
    QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new ASearchReplaceEditor; });
    ActionEditorRegistry::Register(QStringLiteral("ASearchReplaceEditor"),
                                   [] { return std::make_unique<ASearchReplaceEditor>(); });
}

ASearchReplaceEditor::ASearchReplaceEditor() : mFields(*this, kSearchReplaceFields) {}

ASearchReplaceEditor::~ASearchReplaceEditor()
{
    if (mDisplay)
        mDisplay->setDelegate(nullptr);
}

ASearchReplace* ASearchReplaceEditor::thisMacroAction() const
{
    return TextPaneAction<ASearchReplace>(*this, HActionType::SearchReplace);
}

ActionTextSource* ASearchReplaceEditor::paneSource()
{
    ASearchReplace* action = thisMacroAction();
    return action ? &action->Source() : nullptr;
}

ActionTextDestination* ASearchReplaceEditor::paneDestination()
{
    ASearchReplace* action = thisMacroAction();
    return action ? &action->Destination() : nullptr;
}

void ASearchReplaceEditor::initializeDetailView()
{
    if (!thisMacroAction())
        return;
    setupTextChoosers(qvr::localized(u"Search"_qs), qvr::localized(u"to"_qs));
    mFields.initialize();
    if (i_insertToken && i_replace)
        i_insertTokenPopupMenuController = std::make_unique<InsertTokenPopupMenuController>(i_insertToken, i_replace, this);
    if (i_displayView)
    {
        mDisplay = std::make_unique<VariableTransformationDisplay>(i_displayView);
        mDisplay->setDelegate(this);
    }
    updateResult();
}

void ASearchReplaceEditor::updateResult()
{
    if (mDisplay)
        mDisplay->updateVariableTransformationDisplay();
}

void ASearchReplaceEditor::insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController*, QWidget*)
{
    ASearchReplace* action = thisMacroAction();
    if (!action || !mFields.mayEdit() || !i_search || !i_replace)
        return;
    // Both fields at once, as a typed change of either stores them.
    action->SetSearch(i_search->stringValue());
    action->SetReplace(i_replace->stringValue());
    madeChange();
    updateResult();
}

std::vector<QVMenuItem*> ASearchReplaceEditor::actionMenuExtraItemsJustGear(bool)
{
    const ASearchReplace* action = thisMacroAction();
    if (!action)
        return {};
    QStringList names;
    for (const char* name : kSearchReplaceWhichTypeNames)
        names << QString::fromLatin1(name);
    const QList<QVMenuItem*> items = ActionEnumMenuExtra::Items<SearchReplaceWhichType>(
        this, "doWhichMenu:", action->GetWhich(), QStringLiteral("SearchReplaceModeMenu"), names);
    return {items.begin(), items.end()};
}

void ASearchReplaceEditor::doWhichMenu(QObject* sender)
{
    ASearchReplace* action = thisMacroAction();
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!action || !item || item->tag() < 0 || item->tag() > kSearchReplaceLast)
        return;
    action->SetWhich(SearchReplaceWhichType(item->tag()));
    madeChange();
    updateResult();
}

const VariableTransformationAction* ASearchReplaceEditor::variableTransformationDisplayAction(
    VariableTransformationDisplay*)
{
    if (qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(actionDetailView()))
        return nullptr;
    return thisMacroAction();
}

ActionListUpdatees ASearchReplaceEditor::actionListUpdateesOfPane()
{
    QPointer<ASearchReplaceEditor> self(this);
    return {[self] {
        if (self)
            self->updateResult();
    }};
}

void ASearchReplaceEditor::viewListItemWillBeRemovedFromViewList()
{
    if (mDisplay)
        mDisplay->setDelegate(nullptr);
}

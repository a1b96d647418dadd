#include "ConditionEditors/AddRemoveConditionController.h"

#include <algorithm>

#include "ConditionEditors/ConditionEditorRegistry.h"
#include "Defines/QVOpen.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RyViewAnimation.h"
#include "Utility/Keyboard/Modifiers.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr int kConditionHelpPrefixLength = 6; // "Help: "
int gConditionRowBaseHeight = -1;

AddRemoveConditionEntryController* ConditionListRow(AddRemoveEntryController* entry)
{
    return qobject_cast<AddRemoveConditionEntryController*>(entry);
}
} // namespace

// ---- One row

AddRemoveConditionEntryController::AddRemoveConditionEntryController(AddRemoveEntryProtocol* controller)
    : AddRemoveEntryController(controller)
{
}

AddRemoveConditionEntryController::~AddRemoveConditionEntryController()
{
    // No pane outlives the row it reports to.
    DropPane();
}

int AddRemoveConditionEntryController::BaseHeight()
{
    return gConditionRowBaseHeight;
}

const CBaseCondition* AddRemoveConditionEntryController::condition() const
{
    return i_conditionEditor ? i_conditionEditor->condition() : nullptr;
}

QObject* AddRemoveConditionEntryController::setCondition(const CBaseCondition* condition)
{
    QVView* row = view();
    if (gConditionRowBaseHeight < 0 && row)
        gConditionRowBaseHeight = int(row->frame().height());
    if (!condition)
    {
        QVAssertFailed("inCondition");
        return nullptr;
    }
    i_ignoreChanges = true;
    QObject* focus = nullptr;
    const CBaseCondition* shown = this->condition();
    if (i_conditionEditor && shown && shown->GetConditionType() == condition->GetConditionType())
    {
        if (i_conditionDescrition)
            i_conditionDescrition->setStringValue(condition->GetConditionEditorDescription());
        focus = i_conditionEditor->setCondition(condition);
    }
    else
    {
        RyViewAnimation::Animations animations;
        std::unique_ptr<ConditionEditorProtocol> old = std::move(i_conditionEditor);
        if (old)
        {
            old->entryWasRemoved();
            if (old->view())
                RyViewAnimation::addAnimationsForSettingHidden(true, old->view(), animations);
        }
        i_conditionEditor = ConditionEditorRegistry::Create(condition->ConditionEditor());
        QVView* paneView = i_conditionEditor ? i_conditionEditor->view() : nullptr;
        if (i_conditionEditor)
        {
            i_conditionEditor->SetupWithController(this);
            if (paneView && row)
            {
                const QRectF own = paneView->frame();
                paneView->setFrame(QRectF(0, gConditionRowBaseHeight, row->frame().width(), own.height()));
            }
            focus = i_conditionEditor->setCondition(condition);
            if (paneView && row)
            {
                paneView->setHidden(bool(old));
                row->addSubview(paneView);
                if (old)
                    RyViewAnimation::addAnimationsForSettingHidden(false, paneView, animations);
            }
        }
        if (i_conditionDescrition)
        {
            i_conditionDescrition->setHidden(false);
            i_conditionDescrition->setStringValue(condition->GetConditionEditorDescription());
        }
        if (row)
        {
            const int paneHeight = paneView ? int(paneView->bounds().height()) : 0;
            RyViewAnimation::addAnimationsForSlidingToHeight(paneHeight + gConditionRowBaseHeight + 3, row, animations);
        }
        RyViewAnimation::processQVAnimations(animations, true);
        if (old && old->view())
            old->view()->removeFromSuperview();
    }
    setCanRemove(true);
    AddRemoveEntryController::setHasInfo(true);
    i_ignoreChanges = false;
    return focus;
}

void AddRemoveConditionEntryController::conditionEditorSave(ConditionEditorProtocol*)
{
    if (i_ignoreChanges)
    {
        QVAssertFailed("!i_ignoreChanges");
        return;
    }
    if (AddRemoveEntryProtocol* owner = controller())
        owner->addRemoveEntryReplaceWith(this, {this});
}

void AddRemoveConditionEntryController::DropPane()
{
    if (!i_conditionEditor)
        return;
    std::unique_ptr<ConditionEditorProtocol> pane = std::move(i_conditionEditor);
    pane->entryWasRemoved();
    if (QVView* paneView = pane->view())
    {
        paneView->setHidden(true);
        paneView->removeFromSuperview();
    }
}

void AddRemoveConditionEntryController::setHasInfo(bool hasInfo)
{
    AddRemoveEntryController::setHasInfo(hasInfo);
    if (!hasInfo)
        DropPane();
    if (i_conditionDescrition)
        i_conditionDescrition->setHidden(!hasInfo);
}

void AddRemoveConditionEntryController::addRemoveEntryWasRemoved(QWidget* holder)
{
    DropPane();
    AddRemoveEntryController::addRemoveEntryWasRemoved(holder);
}

// ---- The list

AddRemoveConditionController::~AddRemoveConditionController()
{
    // The rows go before the conditions they show.
    i_conditionsController.reset();
}

void AddRemoveConditionController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QVLayoutLoader::RegisterOwnerClass(AddRemoveConditionEntryController::staticMetaObject,
                                       [] { return new AddRemoveConditionEntryController; });
}

void AddRemoveConditionController::setNewConditionMenuButton(QVPopUpButton* button)
{
    i_newConditionMenuButton = button;
    i_haveSetupNewConditionMenu = false;
    if (button)
    {
        button->setTarget(this);
        button->setAction(QByteArrayLiteral("doAddCondition:"));
    }
}

void AddRemoveConditionController::setMatchButton(QVPopUpButton* button)
{
    i_conditionListMatchButton = button;
    if (button)
    {
        button->setTarget(this);
        button->setAction(QByteArrayLiteral("doConditionListMatchChanged:"));
    }
}

void AddRemoveConditionController::setConditionList(const CConditionList& conditions)
{
    InstallClasses();
    i_conditions = conditions;
    if (!i_conditionsController)
        i_conditionsController = std::make_unique<AddRemoveController>(i_conditionInsertionSpot, this);
    const int match = int(i_conditions.GetMatch());
    QVAssertText(CConditionList::kAny <= match && match <= CConditionList::kNotAll,
                 "ConditionListMatch::kFIRST <= ct && ct <= ConditionListMatch::kLAST");
    if (i_conditionListMatchButton)
        i_conditionListMatchButton->selectItemAtIndex(match);
    setConditions();
}

void AddRemoveConditionController::setConditions()
{
    if (i_conditionsController)
        i_conditionsController->setEntryListNeedAdd(true, AddRemoveController::LastRowAdds, true);
}

AddRemoveConditionEntryController* AddRemoveConditionController::row(int64_t index) const
{
    if (!i_conditionsController || index < 0 || index >= i_conditionsController->countOfEntries())
        return nullptr;
    return ConditionListRow(i_conditionsController->entryControllerAtIndex(index));
}

void AddRemoveConditionController::TellDelegate()
{
    if (i_delegate)
        i_delegate->setConditionListForAddRemoveConditionChanged(i_conditions, this);
}

void AddRemoveConditionController::doConditionListMatchChanged(QObject*)
{
    if (!i_conditionListMatchButton)
        return;
    const int index = i_conditionListMatchButton->indexOfSelectedItem();
    if (index < CConditionList::kAny || index > CConditionList::kNotAll)
    {
        QVAssertFailed("int(ConditionListMatch::kFIRST) <= mi && mi <= int(ConditionListMatch::kLAST)");
        return;
    }
    i_conditions.SetMatch(CConditionList::Match(index));
    TellDelegate();
}

const std::vector<std::unique_ptr<CBaseCondition>>& AddRemoveConditionController::SortedPrototypes()
{
    static const std::vector<std::unique_ptr<CBaseCondition>> prototypes = [] {
        std::vector<std::unique_ptr<CBaseCondition>> list;
        for (int32_t type = 0; type < kConditionTypeCount; ++type)
            if (auto condition = CBaseCondition::Create(ConditionType(type)))
            {
                condition->UpdateToDefaultValues(false);
                list.push_back(std::move(condition));
            }
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return a->GetConditionTypeSortDescription().compare(b->GetConditionTypeSortDescription()) < 0;
        });
        return list;
    }();
    return prototypes;
}

void AddRemoveConditionController::setupNewConditionMenu()
{
    if (i_haveSetupNewConditionMenu || !i_newConditionMenuButton)
        return;
    i_haveSetupNewConditionMenu = true;
    QStringList titles;
    QVariantList tags;
    for (const auto& prototype : SortedPrototypes())
    {
        titles << prototype->GetConditionTypeDescription();
        tags << static_cast<qint64>(prototype->GetConditionType()) + 1;
    }
    i_newConditionMenuButton->setItemTitles(titles);
    i_newConditionMenuButton->setItemTags(tags);
}

std::unique_ptr<CBaseCondition> AddRemoveConditionController::ChosenCondition() const
{
    if (!i_newConditionMenuButton)
        return nullptr;
    const qint64 type = i_newConditionMenuButton->selectedTag() - 1;
    if (!ConditionTypeIsValid(int32_t(type)))
        return nullptr;
    return CBaseCondition::Create(ConditionType(type));
}

void AddRemoveConditionController::doAddCondition(QObject*)
{
    setupNewConditionMenu();
    std::unique_ptr<CBaseCondition> condition = ChosenCondition();
    if (!condition)
        return;
    condition->UpdateToDefaultValues(false);
    addNewCondition(std::move(condition));
}

void AddRemoveConditionController::doHelpOnCondition(QObject*)
{
    if (std::unique_ptr<CBaseCondition> condition = ChosenCondition())
        QVOpen::OpenWikiLinkURL(QStringLiteral("condition"), condition->WikiName());
}

void AddRemoveConditionController::addNewCondition(std::unique_ptr<CBaseCondition> condition)
{
    if (!condition)
        return;
    i_adding = true;
    i_conditions.AppendCondition(std::move(condition));
    TellDelegate();
    setConditions();
    i_adding = false;
    // The new row's pane takes the keyboard.
    if (AddRemoveConditionEntryController* added = row(i_conditions.GetCount() - 1))
        if (ConditionEditorProtocol* pane = added->pane())
            if (pane->view())
                if (auto* window = qobject_cast<QVWindow*>(pane->view()->window()))
                    if (QObject* focus = pane->setCondition(&i_conditions.GetCondition(i_conditions.GetCount() - 1)))
                        window->makeFirstResponder(focus);
}

int64_t AddRemoveConditionController::addRemoveControllerCountEntries(AddRemoveController*)
{
    return i_conditions.GetCount();
}

std::unique_ptr<AddRemoveEntryController>
AddRemoveConditionController::addRemoveControllerEntryControllerForIndex(AddRemoveController*, int64_t index,
                                                                         QPointer<QObject>* desiredFirstResponder)
{
    auto row = AddRemoveEntryController::create<AddRemoveConditionEntryController>(this);
    if (!row)
        return std::make_unique<AddRemoveEntryController>(this);
    if (index == kNotFound)
    {
        row->setCanRemove(false);
        row->setHasInfo(false);
        return row;
    }
    QObject* focus = row->setCondition(&i_conditions.GetCondition(index));
    if (i_adding && desiredFirstResponder)
        *desiredFirstResponder = focus;
    return row;
}

bool AddRemoveConditionController::addRemoveControllerIsDifferentToIndex(AddRemoveController*,
                                                                         AddRemoveEntryController* entry,
                                                                         int64_t index)
{
    const AddRemoveConditionEntryController* shown = ConditionListRow(entry);
    const CBaseCondition* current = shown ? shown->condition() : nullptr;
    const CBaseCondition* wanted = index >= 0 && index < i_conditions.GetCount() ? &i_conditions.GetCondition(index)
                                                                                 : nullptr;
    if (!current && !wanted)
        return false;
    if (!current || !wanted)
        return true;
    return current->CompareWith(*wanted) != 0;
}

void AddRemoveConditionController::addRemoveControllerSetInfoToIndex(AddRemoveController*,
                                                                     AddRemoveEntryController* entry, int64_t index)
{
    if (AddRemoveConditionEntryController* shown = ConditionListRow(entry))
        if (index >= 0 && index < i_conditions.GetCount())
            shown->setCondition(&i_conditions.GetCondition(index));
}

void AddRemoveConditionController::addRemoveEntryReplaceWith(AddRemoveEntryController* entry,
                                                             const QVector<AddRemoveEntryController*>& replacements)
{
    const int64_t index = i_conditionsController ? i_conditionsController->indexOfEntry(entry) : kNotFound;
    QVAssertText(index != kNotFound, "edcIndex != NSNotFound");
    const bool realRow = index != kNotFound && index < i_conditions.GetCount();
    AddRemoveConditionEntryController* shown = ConditionListRow(entry);
    bool storedInPlace = false;
    if (replacements.size() == 1)
    {
        if (replacements.first() != entry)
            QVAssertFailed("[newEntries objectAtIndex:0] == addRemoveEntryController");
        else if (!realRow || !shown || !entry->hasInfo() || !shown->condition())
            QVAssertFailed("!isAddOnly && [entryController hasInfo]");
        else
        {
            i_conditions.SetConditionAtIndex(index, shown->condition()->Clone());
            storedInPlace = true;
        }
    }
    else if (replacements.size() > 1)
        QVAssertFailed("false");
    else if (realRow)
        i_conditions.RemoveConditionAtIndex(index);
    TellDelegate();
    if (!storedInPlace)
        setConditions();
}

QVPopUpButton* AddRemoveConditionController::addRemoveEntryAddPopupButtonCell(AddRemoveEntryController*)
{
    setupNewConditionMenu();
    if (i_newConditionMenuButton)
        i_newConditionMenuButton->selectItemAtIndex(-1);
    return i_newConditionMenuButton;
}

void AddRemoveConditionController::addRemoveEntryAddButtonWillPopup(AddRemoveEntryController*, QVButton*)
{
    if (!i_newConditionMenuButton)
        return;
    i_shouldDoHelpCondition = Modifiers::CocoaModifiersMeanEdit(QVEvent::CurrentModifierFlags());
    if (!i_shouldDoHelpCondition)
        return;
    for (QVMenuItem* item : i_newConditionMenuButton->menu()->items())
        item->setTitle(QStringLiteral("Help: %1").arg(item->title()));
    i_savedAction = i_newConditionMenuButton->action();
    i_newConditionMenuButton->setAction(QByteArrayLiteral("doHelpOnCondition:"));
}

void AddRemoveConditionController::addRemoveEntryAddButtonFinishedPopup(AddRemoveEntryController*, QVButton*)
{
    if (!i_shouldDoHelpCondition || !i_newConditionMenuButton)
        return;
    for (QVMenuItem* item : i_newConditionMenuButton->menu()->items())
        if (item->title().startsWith(QStringLiteral("Help: ")))
            item->setTitle(item->title().mid(kConditionHelpPrefixLength));
    i_newConditionMenuButton->setAction(i_savedAction);
    i_shouldDoHelpCondition = false;
}

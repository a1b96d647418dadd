#include "MacrosWindow/MacroSmartGroupEditDetailController.h"

#include <QLineEdit>

#include "Defines/QVOpen.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RyViewAnimation.h"
#include "IconChooser/IconChooserWindowController.h"
#include "MacrosWindow/DetailEditorSupport.h"
#include "MacrosWindow/MacrosWindowChange.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kSmartGroupSearchChange = QStringLiteral("Search Change");
} // namespace

MacroSmartGroupEditDetailController::MacroSmartGroupEditDetailController(QVScrollView* container)
    : mContainer(container)
{
    if (container)
        mLoaded = LoadLayout();
}

MacroSmartGroupEditDetailController::~MacroSmartGroupEditDetailController() = default;

void MacroSmartGroupEditDetailController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    EditorFields::InstallClasses();
    AddRemoveSmartGroupSearchEntryController::InstallClasses();
    QVLayoutLoader::RegisterOwnerClass(MacroSmartGroupEditDetailController::staticMetaObject,
                                       [] { return new MacroSmartGroupEditDetailController; });
}

std::unique_ptr<MacroSmartGroupEditDetailController>
MacroSmartGroupEditDetailController::initWithScrollViewContainer(QVScrollView* container)
{
    auto editor = std::make_unique<MacroSmartGroupEditDetailController>(container);
    if (!editor->loaded())
        return nullptr;
    return editor;
}

bool MacroSmartGroupEditDetailController::LoadLayout()
{
    InstallClasses();
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("MacroSmartGroupEditDetailView"), this) || !i_view)
    {
        QVLog("always", "The smart group editor could not be built");
        return false;
    }
    if (i_titleImage)
        i_titleImage->setTarget(this);
    i_smartGroupSearchController = std::make_unique<AddRemoveController>(i_smartSearchInsertionSpot, this);
    setSearchItems();
    DetailEditorSupport::InstallAsDocument(mContainer, i_view);
    return true;
}

MMacroSmartGroup* MacroSmartGroupEditDetailController::macroSmartGroup() const
{
    return MMacroSerializedObject::FindMacroSmartGroupByUID(i_macroSmartGroup.GetUID());
}

void MacroSmartGroupEditDetailController::ShowTitleImage(const MMacroSmartGroup* smartGroup)
{
    if (i_titleImage && smartGroup)
        i_titleImage->setIcon(smartGroup->GetXIcon(), smartGroup->HasCustomIcon());
}

void MacroSmartGroupEditDetailController::setMacroSmartGroup(const MMacroSmartGroup* smartGroup)
{
    if (!smartGroup)
    {
        QVAssertFailed("inMacroSmartGroup");
        return;
    }
    RyViewAnimation::disableAnimations();
    i_macroSmartGroup = smartGroup;
    ShowTitleImage(smartGroup);
    if (i_titleTextField)
        i_titleTextField->setStringValue(smartGroup->GetName());
    setSearchItems();
    RyViewAnimation::enableAnimations();
}

void MacroSmartGroupEditDetailController::editName()
{
    DetailEditorSupport::EditName(i_titleTextField, i_view);
}

void MacroSmartGroupEditDetailController::save(const QString& undoTitle, bool reload)
{
    MMacroSmartGroup* smartGroup = macroSmartGroup();
    if (!smartGroup)
        return;
    ShowTitleImage(smartGroup);
    MacrosWindowInterface::NoteChange(
        undoTitle, MacrosWindowChange(reload ? kMacrosWindowChangeSmartGroupSearchChanged
                                             : kMacrosWindowChangeSmartGroupsChanged,
                                      this, smartGroup));
}

bool MacroSmartGroupEditDetailController::isAllMacros() const
{
    const MMacroSmartGroup* smartGroup = macroSmartGroup();
    return smartGroup && MMacroSmartGroup::IsAllMacrosName(smartGroup->GetName());
}

void MacroSmartGroupEditDetailController::setWasAllMacros(bool wasAllMacros)
{
    if (wasAllMacros == i_wasAllMacros)
        return;
    i_wasAllMacros = wasAllMacros;
    if (i_smartGroupSearchController)
        i_smartGroupSearchController->forEachEntryController([wasAllMacros](AddRemoveEntryController* entry) {
            if (auto* row = qobject_cast<AddRemoveSmartGroupSearchEntryController*>(entry))
                row->setReadOnly(wasAllMacros);
        });
}

void MacroSmartGroupEditDetailController::setSearchItems()
{
    setWasAllMacros(isAllMacros());
    if (i_smartGroupSearchController)
        i_smartGroupSearchController->setEntryListNeedAdd(
            false, i_wasAllMacros ? AddRemoveController::NoRowAdds : AddRemoveController::LastRowAdds, true);
}

QStringList MacroSmartGroupEditDetailController::safeStrings() const
{
    const MMacroSmartGroup* smartGroup = macroSmartGroup();
    return smartGroup ? smartGroup->SafeGetSearchStrings() : QStringList{QString()};
}

QString MacroSmartGroupEditDetailController::stringForItemIndex(int64_t index) const
{
    const QStringList strings = safeStrings();
    if (index < 0 || index >= strings.size())
    {
        QVAssertFailed("index < strings.count");
        return QString();
    }
    return strings.at(index);
}

void MacroSmartGroupEditDetailController::setEntryInfoForController(AddRemoveSmartGroupSearchEntryController* entry,
                                                                    int64_t index)
{
    if (entry)
        entry->setName(stringForItemIndex(index));
}

int64_t MacroSmartGroupEditDetailController::addRemoveControllerCountEntries(AddRemoveController*)
{
    return int64_t(safeStrings().size());
}

std::unique_ptr<AddRemoveEntryController> MacroSmartGroupEditDetailController::addRemoveControllerEntryControllerForIndex(
    AddRemoveController*, int64_t index, QPointer<QObject>*)
{
    std::unique_ptr<AddRemoveSmartGroupSearchEntryController> row =
        AddRemoveEntryController::create<AddRemoveSmartGroupSearchEntryController>(this);
    if (!row)
    {
        QVAssertFailed("row");
        return std::make_unique<AddRemoveSmartGroupSearchEntryController>(this);
    }
    // The first search can never go, so a smart group always keeps one.
    row->setCanRemove(index != 0 && index != kNotFound);
    row->setHasInfo(true);
    row->setReadOnly(i_wasAllMacros);
    if (index != kNotFound)
        setEntryInfoForController(row.get(), index);
    return row;
}

bool MacroSmartGroupEditDetailController::addRemoveControllerIsDifferentToIndex(AddRemoveController*,
                                                                                AddRemoveEntryController* entry,
                                                                                int64_t index)
{
    const QStringList strings = safeStrings();
    if (index < 0 || index >= strings.size())
        return true;
    auto* row = qobject_cast<AddRemoveSmartGroupSearchEntryController*>(entry);
    return !row || row->name() != strings.at(index);
}

void MacroSmartGroupEditDetailController::addRemoveControllerSetInfoToIndex(AddRemoveController*,
                                                                            AddRemoveEntryController* entry,
                                                                            int64_t index)
{
    setEntryInfoForController(qobject_cast<AddRemoveSmartGroupSearchEntryController*>(entry), index);
}

void MacroSmartGroupEditDetailController::EndEditing()
{
    if (i_smartSearchInsertionSpot)
        if (QVWindow* window = i_smartSearchInsertionSpot->qvWindow())
            window->makeFirstResponder(nullptr);
}

void MacroSmartGroupEditDetailController::FocusRow(int64_t index)
{
    if (!i_smartGroupSearchController || index < 0 || index >= i_smartGroupSearchController->countOfEntries())
        return;
    auto* row = qobject_cast<AddRemoveSmartGroupSearchEntryController*>(
        i_smartGroupSearchController->entryControllerAtIndex(index));
    if (!row || !row->nameField())
        return;
    if (QVWindow* window = row->nameField()->qvWindow())
        window->makeFirstResponder(row->nameField());
}

void MacroSmartGroupEditDetailController::addRemoveEntryDidAdd(AddRemoveEntryController* entry)
{
    const int64_t index = i_smartGroupSearchController ? i_smartGroupSearchController->indexOfEntry(entry) : kNotFound;
    EndEditing();
    MMacroSmartGroup* smartGroup = macroSmartGroup();
    if (!smartGroup)
    {
        QVAssertFailed("g");
        return;
    }
    QStringList strings = smartGroup->SafeGetSearchStrings();
    if (index < 0 || index >= strings.size())
    {
        QVAssertFailed("edcIndex < NSInteger(strings.count)");
        return;
    }
    strings.insert(index + 1, QString(""));
    smartGroup->SetSearchStrings(strings);
    setSearchItems();
    FocusRow(index + 1);
    save(kSmartGroupSearchChange, false);
}

void MacroSmartGroupEditDetailController::addRemoveEntryReplaceWith(
    AddRemoveEntryController* entry, const QVector<AddRemoveEntryController*>& replacements)
{
    MMacroSmartGroup* smartGroup = macroSmartGroup();
    if (!smartGroup)
    {
        QVAssertFailed("g");
        return;
    }
    QStringList strings = smartGroup->SafeGetSearchStrings();
    const int64_t index = i_smartGroupSearchController ? i_smartGroupSearchController->indexOfEntry(entry) : kNotFound;
    if (index == kNotFound || index >= strings.size())
    {
        QVAssertFailed("edcIndex != NSNotFound");
        return;
    }
    const bool removal = replacements.isEmpty();
    int64_t focus = index;
    if (!removal)
    {
        auto* row = qobject_cast<AddRemoveSmartGroupSearchEntryController*>(entry);
        if (replacements.size() != 1 || !row)
        {
            QVAssertFailed("false");
            return;
        }
        if (row->name() == strings.at(index))
            return;
        strings[index] = row->name();
    }
    else
    {
        if (strings.size() < 2)
        {
            QVAssertFailed("strings.count >= 2");
            return;
        }
        EndEditing();
        strings.removeAt(index);
        // The last row hands the focus up; any other to the row that takes its place.
        if (index == i_smartGroupSearchController->countOfEntries() - 1)
            focus = index - 1;
    }
    smartGroup->SetSearchStrings(strings);
    save(kSmartGroupSearchChange, true);
    if (removal)
    {
        setSearchItems();
        FocusRow(focus);
    }
}

void MacroSmartGroupEditDetailController::doTitleChangedAction(QObject*)
{
    MMacroSmartGroup* smartGroup = macroSmartGroup();
    if (!smartGroup || !i_titleTextField)
        return;
    smartGroup->SetName(i_titleTextField->stringValue());
    if (isAllMacros() != i_wasAllMacros)
        setSearchItems();
    save(QStringLiteral("Title Change"), false);
}

void MacroSmartGroupEditDetailController::doIconChangedAction(QObject*)
{
    MMacroSmartGroup* smartGroup = macroSmartGroup();
    if (!smartGroup)
        return;
    smartGroup->SetCustomIcon(i_titleImage ? i_titleImage->icon() : XIcon());
    save(QStringLiteral("Icon Change"), false);
}

void MacroSmartGroupEditDetailController::doMacroSmartGroupHelp(QObject*)
{
    qvr::qvOpenKeyedURL(QStringLiteral("MacroSmartGroupHelpURL"));
}

void MacroSmartGroupEditDetailController::iconChooserImageViewChooseXIcon(IconChooserImageView*, const XIcon& icon)
{
    MMacroSmartGroup* smartGroup = macroSmartGroup();
    if (!smartGroup)
        return;
    smartGroup->SetCustomIcon(icon);
    save(QStringLiteral("Icon Change"), false);
}

void MacroSmartGroupEditDetailController::iconChooserImageViewDidDoubleClick(IconChooserImageView*)
{
    if (const MMacroSmartGroup* smartGroup = macroSmartGroup())
        IconChooserWindowController::showIconChooserWithIcon(smartGroup->GetXIcon());
}

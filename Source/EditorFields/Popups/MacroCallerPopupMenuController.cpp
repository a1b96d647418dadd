#include "EditorFields/Popups/MacroCallerPopupMenuController.h"

#include <algorithm>

#include <QHash>

#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/ControlFlow/AExecuteSubroutine.h"
#include "Actions/Framework/HActionList.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "EditorKit/MacrosWindowSelector.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

MacroCallerPopupMenuController::MacroCallerPopupMenuController(QVPopUpButton* button,
                                                               MacroCallerPopupMenuProtocol* delegate, QObject* parent)
    : QObject(parent), mButton(button), mDelegate(delegate)
{
    if (mButton)
        mButton->menu()->setDelegate(this);
}

MacroCallerPopupMenuController::~MacroCallerPopupMenuController()
{
    if (mButton && mButton->menu()->delegate() == this)
        mButton->menu()->setDelegate(nullptr);
}

bool MacroCallerPopupMenuController::StrictWeakAndGroupCompareAlphabetically(const CallerEntry& a,
                                                                             const CallerEntry& b)
{
    if (a.macro != b.macro)
    {
        if (const int byMacro = MMacro::CompareAlphabetically(a.macro, b.macro))
            return byMacro < 0;
        if (const int byGroup =
                MMacroSerializedObject::CompareAlphabetically(a.macro->GetOwningGroup(), b.macro->GetOwningGroup()))
            return byGroup < 0;
    }
    return a.index < b.index;
}

std::vector<MacroCallerPopupMenuController::CallerEntry>
MacroCallerPopupMenuController::Callers(const QString& uid, bool executeMacros, bool executeSubroutines)
{
    std::vector<CallerEntry> entries;
    if (uid.isEmpty())
        return entries;
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
        const auto list = std::as_const(*macro).GetActionList();
        if (!list)
            return;
        const size_t first = entries.size();
        int32_t index = 0;
        list->DoForEveryActionAndSubAction([&](HBaseAction& action) {
            bool call = false;
            if (auto* execute = dynamic_cast<const AExecuteMacro*>(&action))
                call = executeMacros && execute->GetMacroUID() == uid;
            else if (auto* subroutine = dynamic_cast<const AExecuteSubroutine*>(&action))
                call = executeSubroutines && subroutine->GetMacroUID() == uid;
            if (call)
            {
                ++index;
                entries.push_back({macro, action.GetActionUID(), index, index});
            }
        });
        for (size_t i = first; i < entries.size(); ++i)
            entries[i].count = index;
    });
    std::stable_sort(entries.begin(), entries.end(), StrictWeakAndGroupCompareAlphabetically);
    return entries;
}

void MacroCallerPopupMenuController::menuNeedsUpdate(QVMenu* menu)
{
    menu->setAutoenablesItems(false);
    qvr::qvr_removeAllItemsExceptFirst(menu);
    const bool doMacros = mDelegate && mDelegate->macroCallerPopupMenuControllerMatchExecuteMacros(this).value_or(false);
    const bool doSubroutines =
        mDelegate && mDelegate->macroCallerPopupMenuControllerMatchExecuteSubroutines(this).value_or(false);
    if (!doMacros && !doSubroutines)
        QVAssertFailed("doMacros or doSubroutines");
    const QString uid = mDelegate ? mDelegate->macroCallerPopupMenuControllerMacroUID(this).value_or(QString()) : QString();
    const std::vector<CallerEntry> entries = Callers(uid, doMacros, doSubroutines);
    if (entries.empty())
    {
        QVMenuItem* none = menu->addItemWithTitle(qvr::localized(u"None"_qs), QByteArray());
        none->setEnabled(false);
        return;
    }
    // How many calling macros share each display name.
    QHash<QString, QSet<const MMacro*>> macrosByName;
    for (const CallerEntry& entry : entries)
        macrosByName[entry.macro->GetName()].insert(entry.macro);
    for (const CallerEntry& entry : entries)
    {
        QString title = entry.macro->GetName();
        if (macrosByName.value(title).size() > 1)
        {
            const MMacroGroup* group = entry.macro->GetOwningGroup();
            title += QVFormat(" [%@]", group ? group->GetName() : QString());
        }
        if (entry.count > 1)
            title += QVFormat(" #%d", entry.index);
        QVMenuItem* item = menu->addItemWithTitle(title, "selectActionUID:");
        item->setTarget(this);
        item->setRepresentedObject(qint64(entry.actionUID));
        item->setEnabled(true);
    }
}

void MacroCallerPopupMenuController::selectActionUID(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item || !mButton)
        return;
    MacrosWindowSelector::FromWeakWindow(mButton->qvWindow()).selectAction(item->representedObject().toLongLong());
}

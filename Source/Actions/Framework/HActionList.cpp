#include "Actions/Framework/HActionList.h"

#include <limits>
#include <vector>

#include "Actions/Framework/HUnreadableAction.h"
#include "Macros/MMacroInsertion.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

const HActionListKeys& HActionListKeys::Actions()
{
    static const HActionListKeys keys{QStringLiteral("Actions"), QStringLiteral("ActionListDisclosed")};
    return keys;
}

const HActionListKeys& HActionListKeys::TryActions()
{
    static const HActionListKeys keys{QStringLiteral("TryActions"), QStringLiteral("TryActionListDisclosed")};
    return keys;
}

const HActionListKeys& HActionListKeys::CatchActions()
{
    static const HActionListKeys keys{QStringLiteral("CatchActions"), QStringLiteral("CatchActionListDisclosed")};
    return keys;
}

const HActionListKeys& HActionListKeys::ThenActions()
{
    static const HActionListKeys keys{QStringLiteral("ThenActions"), QStringLiteral("ThenActionListDisclosed")};
    return keys;
}

const HActionListKeys& HActionListKeys::ElseActions()
{
    static const HActionListKeys keys{QStringLiteral("ElseActions"), QStringLiteral("ElseActionListDisclosed")};
    return keys;
}

HActionList::HActionList(const QVariant& actions)
{
    try
    {
        LoadActionsFromPropertyList(actions);
    }
    catch (...)
    {
        Clear();
        throw;
    }
}

HActionList::~HActionList() = default;

void HActionList::LoadActionsFromPropertyList(const QVariant& actions)
{
    if (actions.typeId() != QMetaType::QVariantList)
        QVThrow(QStringLiteral("actions && actions->IsCorrectTypeID()"));
    const QVariantList& elements = *static_cast<const QVariantList*>(actions.constData());
    // One block of the final size: growing it action by action would copy it four times for a
    // list of ten and leave it up to twice the size it needs, in every list of a large file.
    mActionList.reserve(mActionList.size() + size_t(elements.size()));
    for (const QVariant& element : elements)
    {
        try
        {
            AppendAction(HBaseAction::CreateFromPropertyList(element));
        }
        catch (const XException& exception)
        {
            QVLog("always", "Failed to understand action with error %@ at %@", exception.Message(),
                  exception.Location());
            // What this version cannot read (a newer type, actions nested deeper than it loads)
            // is kept as it was, so that saving the list never drops it.
            if (element.typeId() == QMetaType::QVariantMap)
                AppendAction(std::make_unique<HUnreadableAction>(
                    *static_cast<const QVariantMap*>(element.constData()), exception.Message()));
        }
    }
    if (mActionList.size() < mActionList.capacity())
        mActionList.shrink_to_fit();
}

QVariantList HActionList::CopyActionsToPropertyList() const
{
    QVariantList array;
    array.reserve(mCount);
    for (const auto& action : mActionList)
        array.append(action->CopyToPropertyList(false));
    return array;
}

void HActionList::SaveToDictionary(QVariantMap& dictionary, bool disclosed, const HActionListKeys& keys) const
{
    dictionary.insert(keys.arrayKey, CopyActionsToPropertyList());
    if (!disclosed)
        dictionary.insert(keys.disclosedKey, false);
}

void HActionList::LoadActionsFromDictionary(const QVariantMap& dictionary, bool& disclosed,
                                            const HActionListKeys& keys)
{
    const auto array = dictionary.constFind(keys.arrayKey);
    if (array != dictionary.constEnd())
        LoadActionsFromPropertyList(array.value());
    disclosed = PlistBool(dictionary.value(keys.disclosedKey)).value_or(true);
}

std::unique_ptr<HActionList> HActionList::Clone() const
{
    auto copy = std::make_unique<HActionList>();
    copy->mActionList.reserve(mActionList.size());
    for (const auto& action : mActionList)
        copy->AppendAction(action->Clone());
    return copy;
}

void HActionList::AppendAction(std::unique_ptr<HBaseAction> action)
{
    QVAssert(action);
    if (!action)
        return;
    // Should the list fail to grow, the unique pointer deletes the action as the failure
    // passes on.
    mActionList.push_back(std::move(action));
    ++mCount;
}

void HActionList::InsertActionAt(qsizetype index, std::unique_ptr<HBaseAction> action)
{
    QVAssert(action);
    QVAssert(index >= 0 && index <= mCount);
    if (!action || index < 0 || index > mCount)
        return;
    mActionList.insert(IteratorForIndex(index), std::move(action));
    ++mCount;
}

void HActionList::SetActionAtIndex(qsizetype index, std::unique_ptr<HBaseAction> action)
{
    QVAssert(action);
    QVAssert(index >= 0 && index < mCount);
    if (!action || index < 0 || index >= mCount)
        return;
    *IteratorForIndex(index) = std::move(action);
}

HBaseAction* HActionList::GetAction(qsizetype index) const
{
    if (index < 0 || index >= mCount)
    {
        QVAssert(index == mCount);
        return nullptr;
    }
    return IteratorForIndex(index)->get();
}

HActionList::iterator HActionList::IteratorForIndex(qsizetype index)
{
    if (index <= 0)
        return mActionList.begin();
    if (size_t(index) > mActionList.size())
    {
        QVAssertMessage(false, "it != mActionList.end()");
        return mActionList.end();
    }
    return mActionList.begin() + index;
}

HActionList::const_iterator HActionList::IteratorForIndex(qsizetype index) const
{
    return const_cast<HActionList*>(this)->IteratorForIndex(index);
}

void HActionList::ReplaceWithActionsTakenFrom(HActionList& other)
{
    if (&other == this)
        return;
    mActionList.clear();
    mActionList.swap(other.mActionList);
    mCount = other.mCount;
    other.mCount = 0;
}

void HActionList::Clear()
{
    mActionList.clear();
    mCount = 0;
}

void HActionList::DoForEveryActionAndSubAction(const HBaseAction::Block& block) const
{
    for (const auto& action : mActionList)
    {
        block(*action);
        action->DoForEverySubAction(block);
    }
}

XIcon HActionList::GetXIconSeenMacros(HMacroSeenSet& seen) const
{
    const HBaseAction* firstComment = nullptr;
    const HBaseAction* onlyAction = nullptr;
    bool several = false;
    for (const auto& action : mActionList)
    {
        if (action->GetActionType() == HActionType::Comment)
        {
            if (!firstComment)
                firstComment = action.get();
            continue;
        }
        if (onlyAction)
        {
            several = true;
            break;
        }
        onlyAction = action.get();
    }

    XIcon result;
    if (several)
        result = XIcon(QVIconRegistry::kMultiAction);
    else if (onlyAction)
        result = onlyAction->GetActionDescriptionXIconSeenMacros(seen);
    else if (firstComment)
        result = firstComment->GetActionDescriptionXIconSeenMacros(seen);
    else
        result = XIcon(QVIconRegistry::kKeyCaps);
    QVAssertMessage(result.Defined(), "result.Defined()");
    return result;
}

void HActionList::AddMatchStrings(StringSearchee& searchee, bool includeExtraNewSearchStrings) const
{
    for (const auto& action : mActionList)
    {
        action->AddMatchStrings(searchee);
        action->AddMatchStringsForSubActions(searchee);
        if (includeExtraNewSearchStrings)
            for (const QString& extra : action->GetAddActionByNameExtraSearchString())
                searchee.Add(extra);
    }
}

bool HActionList::DontRotateStatusMenu() const
{
    return !mActionList.empty() && mActionList.front()->GetActionType() == HActionType::DontRotateStatusMenu;
}

// ---------------------------------------------------------------------------------------------
// Editing in the editor

void HActionList::Empty()
{
    Clear();
}

bool HActionList::AnyEnabled() const
{
    for (const auto& action : mActionList)
        if (action->IsActive())
            return true;
    return false;
}

bool HActionList::ContainsNestedAction(const HBaseAction* action) const
{
    for (const auto& element : mActionList)
        if (element.get() == action || element->ContainsNestedAction(action))
            return true;
    return false;
}

void HActionList::AppendActionsFromPList(const QVariant& actions)
{
    // The new actions are fixed up together: UIDs of their own and references through the
    // insertion's mappings. Inside a running insertion its own end does that.
    const bool bracket = !MMacroInsertion::CurrentlyInserting();
    if (bracket)
        MMacroInsertion::Start();
    std::vector<HBaseAction*> appended;
    if (actions.typeId() == QMetaType::QVariantList)
        for (const QVariant& element : *static_cast<const QVariantList*>(actions.constData()))
        {
            try
            {
                std::unique_ptr<HBaseAction> action = HBaseAction::CreateFromPropertyList(element);
                if (!action)
                    continue;
                appended.push_back(action.get());
                AppendAction(std::move(action));
            }
            catch (...)
            {
                // An element that makes no action is left out without a word.
            }
        }
    if (bracket)
        MMacroInsertion::Finish(appended);
}

void HActionList::RelocateActionToIndex(qsizetype from, qsizetype to)
{
    if (from == to)
        return;
    if (from < 0 || from >= mCount || to < 0 || to >= mCount)
    {
        QVAssertFailed("from < Count() && to < Count()");
        return;
    }
    std::unique_ptr<HBaseAction> moving = std::move(mActionList[size_t(from)]);
    mActionList.erase(mActionList.begin() + from);
    mActionList.insert(mActionList.begin() + to, std::move(moving));
}

void HActionList::RemoveActionAtIndex(qsizetype index)
{
    ExtractAndRemoveAction(index);
}

std::unique_ptr<HBaseAction> HActionList::ExtractAndRemoveAction(qsizetype index)
{
    if (index < 0 || index >= mCount)
    {
        QVAssertFailed("index < Count()");
        return nullptr;
    }
    std::unique_ptr<HBaseAction> action = std::move(mActionList[size_t(index)]);
    mActionList.erase(mActionList.begin() + index);
    --mCount;
    return action;
}

int64_t HActionList::IndexOfAction(const HBaseAction* action) const
{
    for (size_t i = 0; i < mActionList.size(); ++i)
        if (mActionList[i].get() == action)
            return int64_t(i);
    return std::numeric_limits<int64_t>::max();
}

void HActionList::DoForEveryAction(const HBaseAction::Block& block) const
{
    for (const auto& action : mActionList)
        block(*action);
}

void HActionList::PrivateExecute(bool trying) const
{
    QVariantMap info{{QStringLiteral("Actions"), CopyActionsToPropertyList()}};
    if (trying)
        info.insert(QStringLiteral("Trying"), true);
    XNotificationCenter::PostNotification(QStringLiteral("QV_DoExecuteActions"), info, true);
}

void HActionList::TryActions() const
{
    PrivateExecute(true);
}

void HActionList::TryAction(const HBaseAction& action)
{
    HActionList list;
    list.AppendAction(action.Clone());
    list.PrivateExecute(true);
}

void HActionList::DoActionQuietly(const HBaseAction& action)
{
    HActionList list;
    list.AppendAction(HBaseAction::CreateActionOfType(HActionType::DontRotateStatusMenu));
    list.AppendAction(action.Clone());
    list.PrivateExecute(false);
}

#include "Actions/ControlFlow/HCaseEntryList.h"

#include "Actions/Framework/HActionList.h"
#include "XCAF/XErrorHandler.h"

void HCaseEntryList::LoadFromPropertyList(const QVariant& entries)
{
    mCaseEntryList.clear();
    mCount = 0;
    if (entries.typeId() != QMetaType::QVariantList)
        return;
    for (const QVariant& element : *static_cast<const QVariantList*>(entries.constData()))
    {
        try
        {
            AppendEntry(std::make_unique<HCaseEntry>(element));
        }
        catch (const XException&)
        {
            // A damaged case costs only itself.
        }
    }
}

QVariantList HCaseEntryList::CopyToPropertyList() const
{
    QVariantList array;
    array.reserve(mCount);
    for (const auto& entry : mCaseEntryList)
        array.append(entry->CopyToPropertyList());
    return array;
}

std::unique_ptr<HCaseEntryList> HCaseEntryList::Clone() const
{
    auto copy = std::make_unique<HCaseEntryList>();
    for (const auto& entry : mCaseEntryList)
        copy->AppendEntry(entry->Clone());
    return copy;
}

void HCaseEntryList::AppendEntry(std::unique_ptr<HCaseEntry> entry)
{
    QVAssert(entry);
    if (!entry)
        return;
    mCaseEntryList.push_back(std::move(entry));
    ++mCount;
}

HCaseEntry* HCaseEntryList::GetCaseEntry(qsizetype index) const
{
    QVAssertMessage(index >= 0, "inIndex >= 0");
    QVAssertMessage(index < mCount, "inIndex < CFIndex(mCaseEntryList.size())");
    if (index < 0 || index >= mCount)
        return nullptr;
    auto it = mCaseEntryList.begin();
    std::advance(it, index);
    return it->get();
}

void HCaseEntryList::AddMatchStringsForConditions(StringSearchee& searchee) const
{
    for (const auto& entry : mCaseEntryList)
        entry->AddMatchStringsForConditions(searchee);
}

void HCaseEntryList::AddMatchStringsForActions(StringSearchee& searchee) const
{
    for (const auto& entry : mCaseEntryList)
        entry->AddMatchStringsForActions(searchee);
}

void HCaseEntryList::DoForEveryActionAndSubAction(const HBaseAction::Block& block) const
{
    for (const auto& entry : mCaseEntryList)
        if (entry->GetActionList())
            entry->GetActionList()->DoForEveryActionAndSubAction(block);
}

void HCaseEntryList::InsertEntryAt(qsizetype index, std::unique_ptr<HCaseEntry> entry)
{
    QVAssertMessage(index >= 0, "inIndex >= 0");
    QVAssertMessage(index <= mCount, "inIndex <= CFIndex(mCaseEntryList.size())");
    if (!entry || index < 0 || index > mCount)
        return;
    auto it = mCaseEntryList.begin();
    std::advance(it, index);
    mCaseEntryList.insert(it, std::move(entry));
    ++mCount;
}

void HCaseEntryList::ReplaceEntryAtIndex(qsizetype index, std::unique_ptr<HCaseEntry> entry)
{
    QVAssertMessage(index < mCount, "inIndex < CFIndex(mCaseEntryList.size())");
    if (!entry || index < 0 || index >= mCount)
        return;
    auto it = mCaseEntryList.begin();
    std::advance(it, index);
    *it = std::move(entry);
}

void HCaseEntryList::RemoveEntryAtIndex(qsizetype index)
{
    QVAssertMessage(index < mCount, "inIndex < CFIndex(mCaseEntryList.size())");
    if (index < 0 || index >= mCount)
        return;
    auto it = mCaseEntryList.begin();
    std::advance(it, index);
    mCaseEntryList.erase(it);
    --mCount;
}

void HCaseEntryList::DoForEveryTopLevelAction(const HBaseAction::Block& block) const
{
    for (const auto& entry : mCaseEntryList)
        if (entry->GetActionList())
            entry->GetActionList()->DoForEveryAction(block);
}

void HCaseEntryList::UpdateToDefaultValues(bool forNewAction)
{
    DoForEveryTopLevelAction([&](HBaseAction& action) { action.UpdateToDefaultValues(forNewAction); });
}

#include "Conditions/CConditionList.h"

#include "Conditions/CUnreadableCondition.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPlistFields.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr const char* kMatchNames[] = {"Any", "All", "None", "NotAll"};
constexpr PlistEnum<CConditionList::Match> kMatches{kMatchNames, CConditionList::kAll};
const QString kConditionListKey = QStringLiteral("ConditionList");
const QString kConditionListMatchKey = QStringLiteral("ConditionListMatch");

// Destroys the per-condition slots (last first) and the evaluation itself.
void EndEvaluation(std::unique_ptr<HBaseExecutionInfo>& slot, ConditionTestExecutionInfo& info)
{
    info.mConditionTestResults.clear();
    while (!info.mConditionTestExecutionInfos.empty())
        info.mConditionTestExecutionInfos.pop_back();
    slot.reset();
}
} // namespace

CConditionList::CConditionList(const CConditionList& other) : mMatch(other.mMatch)
{
    mConditions.reserve(other.mConditions.size());
    for (const auto& condition : other.mConditions)
        mConditions.push_back(condition->Clone());
}

CConditionList& CConditionList::operator=(const CConditionList& other)
{
    if (this != &other)
        *this = CConditionList(other);
    return *this;
}

CConditionList::~CConditionList() = default;

void CConditionList::AppendCondition(std::unique_ptr<CBaseCondition> condition)
{
    QVAssert(condition);
    if (condition)
        mConditions.push_back(std::move(condition));
}

void CConditionList::LoadFromPropertyList(const QVariant& value)
{
    mConditions.clear();
    mMatch = kAll;
    const std::optional<QVariantMap> dictionary = PlistDictionary(value);
    if (!dictionary)
        return;
    mMatch = kMatches.Read(dictionary->value(kConditionListMatchKey));
    const std::optional<QVariantList> elements = PlistArray(dictionary->value(kConditionListKey));
    if (!elements)
        return;
    mConditions.reserve(size_t(elements->size()));
    for (const QVariant& element : *elements)
    {
        try
        {
            mConditions.push_back(CBaseCondition::CreateFromPropertyList(element));
        }
        catch (const XException& exception)
        {
            QVLog("always", "A condition could not be read (%@); it is kept as it is and tests false",
                  exception.Message());
            mConditions.push_back(std::make_unique<CUnreadableCondition>(element, exception.Message()));
        }
    }
}

QVariantMap CConditionList::CopyToPropertyList() const
{
    QVariantList elements;
    elements.reserve(qsizetype(mConditions.size()));
    for (const auto& condition : mConditions)
    {
        try
        {
            elements.append(condition->ListElementValue());
        }
        catch (const XException& exception)
        {
            exception.Log(QStringLiteral("CConditionList::CopyToPropertyList"));
        }
    }
    return QVariantMap{{kConditionListKey, elements}, {kConditionListMatchKey, kMatches.StoredName(mMatch)}};
}

ConditionTestResult CConditionList::ConditionResult(std::unique_ptr<HBaseExecutionInfo>& slot)
{
    if (mConditions.empty())
    {
        QVAssertText(false, "GetCount() > 0");
        slot.reset();
        return ConditionTestResult::kTrue;
    }
    QVAssertText(mMatch >= kAny && mMatch <= kNotAll, "ConditionListMatch::kFIRST <= mConditionListMatch && "
                                                      "mConditionListMatch <= ConditionListMatch::kLAST");

    if (slot && !dynamic_cast<ConditionTestExecutionInfo*>(slot.get()))
    {
        QVAssertText(false, "ainfo");
        slot.reset();
    }
    if (!slot)
        slot = std::make_unique<ConditionTestExecutionInfo>();
    auto& info = static_cast<ConditionTestExecutionInfo&>(*slot);
    const size_t count = mConditions.size();

    if (info.mConditionTestResults.empty())
    {
        // Every condition starts, even one after a condition that will decide the list in this
        // same call: asynchronous work begins together.
        info.mConditionTestResults.reserve(count);
        info.mConditionTestExecutionInfos.reserve(count);
        for (size_t i = 0; i < count; ++i)
        {
            std::unique_ptr<HBaseExecutionInfo> conditionSlot;
            mConditions[i]->ConditionTestStart(conditionSlot);
            info.mConditionTestExecutionInfos.push_back(std::move(conditionSlot));
            info.mConditionTestResults.push_back(ConditionTestResult::kInProgress);
        }
    }
    QVAssertText(count == info.mConditionTestResults.size(),
                 "mConditionList.size() == ainfo->mConditionTestResults.size()");
    QVAssertText(count == info.mConditionTestExecutionInfos.size(),
                 "mConditionList.size() == ainfo->mConditionTestExecutionInfos.size()");
    if (count != info.mConditionTestResults.size() || count != info.mConditionTestExecutionInfos.size())
    {
        EndEvaluation(slot, info);
        return ConditionTestResult::kFalse;
    }

    size_t inProgressCount = 0, falseCount = 0, trueCount = 0;
    size_t index = 0;
    bool decided = false;
    for (; index < count && !decided; ++index)
    {
        ConditionTestResult& result = info.mConditionTestResults[index];
        if (result == ConditionTestResult::kInProgress)
        {
            CBaseCondition& condition = *mConditions[index];
            std::unique_ptr<HBaseExecutionInfo>& conditionSlot = info.mConditionTestExecutionInfos[index];
            if (condition.ConditionTestCompleted(conditionSlot))
                result = condition.ConditionTrue(conditionSlot) ? ConditionTestResult::kTrue
                                                                : ConditionTestResult::kFalse;
        }
        switch (result)
        {
        case ConditionTestResult::kTrue:
            ++trueCount;
            decided = mMatch == kAny || mMatch == kNone;
            break;
        case ConditionTestResult::kFalse:
            ++falseCount;
            decided = mMatch == kAll || mMatch == kNotAll;
            break;
        case ConditionTestResult::kInProgress:
            ++inProgressCount;
            break;
        }
    }
    const size_t remainingCount = count - index;
    QVAssertText(
        inProgressCount + falseCount + trueCount + remainingCount == count,
        "inProgressCount + falseCount + trueCount + remainingCount == (CFIndex)mConditionList.size()");

    ConditionTestResult result = ConditionTestResult::kInProgress;
    switch (mMatch)
    {
    case kAny:
        if (trueCount > 0)
            result = ConditionTestResult::kTrue;
        else if (falseCount == count)
            result = ConditionTestResult::kFalse;
        break;
    case kNone:
        if (trueCount > 0)
            result = ConditionTestResult::kFalse;
        else if (falseCount == count)
            result = ConditionTestResult::kTrue;
        break;
    case kNotAll:
        if (falseCount > 0)
            result = ConditionTestResult::kTrue;
        else if (trueCount == count)
            result = ConditionTestResult::kFalse;
        break;
    case kAll:
    default:
        if (falseCount > 0)
            result = ConditionTestResult::kFalse;
        else if (trueCount == count)
            result = ConditionTestResult::kTrue;
        break;
    }

    if (result == ConditionTestResult::kInProgress)
    {
        QVAssertText(inProgressCount > 0, "inProgressCount > 0");
        QVAssertText(remainingCount == 0,
                     "remainingCount == 0 or result != ConditionTestResult::kInProgress");
        return result;
    }

    for (size_t i = 0; i < count; ++i)
        if (info.mConditionTestResults[i] == ConditionTestResult::kInProgress)
            mConditions[i]->ConditionTestAbort(info.mConditionTestExecutionInfos[i]);
    EndEvaluation(slot, info);
    return result;
}

void CConditionList::ConditionTestAbort(std::unique_ptr<HBaseExecutionInfo>& slot)
{
    if (!slot)
        return;
    auto* info = dynamic_cast<ConditionTestExecutionInfo*>(slot.get());
    if (!info)
    {
        QVAssertText(false, "ainfo");
        slot.reset();
        return;
    }
    const size_t count = std::min(mConditions.size(), info->mConditionTestResults.size());
    for (size_t i = 0; i < count && i < info->mConditionTestExecutionInfos.size(); ++i)
        if (info->mConditionTestResults[i] == ConditionTestResult::kInProgress)
            mConditions[i]->ConditionTestAbort(info->mConditionTestExecutionInfos[i]);
    EndEvaluation(slot, *info);
}

QString CConditionList::GetConditionDisplayText() const
{
    static const char* const kTitleKeys[] = {"cConditionListAnyTitle", "cConditionListAllTitle",
                                             "cConditionListNoneTitle", "cConditionListNotAllTitle"};
    const int index = (mMatch >= kAny && mMatch <= kNotAll) ? mMatch : kAll;
    return qvr::localized(QLatin1StringView(kTitleKeys[index]));
}

void CConditionList::AddMatchStrings(StringSearchee& searchee) const
{
    for (const auto& condition : mConditions)
        condition->AddMatchStrings(searchee);
}

void CConditionList::SetConditionAtIndex(qsizetype index, std::unique_ptr<CBaseCondition> condition)
{
    std::unique_ptr<CBaseCondition>& slot = mConditions[size_t(index)];
    if (slot.get() == condition.get())
    {
        // The caller handed back the object the list owns: keep one owner.
        (void)condition.release();
        return;
    }
    slot = std::move(condition);
}

void CConditionList::RemoveConditionAtIndex(qsizetype index)
{
    mConditions.erase(mConditions.begin() + index);
}

void CConditionList::UpdateToDefaultValues(bool forNewAction)
{
    for (const auto& condition : mConditions)
        condition->UpdateToDefaultValues(forNewAction);
}

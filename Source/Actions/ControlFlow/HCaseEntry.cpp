#include "Actions/ControlFlow/HCaseEntry.h"

#include "Actions/Framework/HActionList.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Platform/Platform.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kTestValueKey = QStringLiteral("TestValue");
const QString kConditionTypeKey = QStringLiteral("ConditionType");
} // namespace

HCaseEntry::HCaseEntry() : mActions(std::make_shared<HActionList>()) {}

HCaseEntry::HCaseEntry(const QVariant& entry) : HCaseEntry()
{
    LoadFromPropertyList(entry);
}

HCaseEntry& HCaseEntry::operator=(HCaseEntry&& other) noexcept
{
    if (this != &other)
    {
        mCondition = other.mCondition;
        mTestValue = std::move(other.mTestValue);
        other.mTestValue = QString();
        mActions = std::move(other.mActions);
        mDisclosed = other.mDisclosed;
    }
    return *this;
}

HCaseEntry::~HCaseEntry()
{
    QVAssertMessage(Platform::IsMainThread(), "[NSThread isMainThread]");
}

void HCaseEntry::LoadFromPropertyList(const QVariant& entry)
{
    if (entry.typeId() != QMetaType::QVariantMap)
        QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    const QVariantMap& dictionary = *static_cast<const QVariantMap*>(entry.constData());

    mCondition = GenericCondition(kGenericConditionContains);
    mTestValue = QString("");
    mActions = std::make_shared<HActionList>();
    mDisclosed = true;

    if (const std::optional<QString> value = PlistString(dictionary.value(kTestValueKey)))
        mTestValue = *value;
    mCondition.LoadFromDictionary(dictionary, kConditionTypeKey, kGenericConditionContains);
    mActions->LoadActionsFromDictionary(dictionary, mDisclosed, HActionListKeys::Actions());
}

QVariantMap HCaseEntry::CopyToPropertyList() const
{
    QVariantMap dictionary;
    dictionary.insert(kTestValueKey, mTestValue.isNull() ? QString("") : mTestValue);
    mCondition.SaveToDictionary(dictionary, kConditionTypeKey);
    if (mActions)
        mActions->SaveToDictionary(dictionary, mDisclosed, HActionListKeys::Actions());
    else
        HActionList().SaveToDictionary(dictionary, mDisclosed, HActionListKeys::Actions());
    return dictionary;
}

std::unique_ptr<HCaseEntry> HCaseEntry::Clone() const
{
    auto copy = std::make_unique<HCaseEntry>();
    copy->mCondition = mCondition;
    copy->mTestValue = mTestValue;
    if (mActions)
        copy->mActions = std::shared_ptr<HActionList>(mActions->Clone());
    copy->mDisclosed = mDisclosed;
    return copy;
}

QString HCaseEntry::GetDescription() const
{
    if (mCondition.GetType() == kGenericConditionOtherwise)
        return qvr::localized(QStringLiteral("qvSwitchOtherwiseDescription"));
    const QString format = qvr::localized(QStringLiteral("qvSwitchDescriptionFormat"));
    return QVFormat(format, mCondition.GetDescription(mTestValue, 0));
}

void HCaseEntry::AddMatchStringsForConditions(StringSearchee& searchee) const
{
    searchee.Add(GetDescription());
    searchee.Add(mTestValue);
}

void HCaseEntry::AddMatchStringsForActions(StringSearchee& searchee) const
{
    if (mActions)
        mActions->AddMatchStrings(searchee, false);
}

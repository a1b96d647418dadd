#include "Actions/ControlFlow/HCaseEntry.h"

#include <map>

#include <sys/random.h>

#include "Actions/Framework/HActionList.h"
#include "Platform/Platform.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kTestValueKey = QStringLiteral("TestValue");
const QString kConditionTypeKey = QStringLiteral("ConditionType");

// Made on first use; the cases are main-thread objects, so is the registry.
struct CaseScriptRegistry
{
    std::map<uint64_t, HCaseEntry*> cases;
    uint64_t counter = 0;
};

CaseScriptRegistry& CaseScripts()
{
    static CaseScriptRegistry* registry = new CaseScriptRegistry;
    return *registry;
}

uint32_t RandomCaseCounterStart()
{
    uint32_t value = 0;
    while (::getrandom(&value, sizeof value, 0) != ssize_t(sizeof value))
    {
    }
    return value;
}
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
    if (mAppleScriptUID != 0)
    {
        const bool registered = CaseScripts().cases.erase(mAppleScriptUID) == 1;
        QVAssertMessage(registered, "registered");
    }
}

QString HCaseEntry::GetCaseEntryXML() const
{
    const QVResult<QByteArray> xml = PlistToData(CopyToPropertyList(), PlistFormat::XML);
    return xml ? QString::fromUtf8(xml.value()) : QString();
}

std::unique_ptr<HCaseEntry> HCaseEntry::CreateFromCaseEntryXML(const QString& xml)
{
    if (xml.isEmpty() || xml.size() > kMaximumXMLLength)
        return std::make_unique<HCaseEntry>();
    const QVResult<QVariant> parsed = PlistFromData(xml.toUtf8());
    if (!parsed || !PlistIsDictionary(parsed.value()))
        return std::make_unique<HCaseEntry>();
    try
    {
        return std::make_unique<HCaseEntry>(parsed.value());
    }
    catch (const XException& exception)
    {
        exception.Log(QStringLiteral("HCaseEntry::CreateFromCaseEntryXML"));
    }
    catch (...)
    {
        QVLog("always", "HCaseEntry::CreateFromCaseEntryXML unknown exception");
    }
    return std::make_unique<HCaseEntry>();
}

QStringList HCaseEntry::CouldBeIntendedRegExStrings() const
{
    return mCondition.CouldBeIntendedRegExStrings(mTestValue);
}

uint64_t HCaseEntry::GetAppleScriptUID()
{
    QVAssertMessage(Platform::IsMainThread(), "[NSThread isMainThread]");
    if (mAppleScriptUID != 0)
        return mAppleScriptUID;
    CaseScriptRegistry& registry = CaseScripts();
    do
    {
        ++registry.counter;
        if (registry.counter > kAppleScriptUIDWrap)
        {
            QVLog("always", "AppleScript HCaseEntry UID Wrapped");
            registry.counter = uint64_t(RandomCaseCounterStart()) + 1000;
        }
    } while (registry.cases.count(registry.counter) != 0);
    mAppleScriptUID = registry.counter;
    registry.cases.emplace(mAppleScriptUID, this);
    return mAppleScriptUID;
}

HCaseEntry* HCaseEntry::GetCaseEntryForAppleScriptUID(uint64_t uid)
{
    QVAssertMessage(Platform::IsMainThread(), "[NSThread isMainThread]");
    if (uid == 0)
        return nullptr;
    const auto it = CaseScripts().cases.find(uid);
    return it == CaseScripts().cases.end() ? nullptr : it->second;
}

void HCaseEntry::SetAppleScriptUIDCounterForTesting(uint64_t value)
{
    CaseScripts().counter = value;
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

#include "Actions/StandIn/HStandInAction.h"

#include <QRegularExpression>
#include <QSet>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HActionTypeInfo.h"
#include "Actions/ControlFlow/HCaseEntryList.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kCaseEntriesKey = QStringLiteral("CaseEntries");
const QString kVariableKey = QStringLiteral("Variable");

std::vector<const HActionListKeys*> NestedListKeys(HActionType type)
{
    switch (type)
    {
    case HActionType::Group:
    case HActionType::For:
    case HActionType::While:
    case HActionType::Until:
    case HActionType::Repeat:
        return {&HActionListKeys::Actions()};
    case HActionType::TryCatch:
        return {&HActionListKeys::TryActions(), &HActionListKeys::CatchActions()};
    case HActionType::IfThenElse:
        return {&HActionListKeys::ThenActions(), &HActionListKeys::ElseActions()};
    default:
        return {};
    }
}

// The keys a stand-in of `type` holds as members, never kept as its own: the base class's,
// its nested lists' and a Switch's cases.
const XPackedPlist::KeySet& OwnedKeys(HActionType type)
{
    static const std::vector<XPackedPlist::KeySet> sets = []
    {
        std::vector<XPackedPlist::KeySet> all(static_cast<size_t>(kHActionTypeCount));
        for (size_t index = 0; index < all.size(); ++index)
        {
            XPackedPlist::KeySet& keys = all[index];
            for (const char* key : {"IsActive", "IsDisclosed", "TimeOutPeriod", "TimeOutAbortsMacro",
                                    "NotifyOnTimeOut", "StopOnFailure", "NotifyOnFailure", "ActionColor",
                                    "ActionName", "ActionNotes", "MacroActionType", "ActionUID"})
                keys.Insert(QString::fromLatin1(key));
            const auto type = HActionType(index);
            for (const HActionListKeys* nested : NestedListKeys(type))
            {
                keys.Insert(nested->arrayKey);
                keys.Insert(nested->disclosedKey);
            }
            if (type == HActionType::Switch)
                keys.Insert(kCaseEntriesKey);
        }
        return all;
    }();
    return sets[size_t(type)];
}

// A letter, then letters, digits, blanks and underscores, after trimming.
bool IsValidVariableName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !trimmed.at(0).isLetter())
        return false;
    for (const QChar c : trimmed)
        if (!(c.isLetter() || c.isDigit() || c == QLatin1Char(' ') || c == QLatin1Char('_')))
            return false;
    return true;
}
} // namespace

std::unique_ptr<HBaseAction> MakeStandInAction(HActionType type, bool withDefaultKeys)
{
    return std::make_unique<HStandInAction>(type, withDefaultKeys);
}

HStandInAction::HStandInAction(HActionType storedType, bool withDefaultKeys)
    : mType(GetHActionTypeInfo(storedType).reports)
{
    if (withDefaultKeys)
        KeepKeys(HStandInNewActionKeys(storedType));
    for (const HActionListKeys* keys : NestedListKeys(mType))
        mLists.push_back({keys, std::make_unique<HActionList>(), true});
    if (mType == HActionType::Switch)
        mCases = std::make_unique<HCaseEntryList>();
}

HStandInAction::HStandInAction(const HStandInAction& other)
    : HBaseAction(other), mType(other.mType), mKeys(other.mKeys), mUnpackedKeys(other.mUnpackedKeys)
{
    for (const Nested& nested : other.mLists)
        mLists.push_back({nested.keys, nested.list->Clone(), nested.disclosed});
    if (other.mCases)
        mCases = other.mCases->Clone();
}

HStandInAction::~HStandInAction() = default;

bool HStandInAction::IsOwnedKey(const QString& key) const
{
    return OwnedKeys(mType).Contains(key);
}

void HStandInAction::KeepKeys(const QVariantMap& keys)
{
    if (std::optional<XPackedPlist> packed = XPackedPlist::Pack(keys))
    {
        mKeys = std::move(*packed);
        mUnpackedKeys.clear();
    }
    else
    {
        mKeys = XPackedPlist();
        mUnpackedKeys = keys;
    }
}

QVariant HStandInAction::KeptKey(const QString& key) const
{
    return mKeys.IsNull() ? mUnpackedKeys.value(key) : mKeys.Value(key);
}

QVariantMap HStandInAction::KeptKeys() const
{
    return mKeys.IsNull() ? mUnpackedKeys : mKeys.ToMap();
}

void HStandInAction::SetKeptKey(const QString& key, const QVariant& value)
{
    // An owned key is held as a member and would never be read or written from here.
    if (IsOwnedKey(key))
        return;
    QVariantMap keys = KeptKeys();
    keys.insert(key, value);
    KeepKeys(keys);
}

void HStandInAction::SaveToDictionary(QVariantMap& dictionary) const
{
    if (mKeys.IsNull())
        for (auto it = mUnpackedKeys.constBegin(); it != mUnpackedKeys.constEnd(); ++it)
            dictionary.insert(it.key(), it.value());
    else
        mKeys.ForEach([&](const QString& key, const QVariant& value) { dictionary.insert(key, value); });
    for (const Nested& nested : mLists)
        nested.list->SaveToDictionary(dictionary, nested.disclosed, *nested.keys);
    if (mCases)
        dictionary.insert(kCaseEntriesKey, mCases->CopyToPropertyList());
}

void HStandInAction::InitializeFromDictionary(const QVariantMap& dictionary)
{
    // Nested lists first: a nested list that is not an array drops this action, and nothing
    // of it should be half-loaded then.
    for (Nested& nested : mLists)
    {
        auto list = std::make_unique<HActionList>();
        list->LoadActionsFromDictionary(dictionary, nested.disclosed, *nested.keys);
        nested.list = std::move(list);
    }
    if (mCases)
        mCases->LoadFromPropertyList(dictionary.value(kCaseEntriesKey));

    // Owned keys are held as members (a container's nested lists as actions): keeping them
    // as well would keep a second, stale copy.
    const XPackedPlist::KeySet& owned = OwnedKeys(mType);
    if (std::optional<XPackedPlist> packed = XPackedPlist::Pack(dictionary, owned))
    {
        mKeys = std::move(*packed);
        mUnpackedKeys.clear();
        return;
    }
    mKeys = XPackedPlist();
    mUnpackedKeys.clear();
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it)
        if (!owned.Contains(it.key()))
            mUnpackedKeys.insert(mUnpackedKeys.constEnd(), it.key(), it.value());
}

std::unique_ptr<HBaseAction> HStandInAction::Clone() const
{
    return std::make_unique<HStandInAction>(*this);
}

float HStandInAction::DoAction()
{
    ThisActionFailed(QVFormat("The %@ action is not available on this system", HActionTypeName(mType)));
    return 0;
}

bool HStandInAction::HasTimeOutWithSettings() const
{
    switch (mType)
    {
    case HActionType::FindImage:
        return PlistBool(KeptKey(QStringLiteral("WaitForImage"))).value_or(false);
    case HActionType::PressButton:
        return PlistBool(KeptKey(QStringLiteral("WaitForEnabledButton"))).value_or(false);
    case HActionType::SafariControl:
    {
        static const QSet<QString> waiting{
            QStringLiteral("NewWindow"), QStringLiteral("NewTab"),          QStringLiteral("NextTab"),
            QStringLiteral("PreviousTab"), QStringLiteral("SelectTab"),     QStringLiteral("WaitForComplete"),
            QStringLiteral("SetDocumentURL"),
        };
        return waiting.contains(PlistString(KeptKey(QStringLiteral("Command"))).value_or(QStringLiteral("NewTab")));
    }
    default:
        // A plug-in's time-out comes from its description, which is not read here.
        return DefaultTimeOutPeriod() > 0;
    }
}

bool HStandInAction::CanFailWithSettings() const
{
    // The variable actions: only while the name is not a valid variable name.
    const QVariant name = KeptKey(kVariableKey);
    return !IsValidVariableName(PlistString(name).value_or(QStringLiteral("VarName")));
}

void HStandInAction::DoForEverySubAction(const Block& block) const
{
    for (const Nested& nested : mLists)
        nested.list->DoForEveryActionAndSubAction(block);
    if (mCases)
        mCases->DoForEveryActionAndSubAction(block);
}

void HStandInAction::AddMatchStringsForSubActions(StringSearchee& searchee) const
{
    for (const Nested& nested : mLists)
        nested.list->AddMatchStrings(searchee, false);
    if (mCases)
    {
        mCases->AddMatchStringsForConditions(searchee);
        mCases->AddMatchStringsForActions(searchee);
    }
}

bool HStandInAction::HasSubActions() const
{
    return !mLists.empty() || mCases;
}

HActionList* HStandInAction::NestedList(qsizetype index) const
{
    return index >= 0 && index < NestedListCount() ? mLists[index].list.get() : nullptr;
}

bool HStandInAction::NestedListDisclosed(qsizetype index) const
{
    return index >= 0 && index < NestedListCount() ? mLists[index].disclosed : true;
}
